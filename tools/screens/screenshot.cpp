#include "tools/screens/screenshot.h"

#include <stdlib.h>

#include <map>
#include <optional>
#include <system_error>

#include "console/input.h"
#include "shell/main_menu.h"
#include "shell/program_state.h"

namespace screen_tools {

namespace {

const std::map<std::string_view, uint8_t>& KeyNames() {
  static const std::map<std::string_view, uint8_t> names = {
      {"Enter", console::kEnter},
      {"Escape", console::kEsc},
      {"Esc", console::kEsc},
      {"Space", ' '},
      {"BSpace", console::kBackspace},
      {"Up", console::kUp},
      {"Down", console::kDown},
      {"Left", console::kLeft},
      {"Right", console::kRight},
      {"Home", console::kHome},
      {"End", console::kEnd},
      {"PPage", console::kPageUp},
      {"PgUp", console::kPageUp},
      {"NPage", console::kPageDown},
      {"PgDn", console::kPageDown},
      {"F1", console::kF1},
      {"F2", console::kF2},
      {"F3", console::kF3},
      {"F4", console::kF4},
      {"F5", console::kF5},
      {"F6", console::kF6},
      {"F7", console::kF7},
      {"F8", console::kF8},
      {"F9", console::kF9},
      {"F10", console::kF10},
  };
  return names;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
    const size_t end = text.find_first_of(" \t\r", at);
    words.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end;
  }
  return words;
}

// A directory of its own for one run, removed with what the run left in it.
class RunDirectory {
 public:
  RunDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "valm-shot-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~RunDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Copies the program directory's files into `dir`; false, with the reason,
// when that fails.
bool CopyRunDirectory(const std::filesystem::path& run_dir, const RunDirectory& dir,
                      std::string& error) {
  if (dir.path().empty()) {
    error = "no temporary directory could be made";
    return false;
  }
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(run_dir, failed))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename(), failed);
  if (failed) {
    error = run_dir.string() + ": " + failed.message();
    return false;
  }
  return true;
}

// Runs the program on `io`, as a text screen starts, until it waits for a
// key it has not been given: true then; false, with the reason, when it
// ends (`ended` says when) or stops first.
bool RunUntilItWaits(platform::HeadlessPlatform& io, std::string_view ended, std::string& error) {
  io.SetCursorShape(0x0607);  // the shape a text screen starts with
  platform::Install(&io);
  shell::ResetAllState();
  bool waits = false;
  try {
    shell::ProgramMain();
  } catch (const platform::ScriptExhausted&) {
    waits = true;
  } catch (const platform::ProgramExit& exit) {
    error = "the program ended (exit code " + std::to_string(exit.code) + ") " + std::string(ended);
  } catch (const platform::RunTimeStop& stop) {
    error = "the program stopped: " + stop.what;
  }
  platform::Install(nullptr);
  return waits;
}

// The in-memory platform that keeps the first screen it is asked to show.
class FirstFrameRecorder : public platform::HeadlessPlatform {
 public:
  explicit FirstFrameRecorder(const std::filesystem::path& directory)
      : HeadlessPlatform(directory) {}
  const std::optional<FirstFrame>& Recorded() const { return first_; }

 private:
  void Present() override {
    if (first_) return;
    first_ = FirstFrame{.ok = true,
                        .screen = Screen(),
                        .cursor_row = CursorRow(),
                        .cursor_column = CursorColumn(),
                        .cursor_shape = Shape(),
                        .error = {}};
  }
  std::optional<FirstFrame> first_;
};

}  // namespace

bool QueueKeys(platform::HeadlessPlatform& io, std::string_view keys, std::string& error) {
  for (std::string_view word : Words(keys)) {
    const auto named = KeyNames().find(word);
    if (named != KeyNames().end()) {
      io.Code(named->second);
      continue;
    }
    // A word that looks like a key's name but is none is a slip, not text.
    if (word.size() > 1 && word[0] == 'F' &&
        word.find_first_not_of("0123456789", 1) == std::string_view::npos) {
      error = "no key " + std::string(word);
      return false;
    }
    for (char c : word)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        error = "a key word holds a character that is not printable ASCII";
        return false;
      }
    io.Type(word);
  }
  return true;
}

Shot TakeShot(const std::filesystem::path& run_dir, std::string_view keys) {
  Shot shot;
  RunDirectory dir;
  if (!CopyRunDirectory(run_dir, dir, shot.error)) return shot;
  platform::HeadlessPlatform io(dir.path());
  if (!QueueKeys(io, keys, shot.error)) return shot;
  if (!RunUntilItWaits(io, "before the keys ran out", shot.error)) return shot;
  shot.ok = true;
  shot.screen = io.Screen();
  shot.cursor = {(io.Shape() & platform::kHiddenCursor) == 0, io.CursorRow(), io.CursorColumn()};
  return shot;
}

FirstFrame TakeFirstFrame(const std::filesystem::path& run_dir) {
  FirstFrame frame;
  RunDirectory dir;
  if (!CopyRunDirectory(run_dir, dir, frame.error)) return frame;
  FirstFrameRecorder io(dir.path());
  if (!RunUntilItWaits(io, "at its start", frame.error)) return frame;
  if (!io.Recorded()) {
    frame.error = "the program waited without showing a screen";
    return frame;
  }
  return *io.Recorded();
}

ShotList ParseShotList(std::string_view text) {
  ShotList list;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    const std::string_view picture = words[0];
    if (picture.size() < 5 || picture.substr(picture.size() - 4) != ".png" ||
        picture.find('/') != std::string_view::npos) {
      list.error = "line " + std::to_string(number) + ": a picture is a file name ending in .png";
      return list;
    }
    for (const ShotLine& earlier : list.shots)
      if (earlier.picture == picture) {
        list.error = "line " + std::to_string(number) + ": " + std::string(picture) + " twice";
        return list;
      }
    const size_t keys_at = line.find(picture) + picture.size();
    list.shots.push_back({std::string(picture), std::string(line.substr(keys_at))});
  }
  list.ok = true;
  return list;
}

std::vector<std::string> MakePictures(const std::filesystem::path& run_dir, const ShotList& list,
                                      const std::filesystem::path& dir, bool check) {
  std::vector<std::string> problems;
  for (const ShotLine& line : list.shots) {
    const std::string path = (dir / line.picture).string();
    const Shot shot = TakeShot(run_dir, line.keys);
    if (!shot.ok) {
      problems.push_back(line.picture + ": " + shot.error);
      continue;
    }
    const std::vector<uint8_t> pixels = RenderScreen(shot.screen, shot.cursor);
    std::vector<uint8_t> stored;
    if (!check) {
      if (!WriteImagePng(path, pixels)) problems.push_back(path + ": cannot be written");
    } else if (!ReadImagePng(path, stored)) {
      problems.push_back(path + ": missing, or not a 640x400 PNG");
    } else if (stored != pixels) {
      problems.push_back(path + ": not what the program shows now");
    }
  }
  return problems;
}

}  // namespace screen_tools
