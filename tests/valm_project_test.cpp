// valm-project against the independent computation of tests/model_reference.py.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/model_data.h"
#include "settings/settings.h"
#include "tests/support/temp_dir.h"
#include "tests/test_support.h"

namespace {

const std::string kTool = std::string(VALM_RUN_DIR) + "/../valm-project";
const std::string kReference =
    "python3 " + std::string(VALM_SOURCE_DIR) + "/tests/model_reference.py";
const std::string kDistributed = std::string(VALM_RUN_DIR) + "/VALMOR.DTA";

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

Outcome Execute(const std::string& command, const valm_test::TempDir& dir) {
  const std::string err_file = (dir.path() / "stderr").string();
  Outcome result;
  FILE* pipe = popen((command + " 2>'" + err_file + "'").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 65536> buffer;
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = dir.Read("stderr");
  return result;
}

std::vector<std::vector<std::string>> Cells(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

bool IsCost(const std::string& name) { return name.find("CareCost") != std::string::npos; }

// The reference's projections of many argument lists, one interpreter start.
std::vector<std::string> ReferenceProjections(const std::vector<std::string>& cases,
                                              const valm_test::TempDir& dir) {
  std::string lines;
  for (const std::string& args : cases) lines += args + "\n";
  dir.Write("cases", lines);
  const Outcome ref =
      Execute(kReference + " --batch '" + (dir.path() / "cases").string() + "'", dir);
  EXPECT_EQ(ref.code, 0) << ref.err;
  std::vector<std::string> csv(1);
  std::istringstream in(ref.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      csv.emplace_back();
    } else {
      csv.back() += line + "\n";
    }
  }
  return csv;
}

// 1e-9 relative; near zero 1e-6 absolute for counts and 1e-6 of the
// year's cost per case for costs.
void ExpectSame(const std::string& args, const std::string& program, const std::string& reference) {
  const auto a = Cells(program);
  const auto b = Cells(reference);
  ASSERT_EQ(a.size(), 102u) << args;
  ASSERT_EQ(b.size(), 102u) << args;
  ASSERT_EQ(a[0], b[0]);
  const auto& header = a[0];
  const std::size_t cost_column =
      std::find(header.begin(), header.end(), "CareCostPerCase") - header.begin();
  for (std::size_t r = 1; r < a.size(); ++r) {
    ASSERT_EQ(a[r].size(), header.size()) << args << " row " << r;
    ASSERT_EQ(b[r].size(), header.size()) << args << " row " << r;
    EXPECT_EQ(a[r].front(), b[r].front()) << args << " Year, row " << r;
    EXPECT_EQ(a[r].back(), b[r].back()) << args << " YearEvent, year " << a[r][0];
    const double cost_per_case = std::fabs(std::stod(b[r][cost_column]));
    for (std::size_t c = 1; c + 1 < header.size(); ++c) {
      if (a[r][c] == b[r][c]) continue;
      const double x = std::stod(a[r][c]);
      const double y = std::stod(b[r][c]);
      const double near_zero = IsCost(header[c]) ? 1e-6 * cost_per_case : 1e-6;
      const double off = std::fabs(x - y);
      EXPECT_TRUE(off <= 1e-9 * std::max(std::fabs(x), std::fabs(y)) || off <= near_zero)
          << args << ": " << header[c] << " in " << a[r][0] << ": " << a[r][c] << " vs " << b[r][c];
    }
  }
}

void ExpectAgree(const std::vector<std::string>& cases, const valm_test::TempDir& dir) {
  const std::vector<std::string> reference = ReferenceProjections(cases, dir);
  ASSERT_EQ(reference.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Outcome tool = Execute(kTool + " " + cases[k], dir);
    ASSERT_EQ(tool.code, 0) << cases[k] << "\n" << tool.err;
    ExpectSame(cases[k], tool.out, reference[k]);
  }
}

class ValmProjectTest : public ::testing::Test {
 protected:
  valm_test::TempDir dir_;
};

TEST_F(ValmProjectTest, TheDefaultScenariosAgree) {
  ExpectAgree({"", "--scenario 1", "--scenario 7"}, dir_);
}

TEST_F(ValmProjectTest, EveryFieldAtBothEndsOfItsRangeAgrees) {
  std::vector<std::string> cases;
  for (const model::ScenarioFieldInfo& f : model::kScenarioFields) {
    for (double value : {f.lower, f.upper}) {
      char args[128];
      std::snprintf(args, sizeof args, "--set %s=%.17g", f.name, value);
      cases.push_back(args);
    }
  }
  for (const char* args :
       {"--set StartYear=1940", "--set StartYear=1955 --scenario 1", "--set StartYear=1979"}) {
    cases.push_back(args);
  }
  ExpectAgree(cases, dir_);
}

TEST_F(ValmProjectTest, TheModelsFaultCasesAgree) {
  ExpectAgree({"--set GeneralRate=1.4",
               "--set StartYear=1979 --set IncubationYears=15 --set DelayGrowth=1.2",
               "--set HighRiskShare=0.4 --set ExcludedShare=0.8 --set HighRiskRate=5"},
              dir_);
}

// A cap below zero counts as zero: this changes nothing for the default
// scenarios, and without it the general group gets negative new infections
// once it has more infected than members.
TEST_F(ValmProjectTest, TheZeroCapChangesNothingForTheDefaultScenarios) {
  const auto csv =
      ReferenceProjections({"", "--as-written", "--scenario 1", "--scenario 1 --as-written",
                            "--set GeneralRate=1.4 --as-written"},
                           dir_);
  ASSERT_EQ(csv.size(), 5u);
  EXPECT_EQ(csv[0], csv[1]);
  EXPECT_EQ(csv[2], csv[3]);
  const auto rows = Cells(csv[4]);
  const std::size_t column =
      std::find(rows[0].begin(), rows[0].end(), "GeneralNewInfections") - rows[0].begin();
  int negative = 0;
  for (std::size_t r = 1; r < rows.size(); ++r) negative += std::stod(rows[r][column]) < 0;
  EXPECT_GT(negative, 0);
}

TEST_F(ValmProjectTest, InterventionsAgree) {
  ExpectAgree({"--intervention 0,0,0,1,1",
               "--intervention 1,2,1965,0.5,1990 --intervention 2,4,1970,2.5,2060",
               "--intervention 0,1,1960,9.999,2060 --set HighRiskShare=0.005",
               "--scenario 1 --intervention 0,0,1990,0.3,1980",
               "--scenario 4 --intervention 2,0,1961,0,2060",
               "--intervention=1,0,1975,0.9,1985 --intervention=1,1,1980,0.8,1995"},
              dir_);
}

TEST_F(ValmProjectTest, RandomScenariosAcrossTheEditorRangesAgree) {
  std::mt19937 random(1993);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::string> cases;
  for (int run = 0; run < 40; ++run) {
    std::string args = "--scenario " + std::to_string(run % 10);
    for (const model::ScenarioFieldInfo& f : model::kScenarioFields) {
      double value = f.lower + (f.upper - f.lower) * unit(random);
      if (f.whole) value = std::floor(value);
      char set[96];
      std::snprintf(set, sizeof set, " --set %s=%.6f", f.name, value);
      args += set;
    }
    args += " --set StartYear=" + std::to_string(1940 + static_cast<int>(unit(random) * 40));
    const int entries = static_cast<int>(unit(random) * 4);
    for (int e = 0; e < entries; ++e) {
      const int from = 1960 + static_cast<int>(unit(random) * 100);
      const int to = std::min(2060, from + static_cast<int>(unit(random) * 30));
      char entry[96];
      std::snprintf(entry, sizeof entry, " --intervention %d,%d,%d,%.3f,%d",
                    static_cast<int>(unit(random) * 3), e, from, unit(random) * 2,
                    std::max(1961, to));
      args += entry;
    }
    cases.push_back(args);
  }
  ExpectAgree(cases, dir_);
}

TEST_F(ValmProjectTest, PrintsTheSeriesNamesAndOneRowPerYear) {
  const Outcome out = Execute(kTool, dir_);
  ASSERT_EQ(out.code, 0) << out.err;
  const auto rows = Cells(out.out);
  const std::vector<std::string> header = {"Year",
                                           "Population",
                                           "ExcludedPop",
                                           "HighRiskPop",
                                           "GeneralPop",
                                           "HighRiskNewInfections",
                                           "GeneralNewInfections",
                                           "CaseInfections",
                                           "HighRiskInfected",
                                           "GeneralInfected",
                                           "HighRiskNewCases",
                                           "GeneralNewCases",
                                           "HighRiskLivingCases",
                                           "GeneralLivingCases",
                                           "HighRiskDeaths",
                                           "GeneralDeaths",
                                           "TotalNewInfections",
                                           "TotalNewCases",
                                           "TotalLivingCases",
                                           "TotalInfected",
                                           "TotalDeaths",
                                           "CumulativeDeaths",
                                           "CareCostPerCase",
                                           "AnnualCareCost",
                                           "CumulativeCareCost",
                                           "YearEvent"};
  EXPECT_EQ(rows[0], header);
  EXPECT_EQ(rows[1][0], "1960");
  EXPECT_EQ(rows[1][1], "179324175");
  EXPECT_EQ(rows[101][0], "2060");
  EXPECT_EQ(rows[31][25], "2");                  // 1990
  EXPECT_EQ(rows[1][22], "8730.0519286878371");  // 17 significant digits
}

TEST_F(ValmProjectTest, ReadsTheScenariosOfTheSettingsFileItIsGiven) {
  std::ifstream in(kDistributed, std::ios::binary);
  in.read(reinterpret_cast<char*>(settings::SettingsBlock.data()), 4096);
  ASSERT_EQ(in.gcount(), 4096);
  model::SetScenarioValue(3, model::kHighRiskRate, 2.5);
  model::StoreIntervention(3, 1, 0, {1970, 0.5, 1975});
  model::SetScenarioValue(0, model::kGeneralRate, 3);  // scenario 0 is reset on loading
  const std::string file = (dir_.path() / "MINE.DTA").string();
  dir_.Write("MINE.DTA",
             std::string(settings::SettingsBlock.begin(), settings::SettingsBlock.end()));

  const Outcome mine = Execute(kTool + " --scenario 3 --settings " + file, dir_);
  const Outcome same = Execute(
      kTool + " --scenario 3 --set HighRiskRate=2.5 --intervention 1,0,1970,0.5,1975", dir_);
  ASSERT_EQ(mine.code, 0) << mine.err;
  EXPECT_EQ(mine.out, same.out);
  EXPECT_EQ(Execute(kTool + " --settings=" + file, dir_).out, Execute(kTool, dir_).out);
}

TEST_F(ValmProjectTest, BadArgumentsGetOneLineAndExitCodeTwo) {
  for (const char* args : {
           "--intervention -0,0,1970,0.5,1975",
           "--intervention 0,-0,1970,0.5,1975",
           "--scenario -0",
           "--bogus",
           "--scenario 10",
           "--scenario x",
           "--scenario",
           "--set HighRiskRate=7",
           "--set HighRiskRate=0.05",
           "--set Foo=1",
           "--set HighRiskRate",
           "--set StartYear=1980",
           "--set StartYear=1939",
           "--set StartYear=19.5",
           "--set CareCostBase=12345.5",
           "--set DelayGrowth=nan",
           "--intervention 3,0,1970,0.5,1975",
           "--intervention 0,5,1970,0.5,1975",
           "--intervention 0,0,1959,0.5,1975",
           "--intervention 0,0,1970,10,1975",
           "--intervention 0,0,1970,-1,1975",
           "--intervention 0,0,1970,0.5,2061",
           "--intervention 0,0,1970,0.5",
           "--intervention a,0,1970,0.5,1975",
           "--series Foo",
           "--series TotalDeaths,",
           "--series Year",
           "--format tall",
           "--scale cubic",
           "--plot chart.pdf",
           "--run ': --scenario 1'",
           "--run 'a: b: --scenario 1'",  // the name ends at the first colon
           "--run 'a: --bogus'",
           "--run 'a: --scenario 12'",
           "--run 'a: --set HighRiskRate=7'",
           "--run 'a: --intervention 0,0,1970'",
           "--run a --run ' a '",
           "--scenario 0 --scenario 1 --run a",
           "--scenario 0 --scenario 0",
           "--run 'a: --set StartYear=1950' --run b",
       }) {
    const Outcome out = Execute(kTool + " " + args, dir_);
    EXPECT_EQ(out.code, 2) << args;
    EXPECT_EQ(out.out, "") << args;
    EXPECT_EQ(out.err.rfind("valm-project: error: ", 0), 0u) << args << ": " << out.err;
    EXPECT_EQ(std::count(out.err.begin(), out.err.end(), '\n'), 1) << args << ": " << out.err;
  }
}

TEST_F(ValmProjectTest, AWholeStartYearMayBeWrittenWithAPoint) {
  const Outcome point = Execute(kTool + " --set StartYear=1979.0", dir_);
  ASSERT_EQ(point.code, 0) << point.err;
  EXPECT_EQ(point.out, Execute(kTool + " --set StartYear=1979", dir_).out);
}

// A settings file with parameters the scenario form would not take (but
// that keep the counts sound): each is named on one line of its own;
// --strict refuses the file.
TEST_F(ValmProjectTest, StoredParametersOutsideTheirRangeAreNamed) {
  std::ifstream in(kDistributed, std::ios::binary);
  in.read(reinterpret_cast<char*>(settings::SettingsBlock.data()), 4096);
  ASSERT_EQ(in.gcount(), 4096);
  model::SetScenarioValue(4, model::kHighRiskShare, 0.45);
  model::SetScenarioValue(4, model::kGeneralRate, 6);
  model::SetScenarioValue(4, model::kCaseRate, 0);
  model::SetScenarioValue(4, model::kCareCostBase, 12345.5);
  model::SetScenarioStartYear(4, 1900);
  model::StoreIntervention(4, 2, 3, {1970, 20, 2100});
  const std::string file = (dir_.path() / "DAMAGED.DTA").string();
  dir_.Write("DAMAGED.DTA",
             std::string(settings::SettingsBlock.begin(), settings::SettingsBlock.end()));
  const std::vector<std::string> named = {"HighRiskShare is 0.45, outside 0.005 .. 0.4",
                                          "GeneralRate is 6, outside 0.1 .. 5",
                                          "CaseRate is 0, outside 0.01 .. 1",
                                          "CareCostBase is 12345.5, outside 10000 .. 250000",
                                          "StartYear is 1900, outside 1940 .. 1979",
                                          "intervention 2,3 FACTOR is 20, outside 0 .. 9.999",
                                          "intervention 2,3 TO is 2100, outside 1961 .. 2060"};
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
  };
  for (const bool strict : {false, true}) {
    const Outcome out =
        Execute(kTool + (strict ? " --strict" : "") + " --scenario 4 --settings " + file, dir_);
    EXPECT_EQ(out.code, strict ? 1 : 0) << out.err;
    EXPECT_EQ(out.out.empty(), strict);
    const std::vector<std::string> said = lines(out.err);
    ASSERT_EQ(said.size(), named.size() + (strict ? 1 : 0)) << out.err;
    if (strict) {
      EXPECT_EQ(said.back(),
                "valm-project: error: scenario 4 holds 7 parameters outside their range "
                "(--strict)");
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
      EXPECT_EQ(said[i], std::string("valm-project: ") + (strict ? "error" : "warning") +
                             ": scenario 4: " + named[i]);
    }
  }
  // A value put right with --set is no longer named; the distributed file
  // has nothing to name.
  const Outcome mended = Execute(kTool + " --scenario 4 --settings " + file +
                                     " --set HighRiskShare=0.1 --set GeneralRate=1 --set "
                                     "CaseRate=0.1 --set CareCostBase=12345 --set StartYear=1960 "
                                     "--intervention 2,3,0,0,1961",
                                 dir_);
  EXPECT_EQ(mended.code, 0);
  EXPECT_EQ(mended.err, "");
  // Each run is checked as it stands; the one that fails is named, and
  // nothing is printed.
  const Outcome runs = Execute(
      kTool + " --strict --settings " + file + " --scenario 0 --scenario 4 --series TotalDeaths",
      dir_);
  EXPECT_EQ(runs.code, 1);
  EXPECT_EQ(runs.out, "");
  EXPECT_NE(runs.err.find("valm-project: error: run 'scenario 4': scenario 4 holds 7 parameters"),
            std::string::npos)
      << runs.err;
  for (int scenario = 0; scenario < 10; ++scenario) {
    const Outcome plain = Execute(kTool + " --strict --scenario " + std::to_string(scenario), dir_);
    EXPECT_EQ(plain.code, 0) << scenario << ": " << plain.err;
    EXPECT_EQ(plain.err, "") << scenario;
  }
}

TEST_F(ValmProjectTest, MessagesNameWhatWasTyped) {
  const std::pair<const char*, const char*> cases[] = {
      {"--scenario 1 --scenario 1",
       "--scenario 1 is given twice; each --scenario is a run of its own"},
      {"--scenario", "--scenario needs a value"},
      {"--settings", "--settings needs a value"},
      {"--bogus 1", "unknown argument '--bogus' (see --help)"},
      {"--run 'a: --set'", "run 'a': --set needs a value"},
      {"--run 'a: b: --scenario 1'", "run 'a': 'b:' is not --scenario, --set or --intervention"},
      {"--scenario=12", "--scenario takes a number from 0 to 9, not '12'"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome out = Execute(kTool + " " + args, dir_);
    EXPECT_EQ(out.code, 2) << args;
    EXPECT_EQ(out.err, std::string("valm-project: error: ") + message + "\n") << args;
  }
}

// The block of the distributed file with one change, written as a file.
std::string SettingsWith(const std::function<void()>& change, const valm_test::TempDir& dir) {
  std::ifstream in(kDistributed, std::ios::binary);
  in.read(reinterpret_cast<char*>(settings::SettingsBlock.data()), 4096);
  change();
  dir.Write("CHANGED.DTA",
            std::string(settings::SettingsBlock.begin(), settings::SettingsBlock.end()));
  return (dir.path() / "CHANGED.DTA").string();
}

// Every bound of the scenario form, typed with --set or stored in a file as
// the program stores a value typed at it (through the 48-bit format, which
// may round it just past the bound), is within the range.
TEST_F(ValmProjectTest, EveryBoundOfTheFormPassesStrict) {
  for (int16_t k = 0; k < model::kScenarioFieldCount; ++k) {
    const model::ScenarioFieldInfo& f = model::kScenarioFields[k];
    for (const double bound : {f.lower, f.upper}) {
      std::ostringstream value;
      value.precision(17);
      value << bound;
      const std::string typed = std::string(f.name) + "=" + value.str();
      const Outcome set = Execute(kTool + " --strict --scenario 3 --set " + typed, dir_);
      EXPECT_EQ(set.code, 0) << typed << ": " << set.err;
      EXPECT_EQ(set.err, "") << typed;
      const std::string file = SettingsWith([&] { model::SetScenarioValue(3, k, bound); }, dir_);
      const Outcome stored = Execute(kTool + " --strict --scenario 3 --settings " + file, dir_);
      EXPECT_EQ(stored.code, 0) << "stored " << typed << ": " << stored.err;
      EXPECT_EQ(stored.err, "") << "stored " << typed;
    }
  }
  for (const char* entry : {"0,0,1960,9.999,2060", "2,4,2060,0.001,1961", "1,2,1987,9.999,1988"}) {
    const Outcome out = Execute(kTool + " --strict --intervention " + std::string(entry), dir_);
    EXPECT_EQ(out.code, 0) << entry << ": " << out.err;
    EXPECT_EQ(out.err, "") << entry;
  }
  const std::string file = SettingsWith(
      [] {
        model::StoreIntervention(3, 0, 0, {1960, 9.999, 2060});
        model::SetScenarioStartYear(3, 1940);
      },
      dir_);
  const Outcome stored = Execute(kTool + " --strict --scenario 3 --settings " + file, dir_);
  EXPECT_EQ(stored.code, 0) << stored.err;
  EXPECT_EQ(stored.err, "");
}

// One stored parameter just outside its range is enough for --strict.
TEST_F(ValmProjectTest, StrictRefusesASingleParameterOutsideItsRange) {
  struct Case {
    std::function<void()> change;
    const char* named;
  };
  const Case cases[] = {
      {[] { model::SetScenarioValue(3, model::kHighRiskShare, 0.41); },
       "HighRiskShare is 0.41, outside 0.005 .. 0.4"},
      {[] { model::SetScenarioValue(3, model::kGeneralRate, 0.09); },
       "GeneralRate is 0.09, outside 0.1 .. 5"},
      {[] { model::SetScenarioValue(3, model::kDelayGrowth, 1.21); },
       "DelayGrowth is 1.21, outside 1 .. 1.2"},
      {[] { model::SetScenarioStartYear(3, 1980); }, "StartYear is 1980, outside 1940 .. 1979"},
      {[] {
         model::StoreIntervention(3, 1, 4, {1970, 10.5, 1980});
       },
       "intervention 1,4 FACTOR is 10.5, outside 0 .. 9.999"},
  };
  for (const Case& c : cases) {
    const std::string file = SettingsWith(c.change, dir_);
    const Outcome out = Execute(kTool + " --strict --scenario 3 --settings " + file, dir_);
    EXPECT_EQ(out.code, 1) << c.named;
    EXPECT_EQ(out.out, "") << c.named;
    EXPECT_EQ(out.err, std::string("valm-project: error: scenario 3: ") + c.named +
                           "\nvalm-project: error: scenario 3 holds 1 parameter outside its "
                           "range (--strict)\n");
  }
}

// The tool refuses what the program refuses, with the program's reason.
TEST_F(ValmProjectTest, AnUnreadableSettingsFileIsReported) {
  dir_.Write("SHORT.DTA", std::string(3968, '\0'));
  std::string damaged = valm_test::DistributedBytes("VALMOR.DTA");
  settings::EncodeReal48(-5, reinterpret_cast<uint8_t*>(damaged.data()) +
                                 settings::kScenariosOffset + settings::kScenarioBytes * 7 +
                                 settings::kRealBytes * model::kGeneralRate);
  dir_.Write("DAMAGED.DTA", damaged);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"MISSING.DTA", "cannot open"},
               {"SHORT.DTA", "3968 bytes"},
               {"DAMAGED.DTA", "damaged: scenario 7"}};
  for (const auto& c : cases) {
    const std::string file = (dir_.path() / c.name).string();
    const Outcome out = Execute(kTool + " --settings " + file, dir_);
    EXPECT_EQ(out.code, 1) << file;
    EXPECT_EQ(out.out, "");
    EXPECT_NE(out.err.find(file), std::string::npos) << out.err;
    EXPECT_NE(out.err.find(c.reason), std::string::npos) << out.err;
  }
  // A directory is named as one, not as a file of no bytes.
  const Outcome out = Execute(kTool + " --settings " + dir_.path().string(), dir_);
  EXPECT_EQ(out.code, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_NE(out.err.find("is a directory"), std::string::npos) << out.err;
}

TEST_F(ValmProjectTest, HelpExplainsTheArguments) {
  const Outcome out = Execute(kTool + " --help", dir_);
  EXPECT_EQ(out.code, 0);
  for (const char* word :
       {"usage: valm-project", "--settings", "--scenario", "--set", "--intervention",
        "HighRiskRate", "StartYear", "CSV", "--run", "--series", "--format wide", "--format long",
        "--plot", "--scale", "Examples:"}) {
    EXPECT_NE(out.out.find(word), std::string::npos) << word;
  }
}

// ---- several runs, chosen series, the two formats -------------------------

std::size_t Column(const std::vector<std::string>& header, const std::string& name) {
  const auto found = std::find(header.begin(), header.end(), name);
  EXPECT_NE(found, header.end()) << name;
  return static_cast<std::size_t>(found - header.begin());
}

// The column `name` of a CSV as printed.
std::vector<std::string> ColumnOf(const std::string& csv, const std::string& name) {
  const auto rows = Cells(csv);
  const std::size_t c = Column(rows[0], name);
  std::vector<std::string> values;
  for (std::size_t r = 1; r < rows.size(); ++r) values.push_back(rows[r].at(c));
  return values;
}

TEST_F(ValmProjectTest, SeveralScenariosArePrintedSideBySide) {
  const Outcome both = Execute(
      kTool + " --scenario 0 --scenario 1 --series TotalNewInfections,TotalDeaths --format wide",
      dir_);
  ASSERT_EQ(both.code, 0) << both.err;
  const std::vector<std::string> header = {"Year",
                                           "TotalNewInfections (scenario 0)",
                                           "TotalNewInfections (scenario 1)",
                                           "TotalDeaths (scenario 0)",
                                           "TotalDeaths (scenario 1)",
                                           "YearEvent (scenario 0)",
                                           "YearEvent (scenario 1)"};
  EXPECT_EQ(Cells(both.out)[0], header);
  EXPECT_EQ(Cells(both.out).size(), 102u);
  for (const char* scenario : {"0", "1"}) {
    const Outcome alone = Execute(kTool + " --scenario " + scenario, dir_);
    for (const char* series : {"TotalNewInfections", "TotalDeaths", "YearEvent"}) {
      EXPECT_EQ(ColumnOf(both.out, std::string(series) + " (scenario " + scenario + ")"),
                ColumnOf(alone.out, series))
          << series << " of scenario " << scenario;
    }
  }
  EXPECT_NE(ColumnOf(both.out, "TotalDeaths (scenario 0)"),
            ColumnOf(both.out, "TotalDeaths (scenario 1)"));
}

TEST_F(ValmProjectTest, ChosenSeriesOfOneRunKeepTheirNamesInTheOrderGiven) {
  const Outcome all = Execute(kTool, dir_);
  const Outcome some =
      Execute(kTool + " --series TotalDeaths,Population --series=TotalDeaths", dir_);
  ASSERT_EQ(some.code, 0) << some.err;
  EXPECT_EQ(Cells(some.out)[0],
            (std::vector<std::string>{"Year", "TotalDeaths", "Population", "YearEvent"}));
  for (const char* series : {"Year", "TotalDeaths", "Population", "YearEvent"}) {
    EXPECT_EQ(ColumnOf(some.out, series), ColumnOf(all.out, series)) << series;
  }
  // --format wide of one run is the plain table.
  EXPECT_EQ(Execute(kTool + " --format wide", dir_).out, all.out);
}

// Each run starts from the settings file, with the options outside any
// --run and then its own.
TEST_F(ValmProjectTest, NamedRunsAreTheScenarioWithTheirOwnOptions) {
  const std::string base = " --set IncubationYears=9 --series TotalNewCases";
  const Outcome runs =
      Execute(kTool + base +
                  " --run 'no change' --run 'condoms, from 1987: --intervention 0,0,1987,0.5,2060'"
                  " --run 'other \"mix\":--scenario 2 --set=GeneralRate=2'"
                  " --run 'two: --scenario 2' --format long",
              dir_);
  ASSERT_EQ(runs.code, 0) << runs.err;
  const auto rows = Cells(runs.out);
  ASSERT_EQ(rows.size(), 1u + 4 * 101);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"run", "Year", "TotalNewCases", "YearEvent"}));
  const std::string plain = Execute(kTool + base, dir_).out;
  const std::string condoms = Execute(kTool + base + " --intervention 0,0,1987,0.5,2060", dir_).out;
  const std::string other = Execute(kTool + base + " --scenario 2 --set GeneralRate=2", dir_).out;
  // Not the change of the run before it on the same scenario.
  const std::string two = Execute(kTool + base + " --scenario 2", dir_).out;
  std::string expected = "run,Year,TotalNewCases,YearEvent\n";
  for (const auto& [name, csv] : {std::pair<std::string, std::string>{"no change", plain},
                                  {"\"condoms, from 1987\"", condoms},
                                  {"\"other \"\"mix\"\"\"", other},
                                  {"two", two}}) {
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) expected += name + "," + line + "\n";
  }
  EXPECT_EQ(runs.out, expected);
  EXPECT_NE(plain, condoms);
  EXPECT_NE(other, two);
}

TEST_F(ValmProjectTest, AScenarioOutsideTheRunsIsTheBaseOfEveryRunThatDoesNotChooseItsOwn) {
  const std::string series = " --series TotalDeaths";
  const Outcome runs =
      Execute(kTool + series +
                  " --scenario 1 --run a --run 'b: --scenario 2' --run 'c: --set CaseRate=0.5'",
              dir_);
  ASSERT_EQ(runs.code, 0) << runs.err;
  const auto first = ColumnOf(Execute(kTool + series + " --scenario 1", dir_).out, "TotalDeaths");
  const auto second = ColumnOf(Execute(kTool + series + " --scenario 2", dir_).out, "TotalDeaths");
  const auto first_changed = ColumnOf(
      Execute(kTool + series + " --scenario 1 --set CaseRate=0.5", dir_).out, "TotalDeaths");
  ASSERT_NE(first, ColumnOf(Execute(kTool + series, dir_).out, "TotalDeaths"));
  ASSERT_NE(first, second);
  EXPECT_EQ(ColumnOf(runs.out, "TotalDeaths (a)"), first);
  EXPECT_EQ(ColumnOf(runs.out, "TotalDeaths (b)"), second);
  EXPECT_EQ(ColumnOf(runs.out, "TotalDeaths (c)"), first_changed);
}

TEST_F(ValmProjectTest, RunsOfOtherStartYearsArePrintedLong) {
  const Outcome out = Execute(
      kTool + " --run 'early: --set StartYear=1950' --run late --format long --series Population",
      dir_);
  ASSERT_EQ(out.code, 0) << out.err;
  const auto rows = Cells(out.out);
  ASSERT_EQ(rows.size(), 203u);
  EXPECT_EQ(rows[1][0] + " " + rows[1][1], "early 1950");
  EXPECT_EQ(rows[101][0] + " " + rows[101][1], "early 2050");
  EXPECT_EQ(rows[102][0] + " " + rows[102][1], "late 1960");
}

// Hundreds of runs make rows far longer than any buffer of the output; a
// run's options must not carry over to the runs after it.
TEST_F(ValmProjectTest, HundredsOfRunsArePrintedWholeEachWithItsOwnOptions) {
  const std::string series = " --series TotalDeaths,Population";
  std::string runs;
  for (int k = 0; k < 400; ++k) {
    runs += k % 2 == 0 ? " --run 'even " + std::to_string(k) + ": --set CaseRate=0.5'"
                       : " --run 'odd " + std::to_string(k) + ": --scenario 0'";
  }
  const Outcome wide = Execute(kTool + series + runs, dir_);
  ASSERT_EQ(wide.code, 0) << wide.err;
  const Outcome plain = Execute(kTool + series, dir_);
  const Outcome changed = Execute(kTool + series + " --set CaseRate=0.5", dir_);
  ASSERT_NE(ColumnOf(plain.out, "TotalDeaths"), ColumnOf(changed.out, "TotalDeaths"));
  const auto rows = Cells(wide.out);
  ASSERT_EQ(rows.size(), 102u);
  for (const auto& row : rows) ASSERT_EQ(row.size(), 1u + 3 * 400);
  const auto plain_rows = Cells(plain.out);
  const auto changed_rows = Cells(changed.out);
  for (int k = 0; k < 400; ++k) {
    const std::string run = (k % 2 == 0 ? "even " : "odd ") + std::to_string(k);
    const auto& alone = k % 2 == 0 ? changed_rows : plain_rows;
    for (const char* s : {"TotalDeaths", "Population", "YearEvent"}) {
      const std::size_t column = Column(rows[0], std::string(s) + " (" + run + ")");
      const std::size_t alone_column = Column(alone[0], s);
      for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r][column], alone[r][alone_column]) << s << " of " << run << ", row " << r;
      }
    }
  }
  const Outcome long_form = Execute(kTool + series + runs + " --format long", dir_);
  ASSERT_EQ(long_form.code, 0) << long_form.err;
  const auto long_rows = Cells(long_form.out);
  ASSERT_EQ(long_rows.size(), 1u + 400 * 101);
  const auto last_alone = Cells(plain.out).back();
  EXPECT_EQ(long_rows.back(), (std::vector<std::string>{"odd 399", last_alone[0], last_alone[1],
                                                        last_alone[2], last_alone[3]}));
  // A name given again far down the list is found.
  const Outcome twice = Execute(kTool + series + runs + " --run 'odd 201'", dir_);
  EXPECT_EQ(twice.code, 2);
  EXPECT_EQ(twice.out, "");
  EXPECT_EQ(twice.err, "valm-project: error: two runs are named 'odd 201'\n");
}

TEST_F(ValmProjectTest, AnOutputThatCannotBeWrittenIsAnError) {
  std::string runs;
  for (int k = 0; k < 300; ++k) runs += " --run r" + std::to_string(k);
  // Less than a buffer of standard output, more, and rows longer than one.
  for (const std::string& args : std::vector<std::string>{
           " --series TotalDeaths", "", " --format long", " --series TotalDeaths" + runs}) {
    const Outcome out = Execute(kTool + args + " >/dev/full", dir_);
    EXPECT_EQ(out.code, 1) << args;
    EXPECT_EQ(out.err, "valm-project: error: cannot write the output\n") << args;
  }
}

// ---- charts -----------------------------------------------------------------

const std::string kInspector =
    "python3 " + std::string(VALM_SOURCE_DIR) + "/tests/chart_inspect.py";

// The facts the inspector reads from a chart, as a browser or a viewer would.
std::vector<std::string> Inspect(const std::string& path, const valm_test::TempDir& dir) {
  const Outcome out = Execute(kInspector + " '" + path + "'", dir);
  EXPECT_EQ(out.code, 0) << path << ": " << out.err;
  std::vector<std::string> facts;
  std::istringstream lines(out.out);
  for (std::string line; std::getline(lines, line);) facts.push_back(line);
  return facts;
}

std::vector<std::string> Facts(const std::vector<std::string>& facts, const std::string& key) {
  std::vector<std::string> values;
  for (const std::string& f : facts) {
    if (f.rfind(key + "=", 0) == 0) values.push_back(f.substr(key.size() + 1));
  }
  return values;
}

bool Has(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

TEST_F(ValmProjectTest, AnSvgChartHasALinePerSeriesAxesALegendAndATitle) {
  const std::string svg = (dir_.path() / "out.svg").string();
  const Outcome out =
      Execute(kTool + " --plot " + svg + " --series TotalNewInfections,TotalDeaths", dir_);
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(out.out, "");
  const auto facts = Inspect(svg, dir_);
  EXPECT_EQ(Facts(facts, "first"), std::vector<std::string>{"title"});
  EXPECT_EQ(Facts(facts, "size"), std::vector<std::string>{"1280x720"});
  EXPECT_EQ(Facts(facts, "title"), std::vector<std::string>{"The projection, 1960 to 2060"});
  const std::string desc = Facts(facts, "desc").at(0);
  for (const char* part :
       {"1960 to 2060", "logarithmic", "New infections in the year:", "Deaths in the year:"}) {
    EXPECT_NE(desc.find(part), std::string::npos) << part << " in " << desc;
  }
  const auto texts = Facts(facts, "text");
  for (const char* text : {"New infections in the year", "Deaths in the year", "1960", "1990",
                           "2060", "Year", "1", "1k", "1M", "100M"}) {
    EXPECT_TRUE(Has(texts, text)) << text;
  }
  // Two series: each drawn over the years and once as a legend sample.
  const auto lines = Facts(facts, "line");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].substr(0, 7), lines[1].substr(0, 7));
  for (const std::string& line : {lines[0], lines[1]}) {
    const int points = std::stoi(line.substr(8));
    EXPECT_GT(points, 80) << line;  // zero years before the epidemic are left out
    EXPECT_LE(points, 101) << line;
  }
  EXPECT_EQ(Facts(facts, "dots"), std::vector<std::string>{"0"});
}

TEST_F(ValmProjectTest, TheScaleFitsTheSeriesUnlessOneIsChosen) {
  struct Case {
    const char* args;
    bool logarithmic;
    const char* tick;  // a value-axis label only that scale has
  };
  for (const Case& c :
       {Case{"--series TotalInfected", true, "10k"}, Case{"--series Population", false, "0"},
        Case{"--series TotalInfected --scale linear", false, "0"},
        Case{"--series Population --scale log", true, "1B"},
        Case{"--series AnnualCareCost", true, "100B"}}) {
    const std::string svg = (dir_.path() / "scale.svg").string();
    const Outcome out = Execute(kTool + " --plot " + svg + " " + c.args, dir_);
    ASSERT_EQ(out.code, 0) << c.args << ": " << out.err;
    const auto facts = Inspect(svg, dir_);
    const auto texts = Facts(facts, "text");
    const bool says_log = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
      return t.find("logarithmic scale") != std::string::npos;
    });
    EXPECT_EQ(says_log, c.logarithmic) << c.args;
    EXPECT_TRUE(Has(texts, c.tick)) << c.args << " has no tick " << c.tick;
  }
}

// A value-axis label as a number: "350M", "2.5k", "1E15".
double LabelValue(const std::string& label) {
  std::string digits = label;
  std::erase(digits, ',');
  std::size_t end = 0;
  double value = std::stod(digits, &end);
  const std::string rest = digits.substr(end);
  if (rest == "k") value *= 1e3;
  if (rest == "M") value *= 1e6;
  if (rest == "B") value *= 1e9;
  if (rest == "T") value *= 1e12;
  return value;
}

// On a linear scale the top label holds the largest value and no point of a
// line lies above it.
TEST_F(ValmProjectTest, ALinearScaleHoldsEverySeriesUnderItsTopLabel) {
  for (const char* series :
       {"Population", "TotalInfected", "AnnualCareCost", "TotalDeaths", "CareCostPerCase"}) {
    const std::string svg = (dir_.path() / "linear.svg").string();
    const std::string args = std::string(" --scale linear --series ") + series;
    ASSERT_EQ(Execute(kTool + args + " --plot " + svg, dir_).code, 0) << series;
    const auto rows = Cells(Execute(kTool + args, dir_).out);
    double largest = 0;
    for (std::size_t r = 1; r < rows.size(); ++r)
      largest = std::max(largest, std::stod(rows[r][1]));

    const auto facts = Inspect(svg, dir_);
    const auto labels = Facts(facts, "value-label");
    ASSERT_GE(labels.size(), 2u) << series;
    const std::string& top = labels.back();  // from the axis up
    const std::size_t space = top.rfind(' ');
    EXPECT_GE(LabelValue(top.substr(0, space)), largest) << series << ": " << top;
    const double top_y = std::stod(top.substr(space + 1)) - 5;  // the label stands on its tick
    for (const std::string& line_top : Facts(facts, "line-top")) {
      EXPECT_GE(std::stod(line_top), top_y - 0.05) << series;
    }
  }
}

// A damaged settings file (scenario 1's CareCostGrowth as 26932.37) gives
// costs beyond any scale: the chart leaves them out, says so in the chart and
// on standard error, and every number in it is one.
TEST_F(ValmProjectTest, ValuesNoScaleHoldsAreLeftOutAndNamed) {
  std::string settings = valm_test::ReadFile(kDistributed);
  settings.replace(1640, 6, "\x8f\x62\x3b\xbe\x68\x52");
  dir_.Write("DAMAGED.DTA", settings);
  for (const char* scale : {"linear", "log", "auto"}) {
    for (const char* file : {"damaged.svg", "damaged.png"}) {
      const std::string path = (dir_.path() / file).string();
      const Outcome out =
          Execute(kTool + " --settings " + (dir_.path() / "DAMAGED.DTA").string() +
                      " --scenario 1 --series AnnualCareCost --scale " + scale + " --plot " + path,
                  dir_);
      EXPECT_EQ(out.code, 0) << scale << ": " << out.err;
      EXPECT_NE(
          out.err.find("valm-project: warning: not drawn: Cost of care in the year, 48 values"),
          std::string::npos)
          << out.err;
      const auto facts = Inspect(path, dir_);
      if (std::string(file).ends_with(".svg")) {
        EXPECT_EQ(dir_.Read(file).find("nan"), std::string::npos) << scale;
        EXPECT_EQ(dir_.Read(file).find("inf"), std::string::npos) << scale;
        EXPECT_TRUE(
            Has(Facts(facts, "text"),
                "Not drawn: Cost of care in the year, 48 values (not a number, or too large)"))
            << scale;
        EXPECT_GE(Facts(facts, "value-label").size(), 2u) << scale;
      }
    }
  }
}

TEST_F(ValmProjectTest, ReportedCasesAreMarkedWithNewCasesOnly) {
  const std::string svg = (dir_.path() / "cases.svg").string();
  ASSERT_EQ(Execute(kTool + " --plot " + svg + " --series TotalNewCases", dir_).code, 0);
  auto facts = Inspect(svg, dir_);
  // The standard table has cases in 1969 and 1981 to 1992; one more dot in
  // the legend.
  EXPECT_EQ(Facts(facts, "dots"), std::vector<std::string>{"14"});
  EXPECT_TRUE(Has(Facts(facts, "text"), "Reported new AIDS cases"));

  ASSERT_EQ(Execute(kTool + " --plot " + svg + " --series TotalLivingCases", dir_).code, 0);
  EXPECT_EQ(Facts(Inspect(svg, dir_), "dots"), std::vector<std::string>{"0"});

  // A settings file without reported cases has no marks and no legend row.
  std::ifstream in(kDistributed, std::ios::binary);
  in.read(reinterpret_cast<char*>(settings::SettingsBlock.data()), 4096);
  for (int16_t year = model::kFirstReportedYear; year <= model::kLastReportedYear; ++year) {
    model::StoreReportedCases(year, {0, 0});
  }
  dir_.Write("EMPTY.DTA",
             std::string(settings::SettingsBlock.begin(), settings::SettingsBlock.end()));
  ASSERT_EQ(Execute(kTool + " --settings " + (dir_.path() / "EMPTY.DTA").string() + " --plot " +
                        svg + " --series TotalNewCases",
                    dir_)
                .code,
            0);
  facts = Inspect(svg, dir_);
  EXPECT_EQ(Facts(facts, "dots"), std::vector<std::string>{"0"});
  EXPECT_FALSE(Has(Facts(facts, "text"), "Reported new AIDS cases"));
}

TEST_F(ValmProjectTest, APlotOfRunsHasALinePerRunNamedInTheLegend) {
  const std::string svg = (dir_.path() / "runs.svg").string();
  const Outcome out = Execute(kTool + " --plot " + svg +
                                  " --series TotalNewInfections --run 'no change'"
                                  " --run 'condoms from 1987: --intervention 0,0,1987,0.5,2060'"
                                  " --title 'With & without <condoms>'",
                              dir_);
  ASSERT_EQ(out.code, 0) << out.err;
  const auto facts = Inspect(svg, dir_);
  EXPECT_EQ(Facts(facts, "title"), std::vector<std::string>{"With & without <condoms>"});
  EXPECT_EQ(Facts(facts, "line").size(), 4u);
  EXPECT_TRUE(Has(Facts(facts, "text"), "no change"));
  EXPECT_TRUE(Has(Facts(facts, "text"), "condoms from 1987"));

  // Two series of two runs: the runs told apart by the dash.
  ASSERT_EQ(Execute(kTool + " --plot " + svg +
                        " --series TotalNewInfections,TotalDeaths --scenario 0 --scenario 1",
                    dir_)
                .code,
            0);
  const auto lines = Facts(Inspect(svg, dir_), "line");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_NE(lines[0].find("solid"), std::string::npos);
  EXPECT_NE(lines[1].find("12 8"), std::string::npos);
}

TEST_F(ValmProjectTest, APngChartIsAValidImageOfTheSameChart) {
  const std::string png = (dir_.path() / "out.PNG").string();
  const Outcome out =
      Execute(kTool + " --plot " + png + " --series TotalNewInfections,TotalDeaths", dir_);
  ASSERT_EQ(out.code, 0) << out.err;
  const auto facts = Inspect(png, dir_);
  EXPECT_EQ(Facts(facts, "size"), std::vector<std::string>{"1280x720"});
  EXPECT_EQ(Facts(facts, "title"), std::vector<std::string>{"The projection, 1960 to 2060"});
  EXPECT_EQ(Facts(facts, "description").size(), 1u);
  // Both line colours, in their full strength along the lines.
  int coloured = 0;
  for (const std::string& p : Facts(facts, "pixels")) {
    if (p.rfind("#005ab5 ", 0) == 0 || p.rfind("#dc3220 ", 0) == 0) {
      EXPECT_GT(std::stoi(p.substr(8)), 1000) << p;
      ++coloured;
    }
  }
  EXPECT_EQ(coloured, 2);
}

// The names in dir, sorted.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A chart that cannot be written says why, in one line, and the chart that
// was there stays whole: into a missing directory, onto a full disk (a file
// size limit), and through a kill at any moment of the write.
TEST_F(ValmProjectTest, AChartThatCannotBeWrittenLeavesTheOldOneWhole) {
  for (const char* name : {"out.svg", "out.png"}) {
    const std::string missing = (dir_.path() / "missing" / name).string();
    const Outcome none = Execute(kTool + " --plot " + missing, dir_);
    EXPECT_EQ(none.code, 1) << name;
    EXPECT_EQ(none.err,
              "valm-project: error: cannot write " + missing + ": No such file or directory\n");

    const std::filesystem::path charts = dir_.path() / "charts";
    std::filesystem::create_directories(charts);
    const std::string path = (charts / name).string();
    ASSERT_EQ(Execute(kTool + " --plot " + path, dir_).code, 0);
    const std::string whole = dir_.Read("charts/" + std::string(name));
    dir_.Write("charts/" + std::string(name), "the old chart");
    const Outcome full = Execute("ulimit -f 4; " + kTool + " --plot " + path, dir_);
    EXPECT_EQ(full.code, 1) << name;
    EXPECT_EQ(full.err, "valm-project: error: cannot write " + path + ": File too large\n");
    EXPECT_EQ(dir_.Read("charts/" + std::string(name)), "the old chart");
    EXPECT_EQ(Names(charts), std::vector<std::string>{name}) << "nothing left beside it";

    // Killed at random moments: the old chart or the whole new one. Beside
    // it at most a whole chart under a temporary name, and only after a
    // SIGKILL between naming it and moving it; the next chart clears it.
    std::mt19937 random(20261226);
    for (int kill = 0; kill < 20; ++kill) {
      const int sig = kill % 2 == 0 ? SIGTERM : SIGKILL;
      const int delay = std::uniform_int_distribution<int>(0, 60000)(random);
      const Outcome killed = Execute("exec sh -c '" + kTool + " --plot " + path + " & sleep " +
                                         std::to_string(delay / 1e6) + "; kill -" +
                                         std::to_string(sig) + " $! 2>/dev/null; wait'",
                                     dir_);
      const std::string now = dir_.Read("charts/" + std::string(name));
      EXPECT_TRUE(now == "the old chart" || now == whole) << name << ", kill " << kill;
      for (const std::string& left : Names(charts)) {
        if (left == name) continue;
        EXPECT_EQ(sig, SIGKILL) << name << ", kill " << kill << " left " << left;
        // Appended piece by piece: GCC 12 at -O3 reports a false overlap
        // for a literal + std::string (-Wrestrict, GCC bug 105329).
        std::string temporary = ".";
        temporary += name;
        temporary += ".new-";
        EXPECT_EQ(left.rfind(temporary, 0), 0u) << left;
        EXPECT_EQ(dir_.Read("charts/" + left), whole) << left;
        // Taken away here, so that the next kill is judged on its own.
        std::filesystem::remove(charts / left);
      }
      dir_.Write("charts/" + std::string(name), "the old chart");
    }
    dir_.Write("charts/." + std::string(name) + ".new-zzzzzz", "left by a SIGKILL");
    ASSERT_EQ(Execute(kTool + " --plot " + path, dir_).code, 0);
    EXPECT_EQ(Names(charts), std::vector<std::string>{name}) << "the next chart clears them";
    std::filesystem::remove_all(charts);
  }
}

// A link at the chart's name is replaced by the chart; what it pointed to is
// left as it was.
TEST_F(ValmProjectTest, AChartOverALinkReplacesTheLink) {
  dir_.Write("target.svg", "kept");
  std::filesystem::create_symlink(dir_.path() / "target.svg", dir_.path() / "link.svg");
  ASSERT_EQ(Execute(kTool + " --plot " + (dir_.path() / "link.svg").string(), dir_).code, 0);
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.path() / "link.svg"));
  EXPECT_EQ(Facts(Inspect((dir_.path() / "link.svg").string(), dir_), "size"),
            std::vector<std::string>{"1280x720"});
  EXPECT_EQ(dir_.Read("target.svg"), "kept");
}

// Text that is not UTF-8 (or holds control characters) still makes a
// well-formed SVG: each stray byte is shown as U+FFFD.
TEST_F(ValmProjectTest, ATitleOrRunNameThatIsNotUtf8MakesAWellFormedChart) {
  const std::string svg = (dir_.path() / "bytes.svg").string();
  const Outcome out =
      Execute(kTool + " --plot " + svg + " --title \"$(printf 'caf\\351 \\001ok\\303')\"" +
                  " --run \"$(printf 'r\\377\\376')\" --run \"$(printf '\\355\\240\\200s')\"",
              dir_);
  ASSERT_EQ(out.code, 0) << out.err;
  const auto facts = Inspect(svg, dir_);  // parses as XML
  EXPECT_EQ(Facts(facts, "title"), std::vector<std::string>{"caf\xEF\xBF\xBD ok\xEF\xBF\xBD"});
  EXPECT_TRUE(Has(Facts(facts, "text"), "r\xEF\xBF\xBD\xEF\xBF\xBD"));
  EXPECT_TRUE(Has(Facts(facts, "text"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDs"));
}

// The title stands centred on the chart: its ink's middle within a few
// pixels of x = 640, for short and long titles.
TEST_F(ValmProjectTest, APngChartsTitleIsCentred) {
  for (const char* title :
       {"", " --title 'HIV'", " --title 'New infections with and without a programme'"}) {
    const std::string png = (dir_.path() / "title.png").string();
    ASSERT_EQ(Execute(kTool + " --plot " + png + title, dir_).code, 0) << title;
    const auto ink = Facts(Inspect(png, dir_), "title-ink");
    ASSERT_EQ(ink.size(), 1u) << title;
    const int left = std::stoi(ink[0]);
    const int right = std::stoi(ink[0].substr(ink[0].find(' ') + 1));
    EXPECT_GT(right - left, 20) << title;
    EXPECT_NEAR((left + right) / 2.0, 640, 3) << title << ": " << ink[0];
  }
}

}  // namespace
