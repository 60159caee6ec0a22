// The entry names of console/screen_entries.h against the picture sources
// under data/screens/ and data/screens-own/: NNN-some-role.txt must be named
// kSomeRole = NNN.
#include "console/screen_entries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "console/screen_library.h"
#include "tests/editions.h"
#include "tests/support/temp_dir.h"

namespace {

// "001-scenario-screen.txt" -> "kScenarioScreen"; empty for any other file.
std::string NameOfSource(const std::string& file) {
  static const std::regex source(R"(\d{3}-([a-z0-9]+(-[a-z0-9]+)*)\.txt)");
  std::smatch m;
  if (!std::regex_match(file, m, source)) return {};
  std::string name = "k";
  bool upper = true;
  for (char c : m[1].str()) {
    if (c == '-') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

// Entry number -> name, from the sources under the directories.
std::map<int, std::string> SourceNames(std::initializer_list<std::filesystem::path> dirs) {
  std::map<int, std::string> names;
  for (const auto& dir : dirs)
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
      const std::string file = f.path().filename().string();
      if (file.size() < 4 || !std::isdigit(static_cast<unsigned char>(file[0]))) continue;
      const int entry = std::stoi(file.substr(0, 3));
      EXPECT_EQ(names.count(entry), 0u) << "two sources for entry " << entry << ": " << file;
      names[entry] = NameOfSource(file);
      EXPECT_FALSE(names[entry].empty()) << file << " is not named NNN-role.txt";
    }
  return names;
}

// Entry number -> name, from the header's "inline constexpr int16_t kName = N;".
std::map<int, std::string> HeaderNames(const std::filesystem::path& header) {
  static const std::regex line(R"(inline constexpr int16_t (k\w+) = (\d+);)");
  std::map<int, std::string> names;
  std::ifstream in(header);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    const int entry = std::stoi(m[2].str());
    EXPECT_EQ(names.count(entry), 0u) << "two names for entry " << entry;
    names[entry] = m[1].str();
  }
  return names;
}

// Every entry whose name in the header is not the name of its source, as
// "entry 74: the source names kHelpCaseRate, the header kHelpRate".
std::vector<std::string> Mismatches(const std::map<int, std::string>& header,
                                    const std::map<int, std::string>& sources) {
  std::vector<std::string> found;
  auto name = [](const std::map<int, std::string>& names, int entry) {
    const auto it = names.find(entry);
    return it == names.end() ? std::string("nothing") : it->second;
  };
  std::map<int, bool> entries;
  for (const auto& [entry, ignored] : header) entries[entry] = true;
  for (const auto& [entry, ignored] : sources) entries[entry] = true;
  for (const auto& [entry, ignored] : entries) {
    if (name(header, entry) != name(sources, entry)) {
      found.push_back("entry " + std::to_string(entry) + ": the source names " +
                      name(sources, entry) + ", the header " + name(header, entry));
    }
  }
  return found;
}

const std::filesystem::path kSourceDir = VALM_SOURCE_DIR;

// A translation's sources are named as the English ones, entry by entry:
// the library's 97 entries, and the project's own from 97 on.
class EditionEntries : public ::testing::TestWithParam<tests::Edition> {};

TEST_P(EditionEntries, EveryPictureSourceHasItsNameAndNoOtherName) {
  const auto library = SourceNames({GetParam().data / "screens"});
  ASSERT_EQ(library.size(), static_cast<std::size_t>(console::kScreenCount));
  EXPECT_EQ(library.rbegin()->first, console::kScreenCount - 1);
  const auto own = SourceNames({tests::OwnPictureSources(GetParam())});
  ASSERT_EQ(own.size(), static_cast<std::size_t>(console::kOwnPictureCount));
  EXPECT_EQ(own.begin()->first, console::kFirstOwnPicture);
  EXPECT_EQ(own.rbegin()->first, console::kFirstOwnPicture + console::kOwnPictureCount - 1);
  const auto sources =
      SourceNames({GetParam().data / "screens", tests::OwnPictureSources(GetParam())});
  const auto header = HeaderNames(kSourceDir / "console/screen_entries.h");
  EXPECT_THAT(Mismatches(header, sources), testing::IsEmpty())
      << "name the entry in console/screen_entries.h after its source";
}

INSTANTIATE_TEST_SUITE_P(Languages, EditionEntries, ::testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

TEST(ScreenEntries, SourceFileNamesBecomeEntryNames) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"001-scenario-screen.txt", "kScenarioScreen"},
      {"015-help-high-risk-rate.txt", "kHelpHighRiskRate"},
      {"049-note-cost-1e12.txt", "kNoteCost1e12"},
      {"README.md", ""},
      {"001-Scenario.txt", ""},
      {"01-short.txt", ""},
      {"001-double--dash.txt", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NameOfSource(c.file), c.name) << c.file;
}

// A copy of the sources with one renamed, or one added, no longer matches.
TEST(ScreenEntries, ARenamedOrAddedSourceIsCaught) {
  const auto header = HeaderNames(kSourceDir / "console/screen_entries.h");
  const struct {
    const char* removed;
    const char* added;
    const char* reported;
  } cases[] = {
      {"032-case-data-screen.txt", "032-case-data-entry.txt",
       "entry 32: the source names kCaseDataEntry, the header kCaseDataScreen"},
      {"", "119-new-picture.txt", "entry 119: the source names kNewPicture, the header nothing"},
      {"097-chart-frame.txt", "097-chart-window.txt",
       "entry 97: the source names kChartWindow, the header kChartFrame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added);
    valm_test::TempDir dir;
    for (const char* sources : {"data/screens", "data/screens-own"})
      for (const auto& f : std::filesystem::directory_iterator(kSourceDir / sources))
        if (f.path().extension() == ".txt")
          std::filesystem::copy_file(f.path(), dir.path() / f.path().filename());
    if (*c.removed != '\0') std::filesystem::remove(dir.path() / c.removed);
    dir.Write(c.added, "");
    EXPECT_THAT(Mismatches(header, SourceNames({dir.path()})), testing::ElementsAre(c.reported));
  }
}

}  // namespace
