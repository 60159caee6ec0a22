// The files the program is distributed as, in the order the copier copies
// them. The install rules (cmake/install.cmake) and tools/build-web.sh read
// the names from this list too, so it keeps one quoted name per line.
#pragma once

#include <array>
#include <string_view>

namespace formats {

inline constexpr std::string_view kProgramFile = "VALMOR.EXE";
inline constexpr std::string_view kSettingsFile = "VALMOR.DTA";
inline constexpr std::string_view kTopicFile = "VALMOR.SCR";

// clang-format off
inline constexpr std::array<std::string_view, 5> kDistributedFiles = {
    "VALMOR.EXE",
    "VALMOR.HET",
    "VALMOR.DTA",
    "VALMOR.SCR",
    "VALMREAD.ME",
};
// clang-format on

}  // namespace formats
