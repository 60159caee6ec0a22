#include "console/number_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "numbers/grouping.h"
#include "platform/platform.h"
#include "tests/placed_library.h"
#include "tests/test_support.h"

namespace {

using console::EditField;
using console::ReadDecimalNumber;
using console::ReadWholeNumber;
using console::WriteAt;
using console::WriteNumber;

class NumberFieldsTest : public valm_test::ProgramTest {};

struct NumberCase {
  double value;
  int16_t width;
  const char* shown;
};

TEST_F(NumberFieldsTest, WriteNumberGroupsRoundsAndCutsToTheField) {
  const NumberCase cases[] = {
      {0, 11, "          0"},
      {1234.6, 11, "      1,235"},
      {1500600000, 11, "     1,501M"},
      {1000000000, 11, "000,000,000"},  // not above the threshold: grouped, then cut
      {999999999, 11, "999,999,999"},
      {2500000000, 11, "     2,500M"},
      {123456, 5, "3,456"},
      {0.4, 11, "          0"},
      {0.6, 11, "          1"},
      {999.5, 11, "      1,000"},
      {1234567, 11, "  1,234,567"},
      {-1234, 11, "     -1,234"},
      {-1234567, 11, " -1,234,567"},
      {-0.4, 11, "          0"},  // no "-0"
      {-1234567890123, 18, "-1,234,567,890,123"},
      {-12345678901234, 18, "12,345,678,901,234"},   // 14 digits: the sign is lost
      {-123456789012345, 18, "23,456,789,012,345"},  // a 15th digit is lost too
      {12345678901234e6, 18, "2,345,678,901,234M"},  // the suffix takes a 14th digit
      {1377000000000, 18, "        1,377,000M"},
      {1234567890123e6, 18, "1,234,567,890,123M"},  // 13 digits with the suffix
      {42, 0, ""},
  };
  for (const NumberCase& c : cases) {
    WriteAt(std::string(20, '.'), 1, 5);
    WriteNumber(c.value, 1, 5, c.width);
    const std::string expected = std::string(c.shown) + std::string(20 - c.width, '.');
    EXPECT_EQ(io_->Text(1, 5, 20), expected) << "value " << c.value << " width " << c.width;
  }
}

TEST_F(NumberFieldsTest, WriteNumberNeverWritesMoreThanEighteenCells) {
  WriteAt(std::string(22, '.'), 1, 3);
  WriteNumber(7, 1, 3, 22);
  EXPECT_EQ(io_->Text(1, 3, 22), "                 7....");
  // Twenty-one digits grouped are longer than eighteen cells.
  WriteNumber(123456789012345678901.0e6, 1, 3, 22);
  EXPECT_EQ(io_->Text(19, 3, 4), "....") << io_->Text(1, 3, 22);
}

TEST(GroupThousands, PutsACommaBetweenGroupsOfThreeAfterTheSign) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"0", "0"},
      {"999", "999"},
      {"1000", "1,000"},
      {"-100", "-100"},
      {"-1000", "-1,000"},
      {"123456789", "123,456,789"},
      {"1234567890123456789012", "1,234,567,890,123,456,789,012"},
  };
  for (const auto& [digits, grouped] : cases)
    EXPECT_EQ(numbers::GroupThousands(digits), grouped) << digits;
}

TEST_F(NumberFieldsTest, WriteNumberWritesInTheColourOfTheFirstCell) {
  console::PaintAttr(0x1E, 1, 4, 10);
  console::PaintAttr(0x4F, 10, 4, 11);
  WriteNumber(1234, 10, 4, 11);
  for (int16_t column = 10; column <= 20; ++column) EXPECT_EQ(io_->Attr(column, 4), 0x1E);
}

TEST_F(NumberFieldsTest, WriteNumberWritesValuesWithoutADecimalForm) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {std::nan(""), 11, "        NaN"},
      {inf, 11, "        Inf"},
      {-inf, 11, "       -Inf"},
  };
  for (const NumberCase& c : cases) {
    WriteNumber(c.value, 1, 6, c.width);
    EXPECT_EQ(io_->Text(1, 6, c.width), c.shown);
  }
  // The largest doubles are formatted whole, then lose their leading digits.
  for (double huge :
       {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1e300, 9.99e17}) {
    WriteAt(std::string(12, '.'), 1, 7);
    WriteNumber(huge, 1, 7, 11);
    const std::string shown = io_->Text(1, 7, 12);
    EXPECT_EQ(shown[11], '.') << huge;
    EXPECT_EQ(shown.find(' '), std::string::npos) << shown;
    if (huge > 0) {
      EXPECT_EQ(shown[10], 'M') << shown;
    }
  }
}

struct ReaderCase {
  const char* typed;
  double value;
  const char* text_after;
};

TEST(NumberReaders, ReadWholeNumberTakesTheDigitsBeforeThePoint) {
  const ReaderCase cases[] = {
      {"150,000", 150000, "150000"},
      {"7.9", 7, "7"},
      {"12,345.9", 12345, "12345"},
      {"1,,5", 15, "15"},
      {"", 0, ""},
      {"abc", 0, ""},
      {"-12", 12, "12"},
      {" 4 2", 42, "42"},
      {".5", 0, ""},
      {"0007", 7, "0007"},
  };
  for (const ReaderCase& c : cases) {
    std::string text = c.typed;
    EXPECT_EQ(ReadWholeNumber(text), c.value) << c.typed;
    EXPECT_EQ(text, c.text_after) << c.typed;
  }
}

TEST(NumberReaders, ReadDecimalNumberReadsOnlyTheNumberForm) {
  const ReaderCase cases[] = {
      {"1,250.75", 1250.75, "1250.75"},
      {"1.2.3", 0, "1.2.3"},
      {".05", 0.05, ".05"},
      {"5.", 5, "5."},
      {"", 0, ""},
      {",", 0, ""},
      {"0,4", 4, "04"},
      {"-3.5", -3.5, "-3.5"},
      {"1e3", 1000, "1e3"},
      {"2.5E-2", 0.025, "2.5E-2"},
      {"1e+05", 100000, "1e+05"},
      {"1e123", 0, "1e123"},  // three exponent digits
      {"1e", 0, "1e"},
      {"1 2", 0, "1 2"},
      {"3-", 0, "3-"},
      {"+3", 0, "+3"},
      {"e5", 0, "e5"},
      {".", 0, "."},
      {"-", 0, "-"},
      {"12a", 0, "12a"},
  };
  for (const ReaderCase& c : cases) {
    std::string text = c.typed;
    EXPECT_DOUBLE_EQ(ReadDecimalNumber(text), c.value) << c.typed;
    EXPECT_EQ(text, c.text_after) << c.typed;
  }
}

TEST_F(NumberFieldsTest, EditFieldIgnoresWhatDoesNotFitAndBackspaceBlanks) {
  io_->Type("1234").Code(console::kBackspace).Code(console::kEnter);
  std::string text = "old";
  EXPECT_TRUE(EditField(text, 3, 20, 10));
  EXPECT_EQ(text, "12");
  EXPECT_EQ(io_->Text(20, 10, 4), "12  ");
  // The cursor stays on the blanked cell.
  EXPECT_EQ(io_->CursorColumn() + 1, 22);
  EXPECT_EQ(io_->CursorRow() + 1, 10);
}

TEST_F(NumberFieldsTest, EditFieldFullFieldIgnoresFurtherDigits) {
  io_->Type("1234").Code(console::kEnter);
  std::string text;
  EXPECT_TRUE(EditField(text, 3, 20, 10));
  EXPECT_EQ(text, "123");
  EXPECT_EQ(io_->Text(20, 10, 4), "123 ");
}

TEST_F(NumberFieldsTest, EditFieldBackspaceInTheFirstColumnChangesNothing) {
  WriteAt("xyz", 5, 2);
  io_->Code(console::kBackspace).Code(console::kEnter);
  std::string text;
  EXPECT_TRUE(EditField(text, 5, 5, 2));
  EXPECT_EQ(text, "xyz");
  EXPECT_EQ(io_->CursorColumn() + 1, 5);
}

TEST_F(NumberFieldsTest, EditFieldOverwritesFromTheFirstCellAndKeepsTheRest) {
  WriteAt("98765", 5, 2);
  io_->Type("1.").Code(console::kEnter);
  std::string text;
  EXPECT_TRUE(EditField(text, 5, 5, 2));
  EXPECT_EQ(text, "1.765");
}

TEST_F(NumberFieldsTest, EditFieldOnABlankFieldGivesAnEmptyText) {
  WriteAt("          ", 70, 7);
  io_->Code(console::kEnter);
  std::string text = "something";
  EXPECT_TRUE(EditField(text, 10, 70, 7));
  EXPECT_EQ(text, "");
  EXPECT_EQ(ReadWholeNumber(text), 0);
  EXPECT_EQ(ReadDecimalNumber(text), 0);
}

TEST_F(NumberFieldsTest, EditFieldEscapeGivesFalseAndAnEmptyText) {
  io_->Type("42").Code(console::kEsc);
  std::string text = "before";
  EXPECT_FALSE(EditField(text, 10, 70, 7));
  EXPECT_EQ(text, "");
  EXPECT_EQ(io_->Shape(), platform::kHiddenCursor);
}

TEST_F(NumberFieldsTest, EditFieldIgnoresEveryOtherInput) {
  io_->Type("a?-").Code(console::kUp).Code(console::kMouseDown).RightClick();
  io_->Type("5,").LeftClick();  // a left click accepts like Enter
  std::string text;
  EXPECT_TRUE(EditField(text, 10, 70, 7));
  EXPECT_EQ(text, "5,");
}

// A field with a help entry: "?" puts it up and is never typed; the next
// input takes it down first and then acts as usual.
TEST_F(NumberFieldsTest, EditFieldWithAHelpEntryShowsItOnQuestionMark) {
  valm_test::InstallPlacedLibrary();
  constexpr int16_t help = console::kHelpCaseDataScreen;
  std::string text;
  io_->Type("1?");
  EXPECT_THROW(EditField(text, 4, 47, 16, help), platform::ScriptExhausted);
  EXPECT_EQ(console::ScreenShown[help], 1);
  EXPECT_EQ(io_->Text(47, 16, 2), "1 ");

  Restart();
  valm_test::InstallPlacedLibrary();
  io_->Type("1?9").Code(console::kHelp).Code(console::kEnter);
  EXPECT_TRUE(EditField(text, 4, 47, 16, help));
  EXPECT_EQ(text, "19");
  EXPECT_EQ(console::ScreenShown[help], 0) << "Enter left the help up";
}

TEST_F(NumberFieldsTest, EditFieldTypesInTheFieldColourAndShowsTheCursorWhileEditing) {
  console::PaintAttr(0x70, 1, 8, 30);
  console::PaintAttr(0x1F, 4, 8, 31);
  console::SavedCursorShape = 0x0607;
  console::SetCursorShape(platform::kHiddenCursor);
  io_->Type("12").Code(console::kBackspace).Code(console::kBackspace).Type("3");
  io_->Code(console::kEnter);
  std::string text;
  EXPECT_TRUE(EditField(text, 5, 30, 8));
  EXPECT_EQ(text, "3");
  EXPECT_EQ(io_->Attr(30, 8), 0x70);
  EXPECT_EQ(io_->Attr(31, 8), 0x70);  // blanked by Backspace in the field colour
  EXPECT_EQ(io_->Attr(32, 8), 0x1F);
  EXPECT_EQ(io_->Shape(), platform::kHiddenCursor);
}

}  // namespace
