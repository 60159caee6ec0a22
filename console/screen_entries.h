// The entries of the screen library, each named after its picture source
// under data/screens/ (001-scenario-screen.txt is kScenarioScreen), and from
// 97 on the project's own pictures under data/screens-own/, in VALMOWN.HET.
// A test holds these names against the file names, so a renamed or added
// picture source shows here first.
#pragma once

#include <cstdint>

namespace console {

inline constexpr int16_t kLoadingScreen = 0;
inline constexpr int16_t kScenarioScreen = 1;
inline constexpr int16_t kYearResultsScreen = 2;
inline constexpr int16_t kButtonPreviousYear = 3;
inline constexpr int16_t kButtonNextYear = 4;
inline constexpr int16_t kButtonLeave = 5;
inline constexpr int16_t kButtonTypeAYear = 6;
inline constexpr int16_t kExplainReportedInYear = 7;
inline constexpr int16_t kExplainPopulation = 8;
inline constexpr int16_t kExplainGroupPopulation = 9;
inline constexpr int16_t kExplainNewCases = 10;
inline constexpr int16_t kExplainLivingCases = 11;
inline constexpr int16_t kExplainNewInfections = 12;
inline constexpr int16_t kHelpHighRiskShare = 13;
inline constexpr int16_t kHelpExcludedShare = 14;
inline constexpr int16_t kHelpHighRiskRate = 15;
inline constexpr int16_t kHelpGeneralRate = 16;
inline constexpr int16_t kHelpIncubation = 17;
inline constexpr int16_t kHelpSurvival = 18;
inline constexpr int16_t kHelpDelayGrowth = 19;
inline constexpr int16_t kHelpScenarioScreen = 20;
inline constexpr int16_t kHelpCareCostGrowth = 21;
inline constexpr int16_t kHelpInterventions = 22;
inline constexpr int16_t kHelpResultsYear = 23;
inline constexpr int16_t kHelpReset = 24;
inline constexpr int16_t kHelpScenarioNumber = 25;
inline constexpr int16_t kStartUpNotice = 26;
inline constexpr int16_t kReaderColour = 27;
inline constexpr int16_t kHelpResults = 28;
inline constexpr int16_t kHelpCaseData = 29;
inline constexpr int16_t kHelpScenario = 30;
inline constexpr int16_t kTopicFileMissing = 31;
inline constexpr int16_t kCaseDataScreen = 32;
inline constexpr int16_t kHelpCaseDataScreen = 33;
inline constexpr int16_t kExplainInfectedAlive = 34;
inline constexpr int16_t kExplainDeaths = 35;
inline constexpr int16_t kExplainEarlierDeaths = 36;
inline constexpr int16_t kHelpCareCost = 37;
inline constexpr int16_t kExplainYearlyCost = 38;
inline constexpr int16_t kExplainTotalCost = 39;
inline constexpr int16_t kSettingsLoadFailed = 40;
inline constexpr int16_t kHelpSave = 41;
inline constexpr int16_t kNotePopulationFalls = 42;
inline constexpr int16_t kExplainReportedBefore = 43;
inline constexpr int16_t kNoteDeaths53402 = 44;
inline constexpr int16_t kNoteDeaths150000 = 45;
inline constexpr int16_t kNoteDeaths291557 = 46;
inline constexpr int16_t kNoteDeathsMillion = 47;
inline constexpr int16_t kNoteDeathsTenMillion = 48;
inline constexpr int16_t kNoteCost1e12 = 49;
inline constexpr int16_t kNoteCost1e13 = 50;
inline constexpr int16_t kNoteCost4e12 = 51;
inline constexpr int16_t kTitlePrompt = 52;
inline constexpr int16_t kButtonYearDetail = 53;
inline constexpr int16_t kInterventionScreen = 54;
inline constexpr int16_t kYearDetailScreen = 55;
inline constexpr int16_t kExplainHighRiskSize = 56;
inline constexpr int16_t kExplainHighRiskNewInfections = 57;
inline constexpr int16_t kExplainHighRiskInfected = 58;
inline constexpr int16_t kExplainHighRiskLivingCases = 59;
inline constexpr int16_t kExplainHighRiskDeaths = 60;
inline constexpr int16_t kExplainCaseInfections = 61;
inline constexpr int16_t kExplainGeneralSize = 62;
inline constexpr int16_t kExplainGeneralNewInfections = 63;
inline constexpr int16_t kExplainGeneralInfected = 64;
inline constexpr int16_t kExplainGeneralLivingCases = 65;
inline constexpr int16_t kExplainGeneralDeaths = 66;
inline constexpr int16_t kExplainExcluded = 67;
inline constexpr int16_t kHelpInterventionsHighRisk = 68;
inline constexpr int16_t kHelpInterventionsGeneral = 69;
inline constexpr int16_t kHelpInterventionsCases = 70;
inline constexpr int16_t kHelpInterventionGrid = 71;
inline constexpr int16_t kExplainHighRiskNewCases = 72;
inline constexpr int16_t kExplainGeneralNewCases = 73;
inline constexpr int16_t kHelpCaseRate = 74;
inline constexpr int16_t kMainMenu = 75;
inline constexpr int16_t kGrowthCalculator = 76;
inline constexpr int16_t kGrowthCalculatorYearPrompt = 77;
inline constexpr int16_t kHelpGrowthCalculatorPage = 78;
inline constexpr int16_t kHelpQuit = 79;
inline constexpr int16_t kHelpGrowthCalculator = 80;
inline constexpr int16_t kHelpPrint = 81;
inline constexpr int16_t kNoticePage1 = 82;
inline constexpr int16_t kHelpInstall = 83;
inline constexpr int16_t kHelpRemove = 84;
inline constexpr int16_t kHelpCopy = 85;
inline constexpr int16_t kGrowthCalculatorFinalValue = 86;
inline constexpr int16_t kInstaller = 87;
inline constexpr int16_t kNoticePage2 = 88;
inline constexpr int16_t kUnusedSquareBox = 89;
inline constexpr int16_t kReadmeMissing = 90;
inline constexpr int16_t kUnusedWideBox = 91;
inline constexpr int16_t kTopicMenu = 92;
inline constexpr int16_t kHelpTopicPage = 93;
inline constexpr int16_t kSettingsSaveFailed = 94;
inline constexpr int16_t kCopyInsertDisk = 95;
inline constexpr int16_t kPrinterPrompt = 96;

// The project's own pictures: the chart screen's (VALMOWN.HET). The library
// ends at 96; these go on from 97, painted by ShowScreen's mode Paint only.
inline constexpr int kFirstOwnPicture = 97;
inline constexpr int16_t kChartFrame = 97;
inline constexpr int16_t kChartHelp = 98;
inline constexpr int16_t kChartTitleNewInfections = 99;
inline constexpr int16_t kChartTitleLivingWithHiv = 100;
inline constexpr int16_t kChartTitleNewCases = 101;
inline constexpr int16_t kChartTitleDeaths = 102;
inline constexpr int16_t kChartTitleCost = 103;
inline constexpr int16_t kChartTitlePopulation = 104;
inline constexpr int16_t kChartScaleLinear = 105;
inline constexpr int16_t kChartScaleLog = 106;
inline constexpr int16_t kChartNotePopulationFalls = 107;
inline constexpr int16_t kChartNoteDeaths53402 = 108;
inline constexpr int16_t kChartNoteDeaths150000 = 109;
inline constexpr int16_t kChartNoteDeaths291557 = 110;
inline constexpr int16_t kChartNoteDeathsMillion = 111;
inline constexpr int16_t kChartNoteDeathsTenMillion = 112;
inline constexpr int16_t kChartNoteCost1e12 = 113;
inline constexpr int16_t kChartNoteCost1e13 = 114;
inline constexpr int16_t kChartNoteCost4e12 = 115;
inline constexpr int16_t kChartReportedCases = 116;
inline constexpr int16_t kChartNoBar = 117;
inline constexpr int16_t kChartNoBars = 118;
inline constexpr int kOwnPictureCount = 22;

}  // namespace console
