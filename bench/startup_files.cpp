// Loading the screen library and the settings file, as start-up does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/settings_boxes.h"
#include "platform/headless/headless_platform.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

struct Directory {
  fs::path path;
  Directory() {
    std::string pattern = (fs::temp_directory_path() / "valm-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
    // The distributed files when they are built, else a blank library.
    fs::path run = VALM_RUN_DIR;
    for (const char* name : {"VALMOR.HET", "VALMOR.DTA"}) {
      if (fs::exists(run / name)) {
        fs::copy_file(run / name, path / name);
      }
    }
    if (!fs::exists(path / "VALMOR.HET")) {
      std::string bytes;
      for (int16_t v : console::ScreenLengths) {
        std::string entry(static_cast<std::size_t>(v) + 1, '\0');
        entry[0] = 1;
        bytes += entry;
      }
      bytes.resize(190464, '\0');
      std::ofstream(path / "VALMOR.HET", std::ios::binary) << bytes;
    }
    if (!fs::exists(path / "VALMOR.DTA")) {
      std::ofstream(path / "VALMOR.DTA", std::ios::binary) << std::string(4096, '\0');
    }
  }
  ~Directory() { fs::remove_all(path); }
};

void BM_LoadScreenLibrary(benchmark::State& state) {
  Directory dir;
  platform::HeadlessPlatform io(dir.path);
  platform::Install(&io);
  for (auto _ : state) {
    console::LoadScreenLibrary();
    benchmark::DoNotOptimize(console::ScreenImage[console::kPrinterPrompt].data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 189693);
  platform::Install(nullptr);
}
BENCHMARK(BM_LoadScreenLibrary);

void BM_LoadSettings(benchmark::State& state) {
  Directory dir;
  platform::HeadlessPlatform io(dir.path);
  platform::Install(&io);
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::LoadSettings());
  }
  platform::Install(nullptr);
}
BENCHMARK(BM_LoadSettings);

void BM_SaveSettings(benchmark::State& state) {
  Directory dir;
  platform::HeadlessPlatform io(dir.path);
  platform::Install(&io);
  for (auto _ : state) console::SaveSettings();
  platform::Install(nullptr);
}
BENCHMARK(BM_SaveSettings);

}  // namespace

BENCHMARK_MAIN();
