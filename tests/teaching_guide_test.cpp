// The teacher's guide against the program: every figure the guide quotes is
// one the program shows with its standard settings. The guide names where
// each one comes from in a comment beside it:
//
//   <!-- figure SERIES YEAR TEXT [with OPTIONS] -->   the projection (as
//        valm-project runs it, OPTIONS being valm-project's --set and
//        --intervention for the run the lesson makes)
//   <!-- shown NNN TEXT -->                           picture NNN shows TEXT
//   <!-- calculator YEAR N1 ... N10 : R1 R2 ... LAST final FINAL -->
//        the doubling calculator, given YEAR and the ten numbers, shows the
//        first results R1 R2 ..., LAST on its tenth line and FINAL below
//
// and a figure of the text that no comment accounts for is an error. The
// page the site makes from the guide is checked too. Each edition has a guide
// of its own (guide.md, guide.LANGUAGE.md), held to its own pictures: the
// figures are the same in every language.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/input.h"
#include "numbers/grouping.h"
#include "screens/growth_calculator.h"
#include "tests/editions.h"
#include "tests/placed_library.h"
#include "tests/support/temp_dir.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VALM_SOURCE_DIR;
const std::string kTool = std::string(VALM_RUN_DIR) + "/../valm-project";

// An edition's guide and the page the site makes of it.
fs::path Guide(const tests::Edition& edition) {
  const std::string own =
      edition.language == std::string("en") ? "" : std::string(".") + edition.language;
  return kSource / "docs" / "teaching" / ("guide" + own + ".md");
}
std::string PageName(const tests::Edition& edition) {
  const std::string own =
      edition.language == std::string("en") ? "" : std::string(".") + edition.language;
  return "teachers" + own + ".html";
}

struct Note {
  std::string kind;   // figure, shown, calculator
  std::string words;  // the rest of the comment
};

std::vector<Note> Notes(const std::string& guide) {
  static const std::regex note(R"(<!--\s*(figure|shown|calculator)\s+([\s\S]*?)\s*-->)");
  std::vector<Note> notes;
  for (auto it = std::sregex_iterator(guide.begin(), guide.end(), note);
       it != std::sregex_iterator(); ++it) {
    notes.push_back({(*it)[1], (*it)[2]});
  }
  return notes;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The figures of the guide's own text: numbers with thousands separators, a
// decimal point or a percent sign (years, keys and counts of lessons are not
// figures of the program).
std::vector<std::string> TextFigures(const std::string& guide) {
  const std::string text = std::regex_replace(guide, std::regex(R"(<!--[\s\S]*?-->)"), " ");
  static const std::regex figure(R"(\b\d{1,3}(?:,\d{3})+\b|\b\d+\.\d+\b|\b\d+%)");
  std::vector<std::string> figures;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), figure);
       it != std::sregex_iterator(); ++it) {
    figures.push_back(it->str());
  }
  return figures;
}

std::string PictureText(const tests::Edition& edition, int entry) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%03d-", entry);
  for (const auto& file : fs::directory_iterator(edition.data / "screens")) {
    if (file.path().filename().string().rfind(prefix, 0) != 0) continue;
    std::istringstream in(valm_test::ReadFile(file.path()));
    std::string text;
    bool glyphs = false;
    for (std::string line; std::getline(in, line);) {
      if (line == "glyphs") {
        glyphs = true;
      } else if (line == "colours") {
        glyphs = false;
      } else if (glyphs) {
        text += line + "\n";
      }
    }
    return text;
  }
  return {};
}

// One value of one series of a valm-project run, as CSV text.
std::string Projected(const std::string& series, const std::string& year,
                      const std::string& options) {
  const std::string command = kTool + " " + options + " --series " + series;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    out.append(buffer.data(), n);
  }
  pclose(pipe);
  std::istringstream rows(out);
  for (std::string row; std::getline(rows, row);) {
    if (row.rfind(year + ",", 0) == 0) return row.substr(year.size() + 1);
  }
  return {};
}

std::string Grouped(long long value) { return numbers::GroupThousands(std::to_string(value)); }

class TeachingGuide : public testing::TestWithParam<tests::Edition> {};

TEST_P(TeachingGuide, EveryFigureOfItsTextIsAccountedFor) {
  const std::string guide = valm_test::ReadFile(Guide(GetParam()));
  std::set<std::string> accounted;
  for (const Note& note : Notes(guide)) {
    for (const std::string& w : Words(note.words)) accounted.insert(w);
  }
  const std::vector<std::string> figures = TextFigures(guide);
  EXPECT_GT(figures.size(), 10u);
  for (const std::string& f : figures) {
    EXPECT_TRUE(accounted.count(f))
        << f << " is in the guide, with no comment saying where it shows";
  }
}

TEST_P(TeachingGuide, ProjectedFiguresAreThoseOfTheRunTheLessonMakes) {
  int checked = 0;
  for (const Note& note : Notes(valm_test::ReadFile(Guide(GetParam())))) {
    if (note.kind != "figure") continue;
    const std::vector<std::string> w = Words(note.words);
    ASSERT_GE(w.size(), 3u) << note.words;
    std::string options;
    for (std::size_t i = 4; i < w.size(); ++i) options += " " + w[i];
    ASSERT_TRUE(w.size() == 3 || w[3] == "with") << note.words;
    const std::string value = Projected(w[0], w[1], options);
    ASSERT_FALSE(value.empty()) << "no " << w[0] << " for " << w[1] << " in: " << note.words;
    EXPECT_EQ(Grouped(std::llround(std::stod(value))), w[2]) << note.words;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_P(TeachingGuide, ShownFiguresStandInTheirPictures) {
  int checked = 0;
  for (const Note& note : Notes(valm_test::ReadFile(Guide(GetParam())))) {
    if (note.kind != "shown") continue;
    const std::vector<std::string> w = Words(note.words);
    ASSERT_EQ(w.size(), 2u) << note.words;
    const std::string text = PictureText(GetParam(), std::stoi(w[0]));
    ASSERT_FALSE(text.empty()) << "no picture " << w[0];
    EXPECT_NE(text.find(w[1]), std::string::npos)
        << "picture " << w[0] << " does not show " << w[1];
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

class TeachingGuideCalculator : public valm_test::ProgramTest,
                                public testing::WithParamInterface<tests::Edition> {
 protected:
  TeachingGuideCalculator() { valm_test::InstallPlacedLibrary(); }
};

TEST_P(TeachingGuideCalculator, ResultsAreWhatTheCalculatorShows) {
  int checked = 0;
  for (const Note& note : Notes(valm_test::ReadFile(Guide(GetParam())))) {
    if (note.kind != "calculator") continue;
    SCOPED_TRACE(note.words);
    const std::vector<std::string> w = Words(note.words);
    ASSERT_GE(w.size(), 15u);
    ASSERT_EQ(w[11], ":");
    ASSERT_EQ(w[w.size() - 2], "final");
    io_->Type(w[0]).Code(console::kEnter);
    for (std::size_t i = 1; i <= 10; ++i) io_->Type(w[i]).Code(console::kEnter);
    RunUntilInputEnds(screens::GrowthCalculator);
    // The first results in order, then "..." and the tenth.
    std::size_t k = 12;
    for (int line = 1; k < w.size() - 3 && w[k] != "..."; ++line, ++k) {
      EXPECT_EQ(Trim(io_->Text(24, 8 + line, 14)), w[k]) << "line " << line;
    }
    EXPECT_EQ(Trim(io_->Text(24, 18, 14)), w[w.size() - 3]);
    EXPECT_EQ(Trim(io_->Text(15, 24, 14)), w.back());
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// The site's page: made from the guide by the tool the site's build runs
// (as tools/build-web.sh runs it), every heading of the guide on it, no
// script, in the guide's language, a way back to the program in that
// language (the browser tests follow the program page's link to it).
TEST_P(TeachingGuide, TheSitesPageCarriesEveryLessonWithoutScript) {
  const tests::Edition& edition = GetParam();
  const bool english = edition.language == std::string("en");
  const fs::path guide_file = Guide(edition);
  valm_test::TempDir dir;
  const fs::path page = dir.path() / PageName(edition);
  const std::string command = "python3 '" +
                              (kSource / "tools" / "teaching" / "guide_page.py").string() + "' '" +
                              guide_file.string() + "' '" + page.string() + "'" +
                              (english ? std::string() : std::string(" ") + edition.language);
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string html = valm_test::ReadFile(page);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<!--"), std::string::npos) << "the figures' comments belong to the source";
  EXPECT_NE(html.find(std::string("<html lang=") + edition.language + ">"), std::string::npos);
  const std::string back =
      english ? "index.html" : std::string("index.html?lang=") + edition.language;
  EXPECT_NE(html.find("href=\"" + back + "\""), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  std::istringstream guide(valm_test::ReadFile(guide_file));
  int headings = 0;
  for (std::string line; std::getline(guide, line);) {
    if (line.rfind("## ", 0) != 0) continue;
    ++headings;
    std::string escaped;
    for (char c : line.substr(3)) escaped += c == '&' ? "&amp;" : std::string(1, c);
    EXPECT_NE(html.find(">" + escaped + "</h2>"), std::string::npos) << line;
  }
  EXPECT_EQ(headings, 6);
  const fs::path site = kSource / "platform" / "web" / "site";
  EXPECT_NE(valm_test::ReadFile(site / "index.html").find("href=\"teachers.html\""),
            std::string::npos);
}

// Beside the one-file edition the guide leads back to that file, by its
// name as an address.
TEST_P(TeachingGuide, TheGuideBesideTheOneFileEditionLeadsBackToIt) {
  const tests::Edition& edition = GetParam();
  valm_test::TempDir dir;
  const fs::path page = dir.path() / PageName(edition);
  const std::string command = "python3 '" +
                              (kSource / "tools" / "teaching" / "guide_page.py").string() + "' '" +
                              Guide(edition).string() + "' '" + page.string() + "' " +
                              edition.language + " 'VALM for class 3#.html'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string query =
      edition.language == std::string("en") ? "" : std::string("?lang=") + edition.language;
  EXPECT_NE(valm_test::ReadFile(page).find("href=\"VALM%20for%20class%203%23.html" + query + "\""),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Editions, TeachingGuide, testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());
INSTANTIATE_TEST_SUITE_P(Editions, TeachingGuideCalculator, testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

}  // namespace
