// The files the program is distributed as. The install rules
// (cmake/install.cmake) and tools/build-web.sh read the names from here
// too, so each name stands quoted on a line of its own.
#pragma once

#include <array>
#include <string_view>

namespace platform {

// clang-format off
inline constexpr std::string_view kProgramFile = "VALMOR.EXE";
inline constexpr std::string_view kSettingsFile = "VALMOR.DTA";
inline constexpr std::string_view kTopicFile = "VALMOR.SCR";

// The program's five files, in the order the copier copies them.
inline constexpr std::array<std::string_view, 5> kDistributedFiles = {
    "VALMOR.EXE",
    "VALMOR.HET",
    "VALMOR.DTA",
    "VALMOR.SCR",
    "VALMREAD.ME",
};

// The words the program writes itself, in the language of its directory:
// each edition installs it beside the five; the copier does not copy it.
inline constexpr std::string_view kWordsFile =
    "VALMOR.MSG";
// clang-format on

}  // namespace platform
