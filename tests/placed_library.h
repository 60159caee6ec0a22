// A synthetic screen library put straight into memory: every entry a blank
// rectangle in one attribute, with its number ("#32") written in its top
// left cells so that a test can see which pictures are up. The entries of
// the case data screen, the growth calculator, the reader, the installer, the
// documents and the model screens sit where those screens expect them (the
// model screens' value cells and fields in colours of their own); the
// others fill the widest geometry their cell count allows, at the top
// left, each in a colour of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"

namespace valm_test {

struct Placement {
  int16_t entry;
  uint8_t width, height, left, top;
  uint8_t attribute;
};

// Colours the model screens' value cells and fields take in the synthetic
// pictures; the bar runs carry the unselected bar colour.
inline constexpr uint8_t kFormBar = 0x4B;
inline constexpr uint8_t kFormValue = 0x4F;
inline constexpr uint8_t kFormField = 0x70;
inline constexpr uint8_t kResultsFrame = 0x1B;
inline constexpr uint8_t kResultsValue = 0x1E;
inline constexpr uint8_t kButtonOn = 0x4E;
inline constexpr uint8_t kGridFrame = 0x3F;
inline constexpr uint8_t kGridCell = 0x1E;

inline constexpr Placement kPlacements[] = {
    // The case data screen, the growth calculator, the reader, the installer, the documents.
    {console::kReaderColour, 72, 20, 5, 3, 0x4F},
    {console::kTopicFileMissing, 45, 4, 18, 1, 0x4E},
    {console::kCaseDataScreen, 65, 14, 8, 8, 0x5B},
    {console::kHelpCaseDataScreen, 48, 12, 17, 1, 0x2F},
    {console::kGrowthCalculator, 80, 25, 1, 1, 0x17},
    {console::kGrowthCalculatorYearPrompt, 36, 5, 5, 11, 0x30},
    {console::kHelpGrowthCalculatorPage, 80, 25, 1, 1, 0x70},
    {console::kNoticePage1, 80, 25, 1, 1, 0x1F},
    {console::kGrowthCalculatorFinalValue, 78, 3, 2, 22, 0x17},
    {console::kInstaller, 38, 11, 43, 9, 0x1F},
    {console::kNoticePage2, 80, 25, 1, 1, 0x2F},
    {console::kReadmeMissing, 37, 9, 22, 9, 0x4F},
    {console::kTopicMenu, 53, 21, 19, 3, 0x1E},
    {console::kHelpTopicPage, 32, 7, 25, 10, 0x3F},
    {console::kCopyInsertDisk, 35, 6, 44, 14, 0x5F},
    {console::kPrinterPrompt, 42, 5, 20, 11, 0x6F},
    // The scenario, intervention, year results and year detail screens.
    {console::kScenarioScreen, 68, 25, 13, 1, kFormBar},
    {console::kYearResultsScreen, 65, 25, 8, 1, kResultsFrame},
    {console::kYearDetailScreen, 65, 25, 8, 1, kResultsFrame},
    {console::kButtonPreviousYear, 12, 2, 9, 21, kButtonOn},
    {console::kButtonNextYear, 12, 2, 22, 21, kButtonOn},
    {console::kButtonTypeAYear, 11, 2, 35, 21, kButtonOn},
    {console::kButtonYearDetail, 12, 2, 47, 21, kButtonOn},
    {console::kButtonLeave, 12, 2, 60, 21, kButtonOn},
    {console::kInterventionScreen, 70, 20, 6, 6, kGridFrame},
    {console::kHelpInterventionGrid, 66, 10, 8, 1, 0x2F},
    {console::kHelpInterventionsHighRisk, 56, 13, 13, 12, 0x5F},
    {console::kHelpInterventionsGeneral, 56, 13, 13, 12, 0x5F},
    {console::kHelpInterventionsCases, 56, 13, 13, 12, 0x5F},
    {console::kNotePopulationFalls, 48, 6, 17, 20, 0x6F},
    {console::kNoteDeaths53402, 54, 6, 14, 20, 0x6F},
    {console::kSettingsSaveFailed, 37, 9, 22, 9, 0x4F},
};

// Appended, not "#" + ...: GCC 12 at -O3 reports a false overlap for a
// literal + std::string (-Wrestrict, GCC bug 105329).
inline std::string EntryMark(int16_t entry) {
  std::string mark = "#";
  mark += std::to_string(entry);
  return mark;
}

inline void SetPictureCell(std::vector<uint8_t>& image, const Placement& p, int column, int row,
                           uint8_t character, uint8_t attribute) {
  if (column < p.left || column >= p.left + p.width || row < p.top || row >= p.top + p.height) {
    return;
  }
  std::size_t cell = static_cast<std::size_t>((row - p.top) * p.width + (column - p.left));
  image[5 + 2 * cell] = character;
  image[6 + 2 * cell] = attribute;
}

// Gives the value cells and fields of the scenario form, the results frame
// and the intervention grid their own colours.
inline void ColourModelFields(std::vector<uint8_t>& image, const Placement& p) {
  auto fill = [&](int from, int to, int row, uint8_t attribute) {
    for (int c = from; c <= to; ++c) SetPictureCell(image, p, c, row, ' ', attribute);
  };
  if (p.entry == console::kScenarioScreen) {
    for (int row : console::kScenarioValueRows) {
      fill(57, console::kScenarioFieldColumn - 1, row, kFormValue);
      fill(console::kScenarioFieldColumn,
           console::kScenarioFieldColumn + console::kScenarioFieldWidth - 1, row, kFormField);
    }
  } else if (p.entry == console::kYearResultsScreen || p.entry == console::kYearDetailScreen) {
    for (int row = 2; row <= 24; ++row) fill(50, 68, row, kResultsValue);
    for (const console::CellRun& field : console::kYearResultsYearField)
      fill(field.first, field.last, field.row, kFormField);
  } else if (p.entry == console::kInterventionScreen) {
    for (int row : console::kInterventionRows)
      for (std::size_t c = 0; c < console::kInterventionColumns.size(); ++c)
        fill(console::kInterventionColumns[c],
             console::kInterventionColumns[c] + console::kInterventionWidths[c] - 1, row,
             kGridCell);
  }
}

inline void InstallPlacedLibrary() {
  console::ResetScreenLibrary();
  for (int16_t entry = 0; entry < console::kScreenCount; ++entry) {
    const int cells = (console::ScreenLengths[static_cast<std::size_t>(entry)] - 4) / 2;
    Placement place{entry, 0, 0, 1, 1, static_cast<uint8_t>(0x20 + entry % 0x50)};
    for (int width = 80; width >= 1; --width) {
      if (cells % width == 0 && cells / width <= 25) {
        place.width = static_cast<uint8_t>(width);
        place.height = static_cast<uint8_t>(cells / width);
        break;
      }
    }
    for (const Placement& fixed : kPlacements) {
      if (fixed.entry == entry) place = fixed;
    }
    std::vector<uint8_t> image(static_cast<std::size_t>(5 + 2 * cells));
    image[0] = 1;
    image[1] = place.width;
    image[2] = place.height;
    image[3] = place.left;
    image[4] = place.top;
    for (int c = 0; c < cells; ++c) {
      image[static_cast<std::size_t>(5 + 2 * c)] = ' ';
      image[static_cast<std::size_t>(6 + 2 * c)] = place.attribute;
    }
    const std::string mark = EntryMark(entry);
    for (std::size_t i = 0; i < mark.size() && i < place.width; ++i) {
      image[5 + 2 * i] = static_cast<uint8_t>(mark[i]);
    }
    ColourModelFields(image, place);
    console::ScreenImage[static_cast<std::size_t>(entry)] = image;
    console::ScreenSave[static_cast<std::size_t>(entry)] = image;
  }
}

// The installed library as the bytes of a VALMOR.HET, for runs of the
// whole program.
inline std::string PlacedLibraryBytes() {
  std::string bytes;
  for (const auto& image : console::ScreenImage) bytes.append(image.begin(), image.end());
  bytes.resize(93 * 2048, '\0');
  return bytes;
}

}  // namespace valm_test
