#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "console/screen_library.h"
#include "shell/program_state.h"
#include "tests/placed_library.h"

namespace valm_fuzz {

namespace {

std::unique_ptr<platform::HeadlessPlatform> current_program;

struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "valm-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make the scratch directory");
    path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::filesystem::path& Scratch() {
  static ScratchDir dir;
  return dir.path;
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(Scratch() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + name + " in the scratch directory");
}

void RemoveFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(Scratch() / name, ignored);
}

platform::HeadlessPlatform& FreshProgram() {
  platform::Install(nullptr);
  current_program = std::make_unique<platform::HeadlessPlatform>(Scratch());
  platform::Install(current_program.get());
  shell::ResetAllState();
  return *current_program;
}

void InstallPlacedLibrary() {
  static const auto images = [] {
    valm_test::InstallPlacedLibrary();
    return console::ScreenImage;
  }();
  console::ScreenImage = images;
  console::ScreenSave = images;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "property failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace valm_fuzz
