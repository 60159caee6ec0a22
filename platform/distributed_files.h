// The files the program is distributed as. The install rules
// (cmake/install.cmake) and tools/build-web.sh read the names from here
// too, so each name stands quoted on a line of its own.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace platform {

inline constexpr std::string_view kProgramFile = "VALMOR.EXE";
inline constexpr std::string_view kSettingsFile = "VALMOR.DTA";
inline constexpr std::string_view kTopicFile = "VALMOR.SCR";

// clang-format off
// The program's five files, in the order the copier copies them.
inline constexpr std::array<std::string_view, 5> kDistributedFiles = {
    "VALMOR.EXE",
    "VALMOR.HET",
    "VALMOR.DTA",
    "VALMOR.SCR",
    "VALMREAD.ME",
};

// Beside them in every installation, and copied after them where the
// program directory has them: the project's own pictures,
inline constexpr std::string_view kOwnPicturesFile =
    "VALMOWN.HET";
// and the words the program writes itself, in the language of its
// directory.
inline constexpr std::string_view kWordsFileName =
    "VALMOR.MSG";
// clang-format on

// Every file an installation holds.
inline constexpr auto kInstalledFiles = [] {
  std::array<std::string_view, kDistributedFiles.size() + 2> files{};
  std::copy(kDistributedFiles.begin(), kDistributedFiles.end(), files.begin());
  files[kDistributedFiles.size()] = kOwnPicturesFile;
  files[kDistributedFiles.size() + 1] = kWordsFileName;
  return files;
}();

}  // namespace platform
