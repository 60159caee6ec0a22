// The layout of every screen that writes into its picture or moves a bar
// over it: the bar, the fields the program writes or reads back, the help of
// each row and the order the windows close, and what is shown under and over
// it. The screens, the layout check of tools/screens and the tests all read
// these records, so that a bar or a field moves in one place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/cell.h"
#include "console/highlight_bar.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"

namespace console {

enum class FieldUse : uint8_t {
  kFigure,  // written by the program: blank in the picture, one colour
  kInput,   // typed into and read back: blank, one colour
  kBlank,   // written into now and then: blank, any colour
  kCursor,  // where the cursor may rest: inside the picture
};

// Fields of one kind. Each run takes one colour (the first cell's is what
// the text takes); `one_colour` puts all runs in one.
struct FieldGroup {
  std::span<const CellRun> runs;
  FieldUse use;
  const char* why;
  bool one_colour = false;
};

// Field groups a window shown over the screen must leave free, or hold
// whole (all of a run or none of it). Bit k of `groups` is field group k.
enum class Keep : uint8_t { kFree, kWhole };
struct FieldGuard {
  std::span<const int16_t> windows;
  Keep keep;
  uint32_t groups;
  bool bar;  // the bar's cells too
  const char* why;
};

// A picture shown over the screen.
struct Window {
  int16_t entry;
  // Taken down before the program writes the screen's fields.
  bool gone_before_fields = false;
};

struct ScreenLayout {
  int16_t entry;
  HighlightBar bar = {};  // no rows where the screen has no bar
  // At either end of the list the bar stays, repainted in place, unless the
  // screen says otherwise.
  ListPolicy policy = {ArrowsAtEnds::kStay, MouseAtEnds::kAsArrows};
  std::span<const FieldGroup> fields = {};
  std::span<const int16_t> help = {};         // bar row -> its help window, or kNoEntry
  std::span<const int16_t> close_order = {};  // the order the windows go down
  std::span<const int16_t> under = {};        // the pictures painted under it, first to last
  // The pictures shown over it besides its help, its general help and its
  // notes.
  std::span<const Window> windows = {};
  std::span<const FieldGuard> guards = {};
  // Stays up while the user works on it: every field beside a window over it
  // shows for as long.
  bool working = false;
  // Buttons drawn over plain copies of themselves in the screen, apart.
  std::span<const int16_t> buttons = {};
  // Event -> milestone note, and the first row the notes may take.
  std::span<const int16_t> notes = {};
  int16_t notes_from_row = 0;
  // Shown with every row's help, beside it.
  int16_t general_help = kNoEntry;
  // The picture whose rectangle this one shares (painted over it, taken
  // down with its restore).
  int16_t painted_on = kNoEntry;
};

// Steps the screen's bar by its policy (see StepBar).
inline bool StepBar(const ScreenLayout& screen, int16_t& index, ListStep step,
                    void (*before)() = nullptr) {
  return StepBar(screen.bar, index, step.step, step.by, screen.policy, before);
}

// A run from `first` to `last` on each of `rows`.
template <std::size_t N>
constexpr std::array<CellRun, N> RunsOnRows(const std::array<int16_t, N>& rows, int first,
                                            int last) {
  std::array<CellRun, N> runs{};
  for (std::size_t k = 0; k < N; ++k) runs[k] = {Row(rows[k]), Column(first), Column(last)};
  return runs;
}

template <std::size_t N>
constexpr std::array<int16_t, N> RowsFrom(int first) {
  std::array<int16_t, N> rows{};
  for (std::size_t k = 0; k < N; ++k) rows[k] = static_cast<int16_t>(first + static_cast<int>(k));
  return rows;
}

// The pictures that fill the whole screen.
inline constexpr std::array<int16_t, 6> kFullScreens = {
    kLoadingScreen, kMainMenu,   kGrowthCalculator, kHelpGrowthCalculatorPage,
    kNoticePage1,   kNoticePage2};

// ---- The loading screen.

inline constexpr std::array<Window, 2> kLoadingWindows = {
    {{.entry = kSettingsLoadFailed}, {.entry = kTitlePrompt}}};

inline constexpr ScreenLayout kLoadingLayout = {.entry = kLoadingScreen,
                                                .windows = kLoadingWindows};

// ---- The main menu.

inline constexpr std::array<int16_t, 11> kMainMenuRows = RowsFrom<11>(10);
inline constexpr HighlightBar kMainMenuBar = {kMainMenuRows, 29, 29, 0x3F, 0x1E};
// The help window of each item on "?"; none where "?" runs the item itself.
inline constexpr std::array<int16_t, 11> kMainMenuHelp = {
    kHelpResults, kHelpCaseData, kHelpScenario, kHelpGrowthCalculator,
    kHelpCopy,    kHelpInstall,  kHelpRemove,   kNoEntry,
    kHelpPrint,   kNoEntry,      kHelpQuit};
// Every window that "?" can leave up, taken down before the next input is
// acted on (and the notice's first page, should it still count as shown).
inline constexpr std::array<int16_t, 10> kMainMenuCloseOrder = {
    kHelpResults, kHelpCaseData, kHelpScenario, kHelpGrowthCalculator,
    kHelpCopy,    kHelpInstall,  kHelpRemove,   kNoticePage1,
    kHelpPrint,   kHelpQuit};
inline constexpr std::array<Window, 8> kMainMenuWindows = {{
    {kScenarioScreen},
    {kYearResultsScreen},
    {kStartUpNotice},
    {kCaseDataScreen},
    {kInstaller},
    {kReadmeMissing},
    {kTopicMenu},
    {kPrinterPrompt},
}};
inline constexpr std::array<int16_t, 1> kOverMainMenu = {kMainMenu};

inline constexpr ScreenLayout kMainMenuLayout = {.entry = kMainMenu,
                                                 .bar = kMainMenuBar,
                                                 .help = kMainMenuHelp,
                                                 .close_order = kMainMenuCloseOrder,
                                                 .windows = kMainMenuWindows};

// ---- The scenario screen.

// Index -> screen row.
inline constexpr std::array<int16_t, 17> kScenarioRows = {7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                          16, 18, 19, 20, 21, 22, 23, 24};
inline constexpr HighlightBar kScenarioBar = {kScenarioRows, 19, 37, 0x7B, 0x4B};
// The rows with a value and an input field: the parameters, the year and
// the scenario number.
inline constexpr std::array<int16_t, 12> kScenarioValueRows = {7,  8,  9,  10, 11, 12,
                                                               13, 14, 15, 16, 19, 21};
inline constexpr int16_t kScenarioFieldColumn = 70;
inline constexpr int16_t kScenarioFieldWidth = 10;
inline constexpr auto kScenarioValues = RunsOnRows(kScenarioValueRows, 57, 66);
inline constexpr auto kScenarioBlanks = RunsOnRows(kScenarioValueRows, 67, 69);
inline constexpr auto kScenarioFields = RunsOnRows(kScenarioValueRows, kScenarioFieldColumn,
                                                   kScenarioFieldColumn + kScenarioFieldWidth - 1);
inline constexpr auto kScenarioFieldEnds =
    RunsOnRows(kScenarioValueRows, kScenarioFieldColumn + kScenarioFieldWidth,
               kScenarioFieldColumn + kScenarioFieldWidth);
inline constexpr std::array<FieldGroup, 4> kScenarioFieldGroups = {{
    {kScenarioValues, FieldUse::kFigure, "value written from column 57, 58 or 61 takes one colour"},
    {kScenarioBlanks, FieldUse::kBlank, "values are written from columns 57, 58 or 61"},
    {kScenarioFields, FieldUse::kInput, "input field"},
    {kScenarioFieldEnds, FieldUse::kCursor, "the cursor rests at column 80 when the field is full"},
}};
// Index -> help window; the last row has none.
inline constexpr std::array<int16_t, 17> kScenarioHelp = {kHelpHighRiskShare,
                                                          kHelpExcludedShare,
                                                          kHelpHighRiskRate,
                                                          kHelpGeneralRate,
                                                          kHelpCaseRate,
                                                          kHelpIncubation,
                                                          kHelpSurvival,
                                                          kHelpDelayGrowth,
                                                          kHelpCareCost,
                                                          kHelpCareCostGrowth,
                                                          kHelpInterventions,
                                                          kHelpResultsYear,
                                                          kHelpReset,
                                                          kHelpScenarioNumber,
                                                          kHelpSave,
                                                          kHelpScenarioScreen,
                                                          kNoEntry};
// The order in which Close help takes the windows down.
inline constexpr std::array<int16_t, 16> kScenarioCloseOrder = {
    kHelpHighRiskShare,  kHelpExcludedShare, kHelpHighRiskRate,   kHelpGeneralRate,
    kHelpIncubation,     kHelpSurvival,      kHelpDelayGrowth,    kHelpCareCost,
    kHelpCareCostGrowth, kHelpInterventions, kHelpResultsYear,    kHelpReset,
    kHelpScenarioNumber, kHelpSave,          kHelpScenarioScreen, kHelpCaseRate};
inline constexpr std::array<Window, 2> kScenarioWindows = {
    {{kInterventionScreen}, {kSettingsSaveFailed}}};

inline constexpr ScreenLayout kScenarioLayout = {
    .entry = kScenarioScreen,
    .bar = kScenarioBar,
    // A mouse step past either end does nothing; the arrows repaint the bar in
    // place, and so take the help down even there.
    .policy = {ArrowsAtEnds::kStay, MouseAtEnds::kIgnore},
    .fields = kScenarioFieldGroups,
    .help = kScenarioHelp,
    .close_order = kScenarioCloseOrder,
    .under = kOverMainMenu,
    .windows = kScenarioWindows,
    .working = true};

// ---- The intervention grid, over the scenario screen.

// Line -> screen row: five lines per group, a separator row between groups.
inline constexpr std::array<int16_t, 15> kInterventionRows = {8,  9,  10, 11, 12, 14, 15, 16,
                                                              17, 18, 20, 21, 22, 23, 24};
// Grid column -> first screen column and cell width.
inline constexpr std::array<int16_t, 3> kInterventionColumns = {34, 47, 60};
inline constexpr std::array<int16_t, 3> kInterventionWidths = {4, 5, 4};
template <std::size_t kColumn>
inline constexpr auto kInterventionCells = RunsOnRows(kInterventionRows,
                                                      kInterventionColumns[kColumn],
                                                      kInterventionColumns[kColumn] +
                                                          kInterventionWidths[kColumn] - 1);
inline constexpr std::array<FieldGroup, 3> kInterventionFieldGroups = {{
    {kInterventionCells<0>, FieldUse::kFigure, "grid cell: first year"},
    {kInterventionCells<1>, FieldUse::kFigure, "grid cell: factor"},
    {kInterventionCells<2>, FieldUse::kFigure, "grid cell: last year"},
}};
// Help of groups 0, 1 and 2.
inline constexpr std::array<int16_t, 3> kInterventionHelp = {
    kHelpInterventionsHighRisk, kHelpInterventionsGeneral, kHelpInterventionsCases};
inline constexpr std::array<int16_t, 4> kInterventionCloseOrder = {
    kHelpInterventionsHighRisk, kHelpInterventionsGeneral, kHelpInterventionsCases,
    kHelpInterventionGrid};
inline constexpr std::array<int16_t, 2> kOverScenarioScreen = {kMainMenu, kScenarioScreen};

inline constexpr ScreenLayout kInterventionLayout = {.entry = kInterventionScreen,
                                                     .fields = kInterventionFieldGroups,
                                                     .help = kInterventionHelp,
                                                     .close_order = kInterventionCloseOrder,
                                                     .under = kOverScenarioScreen,
                                                     .working = true,
                                                     .general_help = kHelpInterventionGrid};

// ---- The year results frame.

// Selection -> screen row; the last one is the button bar.
inline constexpr std::array<int16_t, 14> kYearResultsRows = {6,  7,  9,  10, 11, 12, 13,
                                                             14, 16, 17, 18, 19, 20, 21};
// The bar runs over the table rows; the button bar has buttons instead.
inline constexpr HighlightBar kYearResultsBar = {std::span(kYearResultsRows).first<13>(), 9, 41,
                                                 0x6B, 0x1B};
// The first and last year of the projection, and the year shown.
inline constexpr std::array<CellRun, 3> kYearResultsYears = {{
    {Row(2), Column(50), Column(53)},
    {Row(2), Column(58), Column(61)},
    {Row(3), Column(51), Column(54)},
}};
// Table row -> its figure.
inline constexpr std::array<CellRun, 13> kYearResultsFigures = {{
    {Row(6), Column(58), Column(68)},
    {Row(7), Column(58), Column(68)},
    {Row(9), Column(58), Column(68)},
    {Row(10), Column(58), Column(68)},
    {Row(11), Column(58), Column(68)},
    {Row(12), Column(58), Column(68)},
    {Row(13), Column(58), Column(68)},
    {Row(14), Column(58), Column(68)},
    {Row(16), Column(58), Column(68)},
    {Row(17), Column(55), Column(68)},
    {Row(18), Column(58), Column(68)},
    {Row(19), Column(51), Column(68)},
    {Row(20), Column(51), Column(68)},
}};
inline constexpr std::array<CellRun, 1> kYearResultsYearField = {
    {{Row(23), Column(36), Column(39)}}};
inline constexpr std::array<FieldGroup, 3> kYearResultsFieldGroups = {{
    {kYearResultsYears, FieldUse::kFigure, "year written by the year summary"},
    {kYearResultsFigures, FieldUse::kFigure, "figure written by the year summary"},
    {kYearResultsYearField, FieldUse::kInput, "year field, read back on Enter"},
}};
// Table row -> explanation window.
inline constexpr std::array<int16_t, 13> kYearResultsHelp = {
    kExplainReportedInYear, kExplainReportedBefore, kExplainPopulation,    kExplainGroupPopulation,
    kExplainNewCases,       kExplainLivingCases,    kExplainNewInfections, kExplainInfectedAlive,
    kExplainDeaths,         kExplainEarlierDeaths,  kHelpCareCost,         kExplainYearlyCost,
    kExplainTotalCost};
inline constexpr std::array<int16_t, 13> kYearResultsCloseOrder = {
    kExplainReportedInYear, kExplainPopulation,    kExplainGroupPopulation, kExplainNewCases,
    kExplainLivingCases,    kExplainNewInfections, kExplainInfectedAlive,   kExplainDeaths,
    kExplainEarlierDeaths,  kHelpCareCost,         kExplainYearlyCost,      kExplainTotalCost,
    kExplainReportedBefore};
// YearEvent code -> milestone note (code 0 has none).
inline constexpr std::array<int16_t, 10> kYearResultsNotes = {
    kNoEntry,          kNotePopulationFalls, kNoteDeaths53402,      kNoteDeaths150000,
    kNoteDeaths291557, kNoteDeathsMillion,   kNoteDeathsTenMillion, kNoteCost1e12,
    kNoteCost1e13,     kNoteCost4e12};
inline constexpr std::array<int16_t, 9> kYearResultsNoteCloseOrder = {
    kNotePopulationFalls, kNoteDeaths53402,   kNoteDeaths150000,
    kNoteDeaths291557,    kNoteDeathsMillion, kNoteDeathsTenMillion,
    kNoteCost1e12,        kNoteCost1e13,      kNoteCost4e12};
// Button -> the entry that draws it highlighted, left to right.
inline constexpr std::array<int16_t, 5> kYearResultsButtons = {
    kButtonPreviousYear, kButtonNextYear, kButtonTypeAYear, kButtonYearDetail, kButtonLeave};
inline constexpr std::array<int16_t, 5> kYearResultsButtonHideOrder = {
    kButtonPreviousYear, kButtonNextYear, kButtonLeave, kButtonTypeAYear, kButtonYearDetail};
// Beside its explanations and notes, the chart is shown over it.
inline constexpr std::array<Window, 1> kYearResultsWindows = {{{kChartFrame}}};
inline constexpr std::array<int16_t, 1> kButtonTypeAYearOnly = {kButtonTypeAYear};
inline constexpr std::array<FieldGuard, 2> kYearResultsGuards = {{
    {kYearResultsButtons, Keep::kFree, 0b011, true,
     "a button left up over a figure or bar cell would leave stale cells"},
    {kButtonTypeAYearOnly, Keep::kWhole, 0b100, false,
     "the year field is edited while the button is up"},
}};

inline constexpr ScreenLayout kYearResultsLayout = {.entry = kYearResultsScreen,
                                                    .bar = kYearResultsBar,
                                                    .fields = kYearResultsFieldGroups,
                                                    .help = kYearResultsHelp,
                                                    .close_order = kYearResultsCloseOrder,
                                                    .under = kOverMainMenu,
                                                    .windows = kYearResultsWindows,
                                                    .guards = kYearResultsGuards,
                                                    .working = true,
                                                    .buttons = kYearResultsButtons,
                                                    .notes = kYearResultsNotes,
                                                    .notes_from_row = 20};

// ---- The year detail screen, painted over the results frame.

// Index -> screen row.
inline constexpr std::array<int16_t, 14> kYearDetailRows = {6,  7,  8,  9,  10, 11, 14,
                                                            17, 18, 19, 20, 21, 22, 24};
inline constexpr HighlightBar kYearDetailBar = {kYearDetailRows, 9, 41, 0x6B, 0x1B};
inline constexpr std::array<CellRun, 1> kYearDetailYear = {{{Row(2), Column(53), Column(56)}}};
inline constexpr auto kYearDetailFigures = RunsOnRows(kYearDetailRows, 58, 68);
inline constexpr std::array<FieldGroup, 2> kYearDetailFieldGroups = {{
    {kYearDetailYear, FieldUse::kFigure, "year of the detail screen"},
    {kYearDetailFigures, FieldUse::kFigure, "figure written by the group detail"},
}};
// Index -> explanation window.
inline constexpr std::array<int16_t, 14> kYearDetailHelp = {
    kExplainHighRiskSize,         kExplainHighRiskInfected,
    kExplainHighRiskLivingCases,  kExplainHighRiskNewInfections,
    kExplainHighRiskNewCases,     kExplainHighRiskDeaths,
    kExplainCaseInfections,       kExplainGeneralSize,
    kExplainGeneralInfected,      kExplainGeneralLivingCases,
    kExplainGeneralNewInfections, kExplainGeneralNewCases,
    kExplainGeneralDeaths,        kExplainExcluded};
inline constexpr std::array<int16_t, 14> kYearDetailCloseOrder = {
    kExplainHighRiskSize,        kExplainHighRiskNewInfections, kExplainHighRiskInfected,
    kExplainHighRiskLivingCases, kExplainHighRiskDeaths,        kExplainCaseInfections,
    kExplainGeneralSize,         kExplainGeneralNewInfections,  kExplainGeneralInfected,
    kExplainGeneralLivingCases,  kExplainGeneralDeaths,         kExplainExcluded,
    kExplainHighRiskNewCases,    kExplainGeneralNewCases};
inline constexpr std::array<int16_t, 2> kOverYearResults = {kMainMenu, kYearResultsScreen};

inline constexpr ScreenLayout kYearDetailLayout = {
    .entry = kYearDetailScreen,
    .bar = kYearDetailBar,
    // The arrows wrap around from one end to the other; a mouse step past
    // either end does nothing.
    .policy = {ArrowsAtEnds::kWrap, MouseAtEnds::kIgnore},
    .fields = kYearDetailFieldGroups,
    .help = kYearDetailHelp,
    .close_order = kYearDetailCloseOrder,
    .under = kOverYearResults,
    .painted_on = kYearResultsScreen};

// ---- The case data screen.

// Selection -> screen row: the three entries, then the leave row.
inline constexpr std::array<int16_t, 4> kCaseDataRows = {14, 16, 18, 20};
inline constexpr HighlightBar kCaseDataBar = {kCaseDataRows, 15, 29, 0x70, 0x5B};
inline constexpr int16_t kCaseDataYearColumn = 47;
inline constexpr int16_t kCaseDataYearWidth = 4;
inline constexpr int16_t kCaseDataValueColumn = 54;
inline constexpr int16_t kCaseDataValueWidth = 13;
inline constexpr std::array<int16_t, 3> kCaseDataEntryRows = {14, 16, 18};
inline constexpr auto kCaseDataYears = RunsOnRows(kCaseDataEntryRows, kCaseDataYearColumn,
                                                  kCaseDataYearColumn + kCaseDataYearWidth - 1);
inline constexpr auto kCaseDataValues = RunsOnRows(kCaseDataEntryRows, kCaseDataValueColumn,
                                                   kCaseDataValueColumn + kCaseDataValueWidth - 1);
inline constexpr std::array<FieldGroup, 2> kCaseDataFieldGroups = {{
    {kCaseDataYears, FieldUse::kInput, "year field, blanked, typed into and read back"},
    {kCaseDataValues, FieldUse::kInput, "number field, blanked, typed into and read back"},
}};
// The three entries share one help; the leave row has none.
inline constexpr std::array<int16_t, 4> kCaseDataHelp = {kHelpCaseDataScreen, kHelpCaseDataScreen,
                                                         kHelpCaseDataScreen, kNoEntry};
inline constexpr std::array<int16_t, 1> kCaseDataCloseOrder = {kHelpCaseDataScreen};
inline constexpr std::array<Window, 1> kCaseDataWindows = {{{kSettingsSaveFailed}}};
inline constexpr std::array<FieldGuard, 1> kCaseDataGuards = {
    {{kCaseDataCloseOrder, Keep::kFree, 0b11, false,
      "the help is toggled over the fields; its restore would bring back old digits"}}};

inline constexpr ScreenLayout kCaseDataLayout = {
    .entry = kCaseDataScreen,
    .bar = kCaseDataBar,
    // A mouse step past either end does nothing; the arrows repaint the bar in
    // place, and so take the help down even there.
    .policy = {ArrowsAtEnds::kStay, MouseAtEnds::kIgnore},
    .fields = kCaseDataFieldGroups,
    .help = kCaseDataHelp,
    .close_order = kCaseDataCloseOrder,
    .under = kOverMainMenu,
    .windows = kCaseDataWindows,
    .guards = kCaseDataGuards,
    .working = true};

// ---- The growth calculator.

inline constexpr std::array<int16_t, 10> kGrowthCalculatorRows = RowsFrom<10>(9);
inline constexpr std::array<CellRun, 1> kGrowthCalculatorYear = {
    {{Row(13), Column(44), Column(47)}}};
inline constexpr auto kGrowthCalculatorLabels = RunsOnRows(kGrowthCalculatorRows, 5, 8);
inline constexpr auto kGrowthCalculatorNumbers = RunsOnRows(kGrowthCalculatorRows, 16, 19);
inline constexpr auto kGrowthCalculatorResults = RunsOnRows(kGrowthCalculatorRows, 24, 37);
inline constexpr std::array<FieldGroup, 4> kGrowthCalculatorFieldGroups = {{
    {kGrowthCalculatorYear, FieldUse::kInput, "year field"},
    {kGrowthCalculatorLabels, FieldUse::kFigure, "year label of the table"},
    {kGrowthCalculatorNumbers, FieldUse::kInput, "number typed for the year"},
    {kGrowthCalculatorResults, FieldUse::kFigure, "result of the year"},
}};
inline constexpr std::array<Window, 2> kGrowthCalculatorWindows = {
    {{kGrowthCalculatorYearPrompt}, {kGrowthCalculatorFinalValue}}};
inline constexpr std::array<int16_t, 1> kGrowthCalculatorPrompt = {kGrowthCalculatorYearPrompt};
inline constexpr std::array<int16_t, 1> kGrowthCalculatorFinal = {kGrowthCalculatorFinalValue};
inline constexpr std::array<FieldGuard, 2> kGrowthCalculatorGuards = {{
    {kGrowthCalculatorPrompt, Keep::kFree, 0b0001, false,
     "the year typed under the instruction would vanish with it"},
    {kGrowthCalculatorFinal, Keep::kFree, 0b1111, false,
     "the label would hide the typed year or the table's results"},
}};

inline constexpr ScreenLayout kGrowthCalculatorLayout = {.entry = kGrowthCalculator,
                                                         .fields = kGrowthCalculatorFieldGroups,
                                                         .windows = kGrowthCalculatorWindows,
                                                         .guards = kGrowthCalculatorGuards};

inline constexpr std::array<CellRun, 1> kFinalValueRun = {{{Row(24), Column(15), Column(28)}}};
inline constexpr std::array<FieldGroup, 1> kFinalValueFieldGroups = {
    {{kFinalValueRun, FieldUse::kFigure, "final value, written after the label"}}};

inline constexpr ScreenLayout kFinalValueLayout = {.entry = kGrowthCalculatorFinalValue,
                                                   .fields = kFinalValueFieldGroups};

// ---- The installer: every status text lands in one block in one colour.

inline constexpr std::array<int16_t, 8> kInstallerStatusRows = RowsFrom<8>(11);
inline constexpr auto kInstallerStatus = RunsOnRows(kInstallerStatusRows, 44, 79);
inline constexpr std::array<FieldGroup, 1> kInstallerFieldGroups = {
    {{kInstallerStatus, FieldUse::kFigure, "installer status texts", true}}};
// The status texts are written only after the copy prompt has gone.
inline constexpr std::array<Window, 1> kInstallerWindows = {
    {{.entry = kCopyInsertDisk, .gone_before_fields = true}}};

inline constexpr ScreenLayout kInstallerLayout = {.entry = kInstaller,
                                                  .fields = kInstallerFieldGroups,
                                                  .under = kOverMainMenu,
                                                  .windows = kInstallerWindows,
                                                  .working = true};

// ---- The information reader.

inline constexpr std::array<int16_t, 11> kTopicMenuRows = RowsFrom<11>(10);
inline constexpr HighlightBar kTopicMenuBar = {kTopicMenuRows, 29, 33, 0x3F, 0x1E};
inline constexpr std::array<Window, 1> kTopicMenuWindows = {{{kTopicFileMissing}}};

inline constexpr ScreenLayout kTopicMenuLayout = {.entry = kTopicMenu,
                                                  .bar = kTopicMenuBar,
                                                  .under = kOverMainMenu,
                                                  .windows = kTopicMenuWindows};

inline constexpr std::array<CellRun, 1> kTopicFileNameRun = {{{Row(2), Column(46), Column(55)}}};
inline constexpr std::array<FieldGroup, 1> kTopicFileMissingFieldGroups = {
    {{kTopicFileNameRun, FieldUse::kFigure, "name of the missing topic file"}}};

inline constexpr ScreenLayout kTopicFileMissingLayout = {.entry = kTopicFileMissing,
                                                         .fields = kTopicFileMissingFieldGroups};

inline constexpr std::array<CellRun, 1> kReaderColourShownRun = {
    {{Row(21), Column(26), Column(28)}}};
inline constexpr std::array<CellRun, 1> kReaderColourFieldRun = {
    {{Row(21), Column(51), Column(53)}}};
inline constexpr std::array<FieldGroup, 2> kReaderColourFieldGroups = {{
    {kReaderColourShownRun, FieldUse::kFigure, "current page colour"},
    {kReaderColourFieldRun, FieldUse::kInput, "new page colour, read back"},
}};

inline constexpr ScreenLayout kReaderColourLayout = {.entry = kReaderColour,
                                                     .fields = kReaderColourFieldGroups};

// ---- The chart over the year results frame (the project's own pictures).

// Where the program draws: the value labels and their axis, the bars (two
// years a cell), the year axis and its labels, the marked year and its figure.
inline constexpr int16_t kChartTopRow = 4;
inline constexpr int16_t kChartAxisRow = 20;
inline constexpr CellRun kChartValueLabels = {Row(kChartTopRow), Column(10), Column(17)};
inline constexpr int16_t kChartValueAxisColumn = 18;
inline constexpr CellRun kChartBars = {Row(kChartTopRow), Column(19), Column(69)};
inline constexpr CellRun kChartYearLabels = {Row(kChartAxisRow + 1), Column(17), Column(70)};
inline constexpr CellRun kChartMarkedYear = {Row(22), Column(10), Column(13)};
inline constexpr CellRun kChartFigure = {Row(22), Column(55), Column(68)};
// The cases reported or the count of years without a bar, on the note row.
inline constexpr CellRun kChartNoteFigure = {Row(23), Column(55), Column(68)};

inline constexpr auto kChartDrawnRows =
    RunsOnRows(RowsFrom<kChartAxisRow - kChartTopRow + 1>(kChartTopRow), kChartValueLabels.first,
               kChartBars.last);
inline constexpr std::array<CellRun, 1> kChartYearLabelRun = {kChartYearLabels};
inline constexpr std::array<CellRun, 1> kChartMarkedYearRun = {kChartMarkedYear};
inline constexpr std::array<CellRun, 1> kChartFigureRun = {kChartFigure};
inline constexpr std::array<FieldGroup, 4> kChartFieldGroups = {{
    {kChartDrawnRows, FieldUse::kBlank, "value labels, value axis, bars and year axis"},
    {kChartYearLabelRun, FieldUse::kBlank, "labels of the year axis"},
    {kChartMarkedYearRun, FieldUse::kFigure, "the marked year"},
    {kChartFigureRun, FieldUse::kFigure, "the marked year's figure"},
}};
// F1 to F6: the series' titles.
inline constexpr std::array<int16_t, 6> kChartTitles = {
    kChartTitleNewInfections, kChartTitleLivingWithHiv, kChartTitleNewCases,
    kChartTitleDeaths,        kChartTitleCost,          kChartTitlePopulation};
// YearEvent code -> the note under a milestone year (code 0 has none).
inline constexpr std::array<int16_t, 10> kChartNotes = {kNoEntry,
                                                        kChartNotePopulationFalls,
                                                        kChartNoteDeaths53402,
                                                        kChartNoteDeaths150000,
                                                        kChartNoteDeaths291557,
                                                        kChartNoteDeathsMillion,
                                                        kChartNoteDeathsTenMillion,
                                                        kChartNoteCost1e12,
                                                        kChartNoteCost1e13,
                                                        kChartNoteCost4e12};
inline constexpr std::array<Window, 21> kChartWindows = {{
    {kChartHelp},
    {kChartTitleNewInfections},
    {kChartTitleLivingWithHiv},
    {kChartTitleNewCases},
    {kChartTitleDeaths},
    {kChartTitleCost},
    {kChartTitlePopulation},
    {kChartScaleLinear},
    {kChartScaleLog},
    {kChartNotePopulationFalls},
    {kChartNoteDeaths53402},
    {kChartNoteDeaths150000},
    {kChartNoteDeaths291557},
    {kChartNoteDeathsMillion},
    {kChartNoteDeathsTenMillion},
    {kChartNoteCost1e12},
    {kChartNoteCost1e13},
    {kChartNoteCost4e12},
    {kChartReportedCases},
    {kChartNoBar},
    {kChartNoBars},
}};
inline constexpr std::array<int16_t, 2> kChartUnder = {kMainMenu, kYearResultsScreen};

inline constexpr ScreenLayout kChartLayout = {.entry = kChartFrame,
                                              .fields = kChartFieldGroups,
                                              .under = kChartUnder,
                                              .windows = kChartWindows};

inline constexpr std::array<CellRun, 1> kChartNoteFigureRun = {kChartNoteFigure};
inline constexpr std::array<FieldGroup, 1> kChartReportedCasesFieldGroups = {
    {{kChartNoteFigureRun, FieldUse::kFigure, "cases reported in the marked year"}}};
inline constexpr ScreenLayout kChartReportedCasesLayout = {
    .entry = kChartReportedCases, .fields = kChartReportedCasesFieldGroups};
inline constexpr std::array<FieldGroup, 1> kChartNoBarsFieldGroups = {
    {{kChartNoteFigureRun, FieldUse::kFigure, "how many years have no bar"}}};
inline constexpr ScreenLayout kChartNoBarsLayout = {.entry = kChartNoBars,
                                                    .fields = kChartNoBarsFieldGroups};

// Every record, for the layout check and the tests.
inline constexpr std::array<const ScreenLayout*, 16> kScreenLayouts = {
    &kLoadingLayout,      &kMainMenuLayout,   &kScenarioLayout,           &kInterventionLayout,
    &kYearResultsLayout,  &kYearDetailLayout, &kCaseDataLayout,           &kGrowthCalculatorLayout,
    &kFinalValueLayout,   &kInstallerLayout,  &kTopicMenuLayout,          &kTopicFileMissingLayout,
    &kReaderColourLayout, &kChartLayout,      &kChartReportedCasesLayout, &kChartNoBarsLayout};

}  // namespace console
