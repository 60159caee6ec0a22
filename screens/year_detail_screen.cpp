#include "screens/year_detail_screen.h"

#include <array>
#include <cstdint>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "screens/result_tables.h"

namespace screens {

namespace {

constexpr int16_t kLeave = 99;
constexpr int16_t kLastIndex = 13;

// Index -> screen row and explanation pop-up.
constexpr std::array<int16_t, 14> kRows = {6, 7, 8, 9, 10, 11, 14, 17, 18, 19, 20, 21, 22, 24};
constexpr std::array<int16_t, 14> kExplanation = {
    console::kExplainHighRiskSize,         console::kExplainHighRiskInfected,
    console::kExplainHighRiskLivingCases,  console::kExplainHighRiskNewInfections,
    console::kExplainHighRiskNewCases,     console::kExplainHighRiskDeaths,
    console::kExplainCaseInfections,       console::kExplainGeneralSize,
    console::kExplainGeneralInfected,      console::kExplainGeneralLivingCases,
    console::kExplainGeneralNewInfections, console::kExplainGeneralNewCases,
    console::kExplainGeneralDeaths,        console::kExplainExcluded};
constexpr std::array<int16_t, 14> kHelpCloseOrder = {
    console::kExplainHighRiskSize,     console::kExplainHighRiskNewInfections,
    console::kExplainHighRiskInfected, console::kExplainHighRiskLivingCases,
    console::kExplainHighRiskDeaths,   console::kExplainCaseInfections,
    console::kExplainGeneralSize,      console::kExplainGeneralNewInfections,
    console::kExplainGeneralInfected,  console::kExplainGeneralLivingCases,
    console::kExplainGeneralDeaths,    console::kExplainExcluded,
    console::kExplainHighRiskNewCases, console::kExplainGeneralNewCases};

// The years the screen steps between, whatever the projection's span.
constexpr int16_t kFirstYear = 1960;
constexpr int16_t kLastYear = 2060;

constexpr uint16_t kSelected = 0x6B;
constexpr uint16_t kUnselected = 0x1B;
constexpr int16_t kBarColumn = 9;
constexpr int16_t kBarWidth = 41;

void CloseHelp() {
  for (int16_t entry : kHelpCloseOrder) console::ShowScreen(entry, console::HideOverScreen);
}

void Highlight(int16_t index) {
  console::PaintAttr(kSelected, kBarWidth, kRows[index], kBarColumn);
}
void Unhighlight(int16_t index) {
  console::PaintAttr(kUnselected, kBarWidth, kRows[index], kBarColumn);
}
void ParkMouse(int16_t index) { console::MouseMoveTo(40, kRows[index]); }

// The arrows wrap around from one end of the list to the other.
void MoveUp(int16_t& index) {
  CloseHelp();
  Unhighlight(index);
  index = index == 0 ? kLastIndex : static_cast<int16_t>(index - 1);
  Highlight(index);
}

void MoveDown(int16_t& index) {
  CloseHelp();
  Unhighlight(index);
  index = index == kLastIndex ? 0 : static_cast<int16_t>(index + 1);
  Highlight(index);
}

void ShowTheYear(int16_t index) {
  console::ShowScreen(console::kYearDetailScreen, console::Paint);
  Highlight(index);
  screens::ShowGroupDetail(model::ResultYear);
}

void Act(int16_t& index, uint8_t code) {
  switch (code) {
    case console::kMouseUp:
      if (index != 0) MoveUp(index);
      break;
    case console::kMouseDown:
      if (index < kLastIndex) {
        MoveDown(index);
      } else {
        ParkMouse(index);
      }
      break;
    case console::kUp:
      MoveUp(index);
      break;
    case console::kDown:
      MoveDown(index);
      break;
    case console::kPageDown:
      if (model::ResultYear < kLastYear && model::ResultYear < model::Year[model::kLastIndex]) {
        ++model::ResultYear;
        ShowTheYear(index);
      }
      break;
    case console::kPageUp:
      if (model::ResultYear > kFirstYear && model::ResultYear > model::Year[0]) {
        --model::ResultYear;
        ShowTheYear(index);
      }
      break;
    case console::kEsc:
      index = kLeave;
      break;
    case console::kEnter:
    case console::kHelp:
      console::ShowScreen(kExplanation[index], console::ShowOverScreen);
      break;
    default:
      break;
  }
}

}  // namespace

void YearDetailScreen() {
  console::ShowScreen(console::kYearDetailScreen, console::Paint);
  int16_t index = kLastIndex;
  Highlight(index);
  screens::ShowGroupDetail(model::ResultYear);
  while (index != kLeave) {
    ParkMouse(index);
    console::LastKey = console::ReadInput();
    CloseHelp();
    Act(index, console::LastKey);
  }
  CloseHelp();
}

}  // namespace screens
