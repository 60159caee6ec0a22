// Writing a built data file: the whole new file or, on failure, the old one
// and no leftovers.
#include "tools/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFile, ReplacesTheOldFileWholeAndLeavesNoTemporary) {
  valm_test::TempDir dir;
  dir.Write("VALMOR.HET", std::string(5000, 'o'));
  const std::string bytes("new\0bytes\xFF", 10);
  ASSERT_TRUE(tools::WriteDataFile(dir.path() / "VALMOR.HET", bytes));
  EXPECT_EQ(dir.Read("VALMOR.HET"), bytes);
  EXPECT_FALSE(fs::exists(dir.path() / "VALMOR.HET.tmp"));

  std::string read;
  ASSERT_TRUE(tools::ReadWholeFile(dir.path() / "VALMOR.HET", read));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(tools::ReadWholeFile(dir.path() / "missing.txt", read));
}

TEST(DataFile, AFailedWriteLeavesWhatWasThere) {
  valm_test::TempDir dir;
  fs::create_directory(dir.path() / "VALMOR.SCR");  // a directory where the file belongs
  EXPECT_FALSE(tools::WriteDataFile(dir.path() / "VALMOR.SCR", "pages"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "VALMOR.SCR"));
  EXPECT_FALSE(fs::exists(dir.path() / "VALMOR.SCR.tmp"));

  EXPECT_FALSE(tools::WriteDataFile(dir.path() / "no-such-dir" / "VALMOR.DTA", "settings"));
}

}  // namespace
