// Runs the program on the in-memory platform with scripted keys and writes
// the 4000 screen bytes it shows once the keys are used up, for the
// preview to render (valm_screen_preview --dump): pictures of screens the
// program draws itself, such as the chart of the year results.
//
//   valm_screen_shot PROGRAM_DIR OUT.bin KEY...
//
// A key is one character, or F1..F10, Enter, Esc, Up, Down, Left, Right,
// PgUp, PgDn, Home or End. The program reads its files in PROGRAM_DIR,
// which it treats as drive A; nothing there is written unless a key saves.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "console/input.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "shell/main_menu.h"
#include "shell/program_state.h"

namespace {

// 1..10 for "F1".."F10", else 0.
int FunctionKey(const std::string& key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
    n = n * 10 + (key[i] - '0');
  }
  return n >= 1 && n <= 10 ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: valm_screen_shot PROGRAM_DIR OUT.bin KEY...\n");
    return 2;
  }
  const std::map<std::string, uint8_t> named = {
      {"Enter", console::kEnter}, {"Esc", console::kEsc},       {"Up", console::kUp},
      {"Down", console::kDown},   {"Left", console::kLeft},     {"Right", console::kRight},
      {"PgUp", console::kPageUp}, {"PgDn", console::kPageDown}, {"Home", console::kHome},
      {"End", console::kEnd}};
  const std::filesystem::path directory = argv[1];
  platform::HeadlessPlatform io(directory);
  for (int k = 3; k < argc; ++k) {
    const std::string key = argv[k];
    if (key.size() == 1) {
      io.Key(static_cast<uint8_t>(key[0]));
    } else if (named.contains(key)) {
      io.Code(named.at(key));
    } else if (FunctionKey(key) > 0) {
      io.Code(static_cast<uint8_t>(console::kF1 + FunctionKey(key) - 1));
    } else {
      std::fprintf(stderr, "valm_screen_shot: unknown key '%s'\n", key.c_str());
      return 2;
    }
  }
  platform::Install(&io);
  shell::ResetAllState();
  try {
    shell::ProgramMain();
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::ProgramExit&) {
    std::fprintf(stderr, "valm_screen_shot: the program ended before the keys ran out\n");
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(io.Screen().data()),
            static_cast<std::streamsize>(io.Screen().size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "valm_screen_shot: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
