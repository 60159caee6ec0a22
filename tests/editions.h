// The program's editions, for the tests that hold for every language: where
// each one's sources lie and the program directory the build made of them.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace tests {

struct Edition {
  const char* language;
  std::filesystem::path data;  // the sources: data/ or data/LANGUAGE/
  std::filesystem::path run;   // the program directory: run/ or run-LANGUAGE/
};

inline const std::array<Edition, 2>& Editions() {
  static const std::array<Edition, 2> editions = {{
#ifdef VALM_SOURCE_DIR
      {"en", std::filesystem::path(VALM_SOURCE_DIR) / "data", VALM_RUN_DIR},
      {"es", std::filesystem::path(VALM_SOURCE_DIR) / "data" / "es", VALM_RUN_DIR "-es"},
#else
      {"en", {}, VALM_RUN_DIR},
      {"es", {}, VALM_RUN_DIR "-es"},
#endif
  }};
  return editions;
}

// The sources of an edition's own pictures (the chart's): its own, or the
// English ones while it has none, as the build takes them.
inline std::filesystem::path OwnPictureSources(const Edition& edition) {
  const std::filesystem::path own = edition.data / "screens-own";
  return std::filesystem::is_directory(own) ? own : Editions()[0].data / "screens-own";
}

// Names a parameterised test's cases by the language of their parameter.
struct ByLanguage {
  template <typename Info>
  std::string operator()(const Info& param_info) const {
    return param_info.param.language;
  }
};

}  // namespace tests
