// The words the program shows, read from their sources: every citation in the
// pictures, the pages and the read-me points at an entry of both sources
// lists, the two lists agree, the milestone notes say they are projections
// and give what really happened, and retired, stigmatising words stay out,
// in every language with its own words for these.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/editions.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VALM_SOURCE_DIR;

// What the checks look for in one language's sources.
struct Language {
  const char* language;
  fs::path data;                    // data/ or data/LANGUAGE/
  const char* sources;              // the heading of both lists of sources
  const char* projection;           // a milestone note names itself a projection
  const char* without_treatment;    // a projection without treatment
  const char* real;                 // and then gives the real figure
  std::vector<const char*> banned;  // retired or stigmatising words, lower case
};

const Language kLanguages[] = {
    {"en",
     kSource / "data",
     "SOURCES",
     "In this projection",
     "without treatment",
     "Real",
     // Retired words, and wording that labels people or blames them instead
     // of naming what happens: people with HIV pass it on.
     {"full-blown", "infected person", "carrier", " infected people", " infected member",
      " the infected ", "infections caused", "caused per case", "caused by cases", "a case lives",
      "pregnant woman", "victims"}},
    // People-first words, as the Spanish pages of ONUSIDA, OPS and the CDC
    // use them: no "sidoso", "portador", "víctima", no "contagio" for
    // transmission, no "infectado" for a person living with HIV.
    {"es",
     kSource / "data" / "es",
     "FUENTES",
     "En esta proyecci\u00f3n",
     "sin tratamiento",
     "En realidad",
     {"sidos", "portador", "v\u00edctima", "contagi", "infectad", "sida avanzado",
      "enfermo de sida", "enfermos de sida", "promiscu", "grupos de riesgo"}},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == extension) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The glyph rows of a picture source, without their bars: what the screen shows.
std::string PictureText(const fs::path& path) {
  std::string text;
  bool glyphs = false;
  for (const std::string& line : Lines(valm_test::ReadFile(path))) {
    if (line == "glyphs") {
      glyphs = true;
    } else if (line == "colours") {
      glyphs = false;
    } else if (glyphs && line.size() >= 2) {
      text += line.substr(1, line.size() - 2) + "\n";
    }
  }
  return text;
}

// The library's pictures, then the project's own (the chart's): the
// edition's, or the English ones while it has none, as the build takes them.
std::vector<fs::path> PictureSources(const Language& l) {
  std::vector<fs::path> paths;
  const fs::path own = fs::is_directory(l.data / "screens-own") ? l.data / "screens-own"
                                                                : kSource / "data" / "screens-own";
  for (const fs::path& dir : {l.data / "screens", own}) {
    for (const fs::path& path : FilesIn(dir, ".txt")) {
      if (std::isdigit(static_cast<unsigned char>(path.filename().string()[0]))) {
        paths.push_back(path);
      }
    }
  }
  return paths;
}

fs::path PictureSource(const Language& l, int entry) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%03d-", entry);
  for (const fs::path& path : PictureSources(l)) {
    if (path.filename().string().rfind(prefix, 0) == 0) return path;
  }
  return {};
}

std::set<int> Citations(const std::string& text) {
  static const std::regex cited(R"(\[([0-9]+)\])");
  std::set<int> numbers;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cited);
       it != std::sregex_iterator(); ++it) {
    numbers.insert(std::stoi((*it)[1]));
  }
  return numbers;
}

// The read-me's text before its list of sources, and the entries of that list
// ("[12] Author. Title...").
struct ReadMe {
  std::string text;
  std::vector<int> sources;
};

ReadMe SplitReadMe(const Language& l) {
  ReadMe readme;
  bool in_list = false;
  static const std::regex entry(R"(^\[([0-9]+)\] )");
  for (const std::string& line : Lines(valm_test::ReadFile(l.data / "readme" / "valmread.txt"))) {
    if (line == l.sources) in_list = true;
    std::smatch m;
    if (!in_list) {
      readme.text += line + "\n";
    } else if (std::regex_search(line, m, entry)) {
      readme.sources.push_back(std::stoi(m[1]));
    }
  }
  return readme;
}

// The pages' text outside their list of sources, and the entries of that list
// ("12 Hellinger FJ ..."): a heading "SOURCES" (or the language's word)
// followed at once by entries.
struct Pages {
  std::string text;
  std::vector<int> sources;
};

Pages SplitPages(const Language& l) {
  Pages pages;
  static const std::regex entry(R"(^([0-9]{1,2}) +[A-Z])");
  for (const fs::path& path : FilesIn(l.data / "topics", ".txt")) {
    const std::vector<std::string> lines = Lines(valm_test::ReadFile(path));
    bool in_list = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind(l.sources, 0) == 0 && i + 2 < lines.size()) {
        const std::string& next = lines[i + 1].rfind("───", 0) == 0 ? lines[i + 2] : lines[i + 1];
        if (std::regex_search(next, entry)) in_list = true;
      }
      std::smatch m;
      if (in_list && std::regex_search(line, m, entry)) {
        pages.sources.push_back(std::stoi(m[1]));
      } else if (!in_list) {
        pages.text += line + "\n";
      }
    }
  }
  return pages;
}

std::vector<int> OneTo(int n) {
  std::vector<int> all;
  for (int i = 1; i <= n; ++i) all.push_back(i);
  return all;
}

class Texts : public ::testing::TestWithParam<Language> {};

TEST_P(Texts, BothListsNumberTheSameSourcesInOrder) {
  const ReadMe readme = SplitReadMe(GetParam());
  const Pages pages = SplitPages(GetParam());
  ASSERT_FALSE(readme.sources.empty()) << "the read-me has no list of sources";
  ASSERT_FALSE(pages.sources.empty()) << "the pages have no list of sources";
  EXPECT_EQ(readme.sources, OneTo(static_cast<int>(readme.sources.size())));
  EXPECT_EQ(pages.sources, readme.sources);
}

// Each language's lists number the same sources as the English ones.
TEST_P(Texts, ListTheSameSourcesAsTheEnglish) {
  EXPECT_EQ(SplitReadMe(GetParam()).sources, SplitReadMe(kLanguages[0]).sources);
}

TEST_P(Texts, EveryCitationPointsAtAListedSource) {
  const ReadMe readme = SplitReadMe(GetParam());
  const std::set<int> listed(readme.sources.begin(), readme.sources.end());
  struct Text {
    std::string where;
    std::string text;
  };
  std::vector<Text> texts = {{"the read-me", readme.text},
                             {"the pages", SplitPages(GetParam()).text}};
  for (const fs::path& path : PictureSources(GetParam())) {
    texts.push_back({path.filename().string(), PictureText(path)});
  }
  int citations = 0;
  for (const Text& t : texts) {
    for (int number : Citations(t.text)) {
      ++citations;
      EXPECT_TRUE(listed.count(number)) << t.where << " cites [" << number << "], not listed";
    }
  }
  EXPECT_GT(citations, 0);
}

// A source that nothing cites supports nothing: every entry of the lists is
// cited somewhere in the English read-me, pages or pictures (a translation
// lists the same sources, and may still be catching up with the citations).
TEST(Sources, EveryListedSourceIsCited) {
  const Language& english = kLanguages[0];
  const ReadMe readme = SplitReadMe(english);
  std::set<int> cited = Citations(readme.text);
  for (int number : Citations(SplitPages(english).text)) cited.insert(number);
  for (const fs::path& path : PictureSources(english)) {
    for (int number : Citations(PictureText(path))) cited.insert(number);
  }
  for (int number : readme.sources) {
    EXPECT_TRUE(cited.count(number)) << "source [" << number << "] is listed but never cited";
  }
}

// A milestone note names itself a projection without treatment and closes on
// what really happened, with the real figure's year and its source.
TEST_P(Texts, MilestoneNotesSayTheyAreProjectionsAndGiveTheRealFigure) {
  for (int entry : {42, 44, 45, 46, 47, 48, 49, 50, 51}) {
    const fs::path path = PictureSource(GetParam(), entry);
    ASSERT_FALSE(path.empty()) << "entry " << entry;
    std::string text = PictureText(path);
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::size_t projection = text.find(GetParam().projection);
    const std::size_t real = text.find(GetParam().real, projection);
    EXPECT_NE(projection, std::string::npos) << path.filename();
    EXPECT_NE(text.find(GetParam().without_treatment), std::string::npos) << path.filename();
    ASSERT_NE(real, std::string::npos) << path.filename() << ": no real figure";
    EXPECT_LT(projection, real) << path.filename();
    EXPECT_TRUE(std::regex_search(text.substr(real), std::regex(R"((19|20)[0-9]{2})")))
        << path.filename() << ": the real figure has no year";
    EXPECT_FALSE(Citations(text.substr(real)).empty())
        << path.filename() << ": the real figure has no source";
  }
}

// The chart's line under a milestone year says the model projects it.
TEST(MilestoneNotes, TheChartsLinesSayTheyAreTheModels) {
  for (int entry = 107; entry <= 115; ++entry) {
    const fs::path path = PictureSource(kLanguages[0], entry);
    ASSERT_FALSE(path.empty()) << "entry " << entry;
    const std::string text = PictureText(path);
    EXPECT_NE(text.find("\u2666 In the model, "), std::string::npos) << path.filename();
  }
}

// The words of a text as one line of prose, its ASCII letters in lower case:
// line ends, runs of blanks and the box-drawing glyphs of the pictures
// (U+2500 to U+25FF) become one blank, so a phrase is found even where a
// picture or a page wraps it over two lines.
std::string Prose(const std::string& text) {
  std::string prose = " ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    const bool box = u == 0xE2 && i + 2 < text.size() &&
                     static_cast<unsigned char>(text[i + 1]) >= 0x94 &&
                     static_cast<unsigned char>(text[i + 1]) <= 0x97;
    if (box || std::isspace(u) || u == '|') {
      if (box) i += 2;
      if (prose.back() != ' ') prose += ' ';
    } else {
      prose += static_cast<char>(u < 0x80 ? std::tolower(u) : u);
    }
  }
  return prose + " ";
}

TEST_P(Texts, RetiredPhrasesAppearNowhere) {
  const Language& l = GetParam();
  std::vector<fs::path> files = PictureSources(l);
  for (const char* dir : {"topics", "readme", "words"}) {
    for (const fs::path& path : FilesIn(l.data / dir, ".txt")) files.push_back(path);
  }
  if (l.data == kLanguages[0].data) {
    for (const fs::path& path : FilesIn(kSource / "man", ".1")) files.push_back(path);
    files.push_back(kSource / "README.md");
  }
  for (const fs::path& path : files) {
    const std::string text = Prose(path.parent_path().filename().string().starts_with("screens")
                                       ? PictureText(path)
                                       : valm_test::ReadFile(path));
    for (const char* phrase : l.banned) {
      EXPECT_EQ(text.find(phrase), std::string::npos)
          << path.filename() << ": \"" << phrase << "\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Texts, ::testing::ValuesIn(kLanguages), tests::ByLanguage());

}  // namespace
