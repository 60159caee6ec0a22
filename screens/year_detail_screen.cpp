#include "screens/year_detail_screen.h"

#include <array>
#include <cstdint>

#include "console/highlight_bar.h"
#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "screens/result_tables.h"

namespace screens {

namespace {

constexpr const console::ScreenLayout& kLayout = console::kYearDetailLayout;
constexpr const console::HighlightBar& kBar = kLayout.bar;
constexpr auto kLastIndex = static_cast<int16_t>(console::kYearDetailRows.size() - 1);

// The years the screen steps between, whatever the projection's span.
constexpr int16_t kFirstYear = 1960;
constexpr int16_t kLastYear = 2060;

using ScreenState = console::ListState;

void CloseHelp() { console::HideScreens(kLayout.close_order, console::HideOverScreen); }

void ShowTheYear(const ScreenState& s) {
  console::ShowScreen(console::kYearDetailScreen, console::Paint);
  console::Highlight(kBar, s.selection);
  screens::ShowGroupDetail(model::ResultYear);
}

void Act(ScreenState& s, uint8_t code) {
  if (const auto step = console::ListStepOf(code)) {
    console::StepBar(kLayout, s.selection, *step, CloseHelp);
    return;
  }
  switch (code) {
    case console::kPageDown:
      if (model::ResultYear < kLastYear && model::ResultYear < model::Year[model::kLastIndex]) {
        ++model::ResultYear;
        ShowTheYear(s);
      }
      break;
    case console::kPageUp:
      if (model::ResultYear > kFirstYear && model::ResultYear > model::Year[0]) {
        --model::ResultYear;
        ShowTheYear(s);
      }
      break;
    case console::kEsc:
      s.leave = true;
      break;
    case console::kEnter:
    case console::kHelp:
      console::ShowScreen(kLayout.help[static_cast<std::size_t>(s.selection)],
                          console::ShowOverScreen);
      break;
    default:
      break;
  }
}

}  // namespace

void YearDetailScreen() {
  console::ShowScreen(console::kYearDetailScreen, console::Paint);
  ScreenState s{.selection = kLastIndex};
  console::Highlight(kBar, s.selection);
  screens::ShowGroupDetail(model::ResultYear);
  while (!s.leave) {
    console::ParkMouse(kBar, s.selection);
    console::LastKey = console::ReadInput();
    CloseHelp();
    Act(s, console::LastKey);
  }
  CloseHelp();
}

}  // namespace screens
