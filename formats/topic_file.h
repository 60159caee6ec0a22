// The layout of the topic file VALMOR.SCR, shared by the information
// reader, the program-file copier and the page builder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace formats {

// A page of VALMOR.SCR: 49 lines of 39 characters, 25 in the left column
// and 24 in the right, with no line ends.
inline constexpr std::size_t kTopicRecordBytes = 1911;

struct Topic {
  const char* key;
  int16_t first_record;
  int16_t last_record;
};

// The only link between the topic menu and the contents of VALMOR.SCR.
inline constexpr std::array<Topic, 10> kTopics = {{
    {"ABOUTVAL", 0, 0},
    {"CDCSUM", 1, 2},
    {"ACCURACY", 3, 5},
    {"AVOID", 6, 9},
    {"NONSEX", 10, 10},
    {"GSAFESEX", 11, 14},
    {"TSAFESEX", 15, 16},
    {"MATH", 17, 29},
    {"POLIT", 30, 36},
    {"PUBLIC", 37, 43},
}};

}  // namespace formats
