// The topic file and the read-me file: their builders refuse what would not
// fit or not show, the built files hold what the sources say where the
// reader and the printer look for it, and the model figures the pages quote
// are the ones the projection computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/model_data.h"
#include "model/projection.h"
#include "tests/editions.h"
#include "tests/support/temp_dir.h"
#include "tests/test_support.h"
#include "tools/topics/readme_source.h"
#include "tools/topics/topic_source.h"

namespace {

namespace fs = std::filesystem;

// Each edition's pages, and the word of its page counts ("1 of 2").
struct TopicEdition {
  const char* language;
  const tests::Edition& edition;
  const char* of;
};
const TopicEdition kTopicEditions[] = {{"en", tests::Editions()[0], " of "},
                                       {"es", tests::Editions()[1], " de "}};

std::vector<fs::path> TopicSourcePaths(const fs::path& data = tests::Editions()[0].data) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(data / "topics")) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<topics::TopicSource> ParseAllSources(const fs::path& data = tests::Editions()[0].data) {
  std::vector<topics::TopicSource> sources;
  for (const fs::path& path : TopicSourcePaths(data)) {
    std::vector<std::string> errors;
    topics::TopicSource source;
    EXPECT_TRUE(topics::ParseTopicSource(valm_test::ReadFile(path), path.string(), source, errors))
        << path << ":\n"
        << (errors.empty() ? "" : errors.front());
    sources.push_back(source);
  }
  return sources;
}

// The 39 characters of line `line` (1..49) of a record, as code page 437.
std::string RecordLine(const std::string& record, int line) {
  return record.substr(static_cast<std::size_t>(line - 1) * topics::kLineWidth, topics::kLineWidth);
}

// --- the topic source --------------------------------------------------------

// A one-page topic (NONSEX, record 10) with the given columns.
std::string OnePage(const std::string& left, const std::string& right) {
  return "@topic NONSEX\n@page 10\n" + left + "@right\n" + right;
}

std::string Lines(int count, const std::string& text = "x") {
  std::string out;
  for (int k = 0; k < count; ++k) out += text + "\n";
  return out;
}

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) out += text;
  return out;
}

std::string FirstError(const std::string& source) {
  std::vector<std::string> errors;
  topics::TopicSource parsed;
  topics::ParseTopicSource(source, "t.txt", parsed, errors);
  return errors.empty() ? "" : errors.front();
}

TEST(TopicSource, RefusesWhatWouldNotFitOrShowNamingFileAndLine) {
  struct Case {
    const char* what;
    std::string source;
    std::string error;  // "" = accepted
  };
  const std::string w39(39, 'w');
  const Case cases[] = {
      {"full page", OnePage(Lines(25), Lines(24)), ""},
      {"39 characters", OnePage(w39 + "\n", ""), ""},
      {"trailing blanks do not count", OnePage(w39 + "   \n", ""), ""},
      {"box drawing counts one each", OnePage(Repeat("\u2500", 39) + "\n", ""), ""},
      {"trailing empty lines do not count", OnePage(Lines(25) + "\n\n", Lines(24) + "\n"), ""},
      {"40 characters", OnePage("x\n" + w39 + "w\n", ""),
       "t.txt:4: line is 40 characters, at most 39 fit"},
      {"left column too long", OnePage(Lines(26), ""),
       "t.txt:2: left column of page 10 has 26 lines, at most 25 fit"},
      {"right column too long", OnePage("", Lines(25)),
       "t.txt:2: right column of page 10 has 25 lines, at most 24 fit"},
      {"no glyph", OnePage("price 5 \u20AC\n", ""),
       "t.txt:3: character U+20AC has no code page 437 glyph"},
      {"curly apostrophe", OnePage("", "it\u2019s\n"),
       "t.txt:4: character U+2019 has no code page 437 glyph"},
      {"look-alike of a glyph", OnePage("\u03B2eta\n", ""),
       "t.txt:3: character U+03B2 has no code page 437 glyph"},
      {"control character",
       OnePage("a\x01"
               "b\n",
               ""),
       "t.txt:3: character U+0001 has no code page 437 glyph"},
      {"tab", OnePage("a\tb\n", ""), "t.txt:3: a tab; use blanks"},
      {"bad UTF-8", OnePage("\xC3(\n", ""), "t.txt:3: not valid UTF-8"},
      {"wrong record", "@topic NONSEX\n@page 11\nx\n",
       "t.txt:2: page is record 11, but the 1. page of NONSEX is record 10"},
      {"record missing", "@topic NONSEX\n@page\nx\n",
       "t.txt:2: @page needs the record number (10)"},
      {"too few pages", "@topic AVOID\n@page 6\n@page 7\n@page 8\n",
       "t.txt:1: topic AVOID has 3 pages; the reader shows 4 (records 6 to 9)"},
      {"too many pages", "@topic NONSEX\n@page 10\n@page 11\n",
       "t.txt:1: topic NONSEX has 2 pages; the reader shows 1 (records 10 to 10)"},
      {"unknown topic", "@topic SPORTS\n", "t.txt:1: unknown topic \"SPORTS\""},
      {"no topic", "@note nothing\n", "t.txt: no @topic line"},
      {"text before a page", "@topic NONSEX\nstray\n@page 10\n",
       "t.txt:2: text before the first @page"},
      {"unknown directive", OnePage("@bold\n", ""), "t.txt:3: unknown directive @bold"},
      {"figure not on the page", OnePage("deaths 62,670\n@figure TotalDeaths 1990 62,671\n", ""),
       "t.txt:4: figure \"62,671\" is not on page 10"},
      {"figure on the page", OnePage("", "deaths 62,670\n@figure TotalDeaths 1990 62,670\n"), ""},
      {"milestone year not on the page", OnePage("in 1990\n@milestone 2 1991\n", ""),
       "t.txt:4: figure \"1991\" is not on page 10"},
      {"figure without a year", OnePage("@figure TotalDeaths 62,670\n", ""),
       "t.txt:3: @figure needs a page, then SERIES YEAR TEXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstError(c.source), c.error) << c.what;
  }
}

TEST(TopicSource, ReportsEveryProblemNotJustTheFirst) {
  std::vector<std::string> errors;
  topics::TopicSource parsed;
  const std::string long_line(45, 'x');
  EXPECT_FALSE(topics::ParseTopicSource(OnePage(long_line + "\n\u20AC\n", long_line + "\n"),
                                        "t.txt", parsed, errors));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].rfind("t.txt:3:", 0), 0u);
  EXPECT_EQ(errors[1].rfind("t.txt:4:", 0), 0u);
  EXPECT_EQ(errors[2].rfind("t.txt:6:", 0), 0u);
}

TEST(TopicSource, PageIsEncodedIntoItsRecordLineByLine) {
  std::vector<std::string> errors;
  topics::TopicSource parsed;
  ASSERT_TRUE(
      topics::ParseTopicSource(OnePage("caf\u00E9\n\n  third\n" + Lines(21, "l") + "last left\n",
                                       "right one\n" + Lines(22, "r") + "end"),
                               "t.txt", parsed, errors));
  ASSERT_EQ(parsed.pages.size(), 1u);
  const std::string record = topics::EncodePage(parsed.pages[0]);
  ASSERT_EQ(record.size(), 1911u);
  EXPECT_EQ(RecordLine(record, 1), "caf\x82" + std::string(35, ' '));
  EXPECT_EQ(RecordLine(record, 2), std::string(39, ' '));
  EXPECT_EQ(RecordLine(record, 3), "  third" + std::string(32, ' '));
  EXPECT_EQ(RecordLine(record, 25), "last left" + std::string(30, ' '));
  EXPECT_EQ(RecordLine(record, 26), "right one" + std::string(30, ' '));
  EXPECT_EQ(RecordLine(record, 49), "end" + std::string(36, ' '));
}

TEST(TopicFileBuild, NeedsEveryTopicOnce) {
  std::vector<topics::TopicSource> sources = ParseAllSources();
  ASSERT_EQ(sources.size(), 10u);
  std::string bytes;
  std::vector<std::string> errors;

  std::vector<topics::TopicSource> missing(sources.begin() + 1, sources.end());
  EXPECT_FALSE(topics::BuildTopicFile(missing, bytes, errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "topic ABOUTVAL has no source");

  errors.clear();
  std::vector<topics::TopicSource> twice = sources;
  twice.push_back(sources[3]);
  EXPECT_FALSE(topics::BuildTopicFile(twice, bytes, errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "topic AVOID is given twice");
}

// --- the built topic file ----------------------------------------------------

// The reader's topics: key, first and last record.
struct ReaderTopic {
  const char* key;
  int first;
  int last;
};
constexpr ReaderTopic kReaderTopics[] = {
    {"ABOUTVAL", 0, 0}, {"CDCSUM", 1, 2},     {"ACCURACY", 3, 5},   {"AVOID", 6, 9},
    {"NONSEX", 10, 10}, {"GSAFESEX", 11, 14}, {"TSAFESEX", 15, 16}, {"MATH", 17, 29},
    {"POLIT", 30, 36},  {"PUBLIC", 37, 43},
};

class BuiltTopicFile : public ::testing::TestWithParam<TopicEdition> {};

TEST_P(BuiltTopicFile, Holds44PagesOfTheSourcesInTheReadersRanges) {
  const std::string file = valm_test::ReadFile(GetParam().edition.run / "VALMOR.SCR");
  ASSERT_EQ(file.size(), 44u * 1911u);

  const std::vector<topics::TopicSource> sources = ParseAllSources(GetParam().edition.data);
  ASSERT_EQ(sources.size(), 10u);
  for (const ReaderTopic& topic : kReaderTopics) {
    const topics::TopicSource* source = nullptr;
    for (const auto& s : sources) {
      if (topics::kTopicRanges[static_cast<std::size_t>(s.topic)].key == topic.key) source = &s;
    }
    ASSERT_NE(source, nullptr) << topic.key;
    ASSERT_EQ(static_cast<int>(source->pages.size()), topic.last - topic.first + 1) << topic.key;
    for (int r = topic.first; r <= topic.last; ++r) {
      const topics::Page& page = source->pages[static_cast<std::size_t>(r - topic.first)];
      EXPECT_EQ(page.record, r) << topic.key;
      EXPECT_EQ(file.substr(static_cast<std::size_t>(r) * 1911, 1911), topics::EncodePage(page))
          << topic.key << " record " << r << " differs from its source " << page.where;
    }
  }
}

// Each page's heading line counts the pages of its topic, so a page in the
// wrong place or a topic of the wrong length shows in the file itself.
TEST_P(BuiltTopicFile, EveryPageHeadingCountsItsPlaceInItsTopic) {
  const std::string file = valm_test::ReadFile(GetParam().edition.run / "VALMOR.SCR");
  ASSERT_EQ(file.size(), 44u * 1911u);
  for (const ReaderTopic& topic : kReaderTopics) {
    const int count = topic.last - topic.first + 1;
    for (int r = topic.first; r <= topic.last; ++r) {
      const std::string record = file.substr(static_cast<std::size_t>(r) * 1911, 1911);
      const std::string heading = RecordLine(record, 1);
      EXPECT_NE(heading.find_first_not_of(' '), std::string::npos) << "record " << r;
      EXPECT_EQ(RecordLine(record, 2), std::string(39, '\xC4')) << "record " << r;
      if (count > 1) {
        const std::string tag =
            std::to_string(r - topic.first + 1) + GetParam().of + std::to_string(count);
        EXPECT_EQ(heading.substr(39 - tag.size()), tag) << topic.key << " record " << r;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, BuiltTopicFile, ::testing::ValuesIn(kTopicEditions),
                         tests::ByLanguage());

// --- figures the pages quote -------------------------------------------------

class QuotedFigures : public valm_test::ProgramTest,
                      public ::testing::WithParamInterface<TopicEdition> {};

// The value a quoted text stands for, with the precision it is quoted to:
// "13,848", "0.86", "93 million", and "1,377,295M" as the result screen
// shows amounts above a billion.
struct Quoted {
  double value = 0;
  double scale = 1;  // the figure is compared as value / scale
  int decimals = 0;
};

bool ParseQuoted(std::string text, Quoted& out) {
  out = Quoted{};
  bool millions = false;
  for (const std::string million : {" million", " millones", " mill\u00f3n"}) {
    if (!millions && text.size() > million.size() &&
        text.compare(text.size() - million.size(), million.size(), million) == 0) {
      text.resize(text.size() - million.size());
      out.scale = 1e6;
      millions = true;
    }
  }
  if (millions) {
  } else if (!text.empty() && text.back() == 'M') {
    text.pop_back();
    out.scale = 1e6;
  }
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  const std::size_t point = digits.find('.');
  out.decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
  char* end = nullptr;
  out.value = std::strtod(digits.c_str(), &end);
  return !digits.empty() && end != nullptr && *end == '\0';
}

TEST_P(QuotedFigures, AreTheFiguresOfTheStandardProjection) {
  model::CurrentScenario = 0;
  model::SetScenarioDefaults(0, 0);
  model::RunProjection();
  ASSERT_EQ(model::Year[0], 1960);

  int checked = 0;
  for (const topics::TopicSource& source : ParseAllSources(GetParam().edition.data)) {
    for (const topics::Page& page : source.pages) {
      for (const topics::Figure& f : page.figures) {
        SCOPED_TRACE(f.where + ": " + f.series + " " + std::to_string(f.year) + " " + f.text);
        ASSERT_GE(f.year, 1960);
        ASSERT_LE(f.year, 2060);
        const auto index = static_cast<std::size_t>(f.year - 1960);
        ++checked;
        if (f.series == "YearEvent") {
          EXPECT_EQ(std::to_string(model::YearEvent[index]), f.text);
          continue;
        }
        const model::Series* series = nullptr;
        for (const auto& info : model::RealSeries) {
          if (f.series == info.name) series = info.values;
        }
        ASSERT_NE(series, nullptr) << "no series " << f.series;
        Quoted quoted;
        ASSERT_TRUE(ParseQuoted(f.text, quoted)) << "not a number";
        const double factor = std::pow(10.0, quoted.decimals);
        EXPECT_EQ(std::llround((*series)[index] / quoted.scale * factor),
                  std::llround(quoted.value * factor))
            << "the projection gives " << (*series)[index];
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// Milestone years the pages do not quote must carry no event either, so the
// milestone list on the page is the whole list.
TEST_P(QuotedFigures, MilestoneListIsComplete) {
  model::CurrentScenario = 0;
  model::SetScenarioDefaults(0, 0);
  model::RunProjection();
  std::vector<int> quoted;
  for (const topics::TopicSource& source : ParseAllSources(GetParam().edition.data)) {
    for (const topics::Page& page : source.pages) {
      for (const topics::Figure& f : page.figures) {
        if (f.series == "YearEvent") quoted.push_back(f.year);
      }
    }
  }
  for (int i = 0; i <= 100; ++i) {
    const bool listed = std::find(quoted.begin(), quoted.end(), 1960 + i) != quoted.end();
    if (!listed) {
      EXPECT_EQ(model::YearEvent[static_cast<std::size_t>(i)], 0) << 1960 + i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, QuotedFigures, ::testing::ValuesIn(kTopicEditions),
                         tests::ByLanguage());

// --- the read-me file --------------------------------------------------------

std::string FirstReadMeError(const std::string& text) {
  std::vector<std::string> errors;
  std::string bytes;
  topics::BuildReadMe(text, "r.txt", bytes, errors);
  return errors.empty() ? "" : errors.front();
}

TEST(ReadMeSource, RefusesLinesThatWouldPrintBadly) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"71 characters", std::string(71, 'a') + "\n", ""},
      {"trailing blanks do not count", std::string(71, 'a') + "    \n", ""},
      {"72 characters", "ok\n" + std::string(72, 'a') + "\n",
       "r.txt:2: line is 72 characters, at most 71 print with their line feed"},
      {"code page 437", "caf\u00e9 \u00bfqu\u00e9? \u00f1\n", ""},
      {"71 characters of code page 437",
       std::string(35, 'a') +
           [] {
             std::string n;
             for (int i = 0; i < 36; ++i) n += "\u00f1";
             return n;
           }() +
           "\n",
       ""},
      {"a capital that code page 437 lacks", "\u00c1frica\n",
       "r.txt:1: U+00C1 is not a printable code-page-437 character"},
      {"not UTF-8", "caf\xE9\n", "r.txt:1: not UTF-8"},
      {"tab", "a\tb\n",
       "r.txt:1: U+0009 is not a printable code-page-437 character (a tab; use blanks)"},
      {"form feed", "\f\n", "r.txt:1: U+000C is not a printable code-page-437 character"},
      {"delete", "a\x7F\n", "r.txt:1: U+007F is not a printable code-page-437 character"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstReadMeError(c.text), c.error) << c.what;
}

TEST(ReadMeSource, WritesLfLineEndsWithoutCarriageReturns) {
  std::vector<std::string> errors;
  std::string bytes;
  ASSERT_TRUE(topics::BuildReadMe("one\r\ntwo  \r\n\r\nlast", "r.txt", bytes, errors));
  EXPECT_EQ(bytes, "one\ntwo\n\nlast\n");
}

class BuiltReadMe : public ::testing::TestWithParam<tests::Edition> {};

TEST_P(BuiltReadMe, IsTheSourceInPrintableLines) {
  const std::string file = valm_test::ReadFile(GetParam().run / "VALMREAD.ME");
  std::vector<std::string> errors;
  std::string expected;
  ASSERT_TRUE(topics::BuildReadMe(valm_test::ReadFile(GetParam().data / "readme" / "valmread.txt"),
                                  "valmread.txt", expected, errors));
  EXPECT_EQ(file, expected);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.back(), '\n');
  std::istringstream lines(file);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    EXPECT_LE(line.size(), 71u) << "line " << number;
    for (char c : line) {
      EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) << "line " << number;
    }
  }
  EXPECT_GT(number, 20);
}

INSTANTIATE_TEST_SUITE_P(Languages, BuiltReadMe, ::testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

}  // namespace
