#include "platform/web/settings_check.h"

#include <cmath>

#include "settings/settings.h"

namespace platform::web {

namespace {
constexpr int kDecades = 12;
// A decade's population as the program's screens can show it.
constexpr double kMostPeople = 1e10;
constexpr int kFirstYear = 1940;
constexpr int kLastYear = 2060;
}  // namespace

std::string SettingsFileProblem(const uint8_t* bytes, std::size_t size) {
  if (size != console::kSettingsBytes) {
    return "This is not a settings file: it has " + std::to_string(size) +
           " bytes, a settings file has " + std::to_string(console::kSettingsBytes) + ".";
  }
  for (int decade = 0; decade < kDecades; ++decade) {
    double people = console::DecodeReal48(bytes + console::kDecadeTableOffset + 6 * decade);
    if (!std::isfinite(people) || people < 0 || people > kMostPeople) {
      return "This settings file is damaged: its population table holds no usable figures.";
    }
  }
  int year = static_cast<int16_t>(bytes[console::kDefaultResultYearOffset] |
                                  bytes[console::kDefaultResultYearOffset + 1] << 8);
  if (year < kFirstYear || year > kLastYear) {
    return "This settings file is damaged: the year the results open at is " +
           std::to_string(year) + ".";
  }
  return "";
}

}  // namespace platform::web
