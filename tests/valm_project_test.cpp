// valm-project against the independent computation of tests/model_reference.py.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/settings.h"
#include "model/model_data.h"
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
  in.read(reinterpret_cast<char*>(console::SettingsBlock.data()), 4096);
  ASSERT_EQ(in.gcount(), 4096);
  model::SetScenarioValue(3, model::kHighRiskRate, 2.5);
  model::StoreIntervention(3, 1, 0, {1970, 0.5, 1975});
  model::SetScenarioValue(0, model::kGeneralRate, 3);  // scenario 0 is reset on loading
  const std::string file = (dir_.path() / "MINE.DTA").string();
  dir_.Write("MINE.DTA", std::string(console::SettingsBlock.begin(), console::SettingsBlock.end()));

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

// A damaged settings file: each stored parameter outside the scenario
// form's range is named on one line of its own; --strict refuses the file.
TEST_F(ValmProjectTest, StoredParametersOutsideTheirRangeAreNamed) {
  std::ifstream in(kDistributed, std::ios::binary);
  in.read(reinterpret_cast<char*>(console::SettingsBlock.data()), 4096);
  ASSERT_EQ(in.gcount(), 4096);
  model::SetScenarioValue(4, model::kHighRiskShare, 1e30);
  model::SetScenarioValue(4, model::kGeneralRate, -5);
  model::SetScenarioValue(4, model::kCaseRate, 0);
  model::SetScenarioValue(4, model::kCareCostBase, 12345.5);
  model::SetScenarioStartYear(4, 1900);
  model::StoreIntervention(4, 2, 3, {1970, 20, 2100});
  const std::string file = (dir_.path() / "DAMAGED.DTA").string();
  dir_.Write("DAMAGED.DTA",
             std::string(console::SettingsBlock.begin(), console::SettingsBlock.end()));
  const std::vector<std::string> named = {"HighRiskShare is 1e+30, outside 0.005 .. 0.4",
                                          "GeneralRate is -5, outside 0.1 .. 5",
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
  for (int scenario = 0; scenario < 10; ++scenario) {
    const Outcome plain = Execute(kTool + " --strict --scenario " + std::to_string(scenario), dir_);
    EXPECT_EQ(plain.code, 0) << scenario << ": " << plain.err;
    EXPECT_EQ(plain.err, "") << scenario;
  }
}

TEST_F(ValmProjectTest, AnUnreadableSettingsFileIsReported) {
  dir_.Write("SHORT.DTA", std::string(3968, '\0'));
  for (const std::string& file :
       {(dir_.path() / "MISSING.DTA").string(), (dir_.path() / "SHORT.DTA").string()}) {
    const Outcome out = Execute(kTool + " --settings " + file, dir_);
    EXPECT_EQ(out.code, 1) << file;
    EXPECT_EQ(out.out, "");
    EXPECT_NE(out.err.find(file), std::string::npos) << out.err;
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
  for (const char* word : {"usage: valm-project", "--settings", "--scenario", "--set",
                           "--intervention", "HighRiskRate", "StartYear", "CSV"}) {
    EXPECT_NE(out.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
