#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::DosFiles;
using platform::DriveMap;
using platform::kNoFile;

int reports = 0;
platform::CriticalError last_report;
void CountReport(const platform::CriticalError& e) {
  ++reports;
  last_report = e;
}

class DosFilesTest : public ::testing::Test {
 protected:
  DosFilesTest() {
    fs::create_directories(a_.path() / "Sub");
    a_.Write("Sub/Data.Txt", "one\r\ntwo\nthree");
    a_.Write("outside-check", "x");
    DriveMap map;
    map.drives['A'] = a_.path();
    map.drives['C'] = c_.path();
    map.drives['D'] = c_.path() / "not-there";
    files_ = std::make_unique<DosFiles>(map);
    files_->SetCriticalErrorHandler(&CountReport);
    reports = 0;
  }
  valm_test::TempDir a_, c_;
  std::unique_ptr<DosFiles> files_;
};

TEST_F(DosFilesTest, NamesResolveWithoutRegardToCase) {
  for (const char* name : {"sub\\data.txt", "SUB\\DATA.TXT", "A:\\Sub\\Data.Txt", "\\sub/DATA.txt",
                           "sub\\.\\data.txt", "sub\\..\\sub\\data.txt"}) {
    platform::FileHandle f = files_->Open(name);
    ASSERT_NE(f, kNoFile) << name;
    files_->Close(f);
  }
}

TEST_F(DosFilesTest, NothingResolvesOutsideTheDrive) {
  fs::create_symlink(a_.path() / "outside-check", c_.path() / "LINK");
  fs::create_directory_symlink(a_.path(), c_.path() / "DIRLINK");
  for (const char* name : {"C:..\\outside-check", "C:\\..\\x", "C:LINK", "C:DIRLINK\\outside-check",
                           "C:\\DIRLINK\\Sub\\Data.txt"}) {
    EXPECT_EQ(files_->Open(name), kNoFile) << name;
    EXPECT_EQ(files_->Create(name), kNoFile) << name;
    EXPECT_FALSE(files_->Delete(name)) << name;
  }
  std::string host = (a_.path() / "outside-check").string();
  EXPECT_EQ(files_->Open("C:" + host), kNoFile);
  EXPECT_FALSE(files_->MakeDirectory("C:\\..\\escape"));
  EXPECT_FALSE(fs::exists(c_.path().parent_path() / "escape"));
  EXPECT_EQ(reports, 0);
}

TEST_F(DosFilesTest, DriveNotReadyCallsTheHandlerAndFails) {
  EXPECT_EQ(files_->Open("D:\\FILE"), kNoFile);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(last_report.flags_and_drive & 0xFF, 3);
  EXPECT_EQ(last_report.error_code, platform::kDriveNotReady);
  EXPECT_EQ(files_->Create("Q:FILE"), kNoFile);
  EXPECT_FALSE(files_->MakeDirectory("E:\\VALM"));
  EXPECT_EQ(reports, 3);
}

TEST_F(DosFilesTest, RecordsAreCompletedWithZeros) {
  a_.Write("REC", std::string(300, 'r'));
  platform::FileHandle f = files_->Open("rec");
  char buf[4 * 128];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(files_->ReadRecords(f, buf, 128, 4), 3);
  EXPECT_EQ(buf[299], 'r');
  EXPECT_EQ(buf[300], '\0');
  EXPECT_EQ(buf[383], '\0');
  EXPECT_EQ(buf[384], 'x');
  EXPECT_TRUE(files_->AtEnd(f));
  EXPECT_EQ(files_->ReadRecords(f, buf, 128, 4), 0);
  EXPECT_TRUE(files_->Seek(f, 256));
  EXPECT_EQ(files_->ReadRecords(f, buf, 128, 1), 1);
  EXPECT_EQ(buf[43], 'r');
  EXPECT_EQ(buf[44], '\0');
  files_->Close(f);
}

TEST_F(DosFilesTest, TextLines) {
  platform::FileHandle f = files_->Open("SUB\\DATA.TXT");
  std::string line;
  std::vector<std::string> lines;
  while (files_->ReadLine(f, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  files_->Close(f);
}

TEST_F(DosFilesTest, CreateReplacesOnlyOnASuccessfulClose) {
  a_.Write("KEEP.DAT", "old");
  platform::FileHandle f = files_->Create("keep.dat");
  ASSERT_NE(f, kNoFile);
  EXPECT_TRUE(files_->Write(f, "new contents", 12));
  EXPECT_EQ(a_.Read("KEEP.DAT"), "old");  // not yet in place
  files_->Discard(f);
  EXPECT_EQ(a_.Read("KEEP.DAT"), "old");
  f = files_->Create("keep.dat");
  files_->Write(f, "new", 3);
  EXPECT_TRUE(files_->Close(f));
  EXPECT_EQ(a_.Read("KEEP.DAT"), "new");
  // No temporary file is left behind.
  int count = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(a_.path())) ++count;
  EXPECT_EQ(count, 3);
}

TEST_F(DosFilesTest, NewNamesAreUpperCaseAndProgramsExecutable) {
  platform::FileHandle f = files_->Create("C:\\valmor.exe");
  files_->Write(f, "x", 1);
  ASSERT_TRUE(files_->Close(f));
  fs::path made = c_.path() / "VALMOR.EXE";
  ASSERT_TRUE(fs::exists(made));
  EXPECT_NE(fs::status(made).permissions() & fs::perms::owner_exec, fs::perms::none);
  f = files_->Create("C:\\notes.txt");
  files_->Close(f);
  EXPECT_EQ(fs::status(c_.path() / "NOTES.TXT").permissions() & fs::perms::owner_exec,
            fs::perms::none);
}

TEST_F(DosFilesTest, DirectoriesAndCurrentDirectoryPerDrive) {
  EXPECT_TRUE(files_->MakeDirectory("C:\\VALM"));
  EXPECT_FALSE(files_->MakeDirectory("C:\\valm"));  // exists already
  EXPECT_TRUE(files_->ChangeDirectory("C:\\VALM"));
  EXPECT_EQ(files_->CurrentDirectory('C'), "\\VALM");
  EXPECT_EQ(files_->CurrentDirectory('A'), "\\");
  platform::FileHandle f = files_->Create("C:FILE.TXT");
  files_->Close(f);
  EXPECT_TRUE(fs::exists(c_.path() / "VALM" / "FILE.TXT"));
  EXPECT_FALSE(files_->ChangeDirectory("C:\\NOPE"));
  EXPECT_FALSE(files_->RemoveDirectory("C:\\VALM"));  // current, and not empty
  EXPECT_TRUE(files_->ChangeDirectory("C:\\"));
  EXPECT_TRUE(files_->Delete("C:\\VALM\\file.txt"));
  EXPECT_TRUE(files_->RemoveDirectory("C:\\VALM"));
  EXPECT_FALSE(fs::exists(c_.path() / "VALM"));
}

TEST_F(DosFilesTest, DefaultDrive) {
  EXPECT_EQ(files_->GetDefaultDrive(), 0);
  files_->SelectDrive(2);
  EXPECT_EQ(files_->GetDefaultDrive(), 2);
  files_->SelectDrive(7);  // not mapped: stays
  EXPECT_EQ(files_->GetDefaultDrive(), 2);
  platform::FileHandle f = files_->Create("ON-C");
  files_->Close(f);
  EXPECT_TRUE(fs::exists(c_.path() / "ON-C"));
}

TEST(DefaultDriveMap, StartDirectoryIsDriveAAndEnvironmentAddsDrives) {
  valm_test::TempDir home, d;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  setenv("VALM_DRIVES", ("D=" + d.path().string() + ":c=/tmp/elsewhere:Z=/x").c_str(), 1);
  DriveMap map = platform::DefaultDriveMap("/start");
  unsetenv("VALM_DRIVES");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(map.drives['A'], fs::path("/start"));
  EXPECT_EQ(map.drives['D'], d.path());
  EXPECT_EQ(map.drives['C'], fs::path("/tmp/elsewhere"));
  EXPECT_EQ(map.drives.count('Z'), 0u);
  EXPECT_EQ(map.current, 'A');

  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  DriveMap plain = platform::DefaultDriveMap("/start");
  unsetenv("XDG_DATA_HOME");
  DosFiles files(plain);
  EXPECT_TRUE(files.MakeDirectory("C:\\VALM"));  // made when first used
  EXPECT_TRUE(fs::is_directory(home.path() / "valm" / "drive-c" / "VALM"));
}

}  // namespace
