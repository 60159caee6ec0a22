#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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
  for (const char* name : {"C:..\\outside-check", "C:\\..\\x", "C:DIRLINK\\outside-check",
                           "C:\\DIRLINK\\Sub\\Data.txt"}) {
    EXPECT_EQ(files_->Open(name), kNoFile) << name;
    EXPECT_EQ(files_->Create(name), kNoFile) << name;
    EXPECT_FALSE(files_->Delete(name)) << name;
  }
  // A link to a file elsewhere is read, never written or removed.
  platform::FileHandle linked = files_->Open("C:LINK");
  EXPECT_NE(linked, kNoFile);
  files_->Close(linked);
  EXPECT_EQ(files_->Create("C:LINK"), kNoFile);
  EXPECT_FALSE(files_->Delete("C:LINK"));
  EXPECT_EQ(a_.Read("outside-check"), "x");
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

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Resident memory of this process in bytes.
std::size_t ResidentBytes() {
  std::ifstream in("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  in >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(DosFilesTest, TextLinesAreCutToTheirFirstCharacters) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string long_line(10000, 'x');  // longer than a read-ahead block
  const Case cases[] = {
      {"one\r\ntwo\nthree", {"one", "two", "three"}},
      {"abcde\r\nfg\n", {"abcde", "fg"}},
      {"abcdef\r\n", {"abcde"}},
      {"abcd\r\n", {"abcd"}},
      {"abcde\rx\n", {"abcde"}},
      {"abcdefghij", {"abcde"}},
      {"\n\r\n", {"", ""}},
      // Only the CR right before the line's end, or just past the cut, goes.
      {"a\rb\r\n", {"a\rb"}},
      {"ab\r\r\n", {"ab\r"}},
      {"\rab\n", {"\rab"}},
      {"abc\r", {"abc"}},
      {"abcd\r\r\n", {"abcd\r"}},
      {long_line + "\r\nnext\n" + long_line, {"xxxxx", "next", "xxxxx"}},
  };
  for (const Case& c : cases) {
    a_.Write("LINES.TXT", c.text);
    platform::FileHandle f = files_->Open("LINES.TXT");
    std::string line;
    std::vector<std::string> lines;
    while (files_->ReadLine(f, line, 5)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.text.substr(0, 20);
    files_->Close(f);
  }
}

TEST_F(DosFilesTest, AVeryLongLineIsReadInBoundedMemory) {
  // 128 MB of one line, on disk as a hole: the memory must not follow it.
  constexpr off_t kLength = off_t{128} << 20;
  { std::ofstream make(a_.path() / "HUGE.ME"); }
  ASSERT_EQ(truncate((a_.path() / "HUGE.ME").c_str(), kLength), 0);
  platform::FileHandle f = files_->Open("HUGE.ME");
  ASSERT_NE(f, kNoFile);
  std::string line;
  const std::size_t before = ResidentBytes();
  ASSERT_TRUE(files_->ReadLine(f, line, 80));
  const std::size_t after = ResidentBytes();
  EXPECT_EQ(line, std::string(80, '\0'));
  EXPECT_LT(after, before + (std::size_t{16} << 20)) << "resident memory grew with the line";
  EXPECT_FALSE(files_->ReadLine(f, line, 80));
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

TEST_F(DosFilesTest, AFileBeingWrittenHasNoNameUntilItIsComplete) {
  a_.Write("KEEP.DAT", "old");
  const std::vector<std::string> before = Listing(a_.path());
  platform::FileHandle f = files_->Create("keep.dat");
  ASSERT_NE(f, kNoFile);
  EXPECT_TRUE(files_->Write(f, "new contents", 12));
  // A kill now leaves nothing behind.
  EXPECT_EQ(Listing(a_.path()), before);
  EXPECT_TRUE(files_->Close(f));
  EXPECT_EQ(Listing(a_.path()), before);
  EXPECT_EQ(a_.Read("KEEP.DAT"), "new contents");
}

TEST_F(DosFilesTest, StaleTemporariesGoButAWriterInProgressKeepsItsFile) {
  const std::vector<std::string> others = Listing(a_.path());
  a_.Write(".KEEP.DAT.new-a1B2c3", "stale, of the file saved next");
  a_.Write(".other.txt.new-zzzzzz", "stale, of another file");
  a_.Write(".KEEP.DAT.new-inwork", "another run is writing it");
  a_.Write("KEEP.DAT.new-abcdef", "not of the program's pattern");
  a_.Write(".KEEP.DAT.new-abc", "not of the program's pattern");
  fs::create_directory(a_.path() / ".DIR.new-dddddd");
  fs::create_symlink(a_.path() / "outside-check", a_.path() / ".LINK.new-eeeeee");
  const int writer = open((a_.path() / ".KEEP.DAT.new-inwork").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  platform::FileHandle f = files_->Create("keep.dat");
  files_->Write(f, "x", 1);
  ASSERT_TRUE(files_->Close(f));
  EXPECT_FALSE(fs::exists(a_.path() / ".KEEP.DAT.new-a1B2c3"));
  EXPECT_TRUE(fs::exists(a_.path() / ".other.txt.new-zzzzzz"));  // only the next save of it

  files_->ClearStaleTemporaries("");  // as a start or Remove does
  std::vector<std::string> expected = others;
  for (const char* kept : {"KEEP.DAT", ".KEEP.DAT.new-inwork", "KEEP.DAT.new-abcdef",
                           ".KEEP.DAT.new-abc", ".DIR.new-dddddd", ".LINK.new-eeeeee"}) {
    expected.push_back(kept);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(a_.path()), expected);
  close(writer);
  files_->ClearStaleTemporaries("\\");
  EXPECT_FALSE(fs::exists(a_.path() / ".KEEP.DAT.new-inwork"));
}

// Without unnamed files, another run's clearing of stale temporaries (at its
// start or its save) may come right after a named temporary is made and
// before it is locked: the save still goes through, and nothing is left.
TEST_F(DosFilesTest, ASaveThroughANamedTemporarySurvivesAnotherRunClearingStaleOnes) {
  DriveMap map;
  map.drives['A'] = a_.path();
  DosFiles other(map);
  for (const bool replacing : {false, true}) {
    if (replacing) a_.Write("KEEP.DAT", "old");
    const std::vector<std::string> before = Listing(a_.path());
    files_->UseNamedTemporaries(true);
    bool cleared = false;
    files_->SetStepHook([&](DosFiles::Step step) {
      if (step != DosFiles::Step::kTemporaryMade || cleared) return;
      cleared = true;
      other.ClearStaleTemporaries("");
    });
    platform::FileHandle f = files_->Create("keep.dat");
    ASSERT_NE(f, kNoFile);
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(files_->Write(f, "new contents", 12));
    EXPECT_TRUE(files_->Close(f)) << "replacing " << replacing;
    files_->SetStepHook(nullptr);
    EXPECT_EQ(a_.Read("KEEP.DAT"), "new contents");
    std::vector<std::string> expected = before;
    if (!replacing) expected.push_back("KEEP.DAT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(a_.path()), expected);
  }
}

TEST_F(DosFilesTest, AReplacedFileKeepsItsModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0751, 0604}) {
    a_.Write("MODE.DAT", "old");
    ASSERT_EQ(chmod((a_.path() / "MODE.DAT").c_str(), mode), 0);
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown((a_.path() / "MODE.DAT").c_str(), 65534, 65534), 0);
    }
    platform::FileHandle f = files_->Create("MODE.DAT");
    ASSERT_NE(f, kNoFile) << std::oct << mode;
    files_->Write(f, "new", 3);
    ASSERT_TRUE(files_->Close(f));
    struct stat st {};
    ASSERT_EQ(stat((a_.path() / "MODE.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    if (root) {
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(a_.Read("MODE.DAT"), "new");
  }
}

TEST_F(DosFilesTest, AReadOnlyFileIsNotReplaced) {
  // Nobody may write it: not even the superuser replaces it.
  for (mode_t mode : {0444, 0400, 0555}) {
    a_.Write("RO.DAT", "old");
    ASSERT_EQ(chmod((a_.path() / "RO.DAT").c_str(), mode), 0);
    EXPECT_EQ(files_->Create("ro.dat"), kNoFile) << std::oct << mode;
    EXPECT_EQ(a_.Read("RO.DAT"), "old");
    chmod((a_.path() / "RO.DAT").c_str(), 0644);
  }
  // This user may not write it, in a directory anyone may write in.
  if (geteuid() != 0) GTEST_SKIP() << "needs another user to own the file";
  a_.Write("THEIRS.DAT", "theirs");
  ASSERT_EQ(chmod(a_.path().c_str(), 0777), 0);
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    DriveMap map;
    map.drives['A'] = a_.path();
    DosFiles files(map);
    _exit(files.Create("THEIRS.DAT") == kNoFile ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(a_.path().c_str(), 0700);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(a_.Read("THEIRS.DAT"), "theirs");
}

TEST_F(DosFilesTest, LinksInsideADriveAreReadButNothingIsWrittenThroughThem) {
  a_.Write("REAL.TXT", "real");
  fs::create_symlink("REAL.TXT", a_.path() / "LINK.TXT");
  fs::create_directory_symlink("Sub", a_.path() / "SUBLINK");
  platform::FileHandle f = files_->Open("link.txt");
  ASSERT_NE(f, kNoFile);
  std::string line;
  EXPECT_TRUE(files_->ReadLine(f, line, 80));
  EXPECT_EQ(line, "real");
  files_->Close(f);
  f = files_->Open("SUBLINK\\DATA.TXT");
  EXPECT_NE(f, kNoFile);
  files_->Close(f);

  EXPECT_EQ(files_->Create("link.txt"), kNoFile);
  EXPECT_EQ(files_->Create("SUBLINK\\NEW.TXT"), kNoFile);
  EXPECT_FALSE(files_->Delete("link.txt"));
  EXPECT_FALSE(files_->Delete("SUBLINK\\DATA.TXT"));
  EXPECT_FALSE(files_->MakeDirectory("SUBLINK\\MADE"));
  ASSERT_TRUE(files_->ChangeDirectory("SUBLINK"));  // reading
  EXPECT_EQ(files_->Create("NEW.TXT"), kNoFile);
  EXPECT_EQ(a_.Read("REAL.TXT"), "real");
  EXPECT_TRUE(fs::is_symlink(a_.path() / "LINK.TXT"));
  EXPECT_EQ(Listing(a_.path() / "Sub"), std::vector<std::string>{"Data.Txt"});
  EXPECT_EQ(reports, 0);
}

// Every name and its contents under dir, depth first, for comparing trees.
std::vector<std::string> Tree(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (!e.is_regular_file()) {
      out.push_back(name + "/");
      continue;
    }
    std::ifstream in(e.path(), std::ios::binary);
    out.push_back(
        name + "=" +
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The directory an operation works in is swapped for a link to a directory
// outside the drive at the worst moment: once the name is resolved and
// before it is used, or between creating a file and closing it. Nothing
// outside the drive may change.
TEST_F(DosFilesTest, ADirectorySwappedForALinkMidWayIsNeverWrittenThrough) {
  const fs::path outside = a_.path() / "outside";
  const fs::path valm = c_.path() / "VALM";
  bool swapped = false;
  auto swap = [&] {
    if (swapped) return;
    swapped = true;
    fs::rename(valm, c_.path() / "VALM.moved");
    fs::create_directory_symlink(outside, valm);
  };
  struct Case {
    const char* what;
    std::function<void()> run;  // with the hook armed
  };
  auto create = [&](const char* name, bool swap_before_close) {
    platform::FileHandle f = files_->Create(name);
    if (f == kNoFile) return;
    files_->Write(f, "written", 7);
    if (swap_before_close) swap();
    files_->Close(f);
  };
  const Case cases[] = {
      {"a new file", [&] { create("C:\\VALM\\NEW.TXT", false); }},
      {"a replaced file", [&] { create("C:\\VALM\\VALMOR.EXE", false); }},
      {"a new file, swapped before its close", [&] { create("C:\\VALM\\NEW.TXT", true); }},
      {"a replaced file, swapped before its close", [&] { create("C:\\VALM\\VALMOR.EXE", true); }},
      {"a deleted file", [&] { files_->Delete("C:\\VALM\\VALMOR.EXE"); }},
      {"a file deleted in the current directory", [&] { files_->Delete("C:VALMOR.EXE"); }},
      {"a made directory", [&] { files_->MakeDirectory("C:\\VALM\\MADE"); }},
      {"a removed directory", [&] { files_->RemoveDirectory("C:\\VALM\\EMPTY"); }},
      {"stale temporaries cleared", [&] { files_->ClearStaleTemporaries("C:\\VALM"); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(outside);
    fs::remove_all(c_.path());
    fs::create_directories(c_.path());
    for (const fs::path& dir : {outside, valm}) {
      fs::create_directories(dir / "EMPTY");
      std::ofstream(dir / "VALMOR.EXE") << (dir == outside ? "outside" : "installed");
      std::ofstream(dir / ".VALMOR.EXE.new-abcdef") << "stale";
    }
    const std::vector<std::string> before = Tree(outside);
    ASSERT_TRUE(files_->ChangeDirectory("C:\\VALM")) << c.what;
    swapped = false;
    // Swapped at the first name resolved, unless the case swaps itself.
    const bool by_case = std::string(c.what).find("before its close") != std::string::npos;
    if (!by_case) {
      files_->SetStepHook([&](DosFiles::Step step) {
        if (step == DosFiles::Step::kResolved) swap();
      });
    }
    c.run();
    files_->SetStepHook(nullptr);
    EXPECT_EQ(Tree(outside), before) << c.what;
    files_->ChangeDirectory("C:\\");
  }
}

TEST(DriveLinks, ADriveWhoseDirectoryIsALinkWorksLikeAnyOtherAndStaysWhereItWas) {
  valm_test::TempDir place;
  fs::create_directories(place.path() / "disk");
  fs::create_directories(place.path() / "elsewhere");
  fs::create_directory_symlink(place.path() / "disk", place.path() / "drive");
  DriveMap map;
  map.drives['C'] = place.path() / "drive";
  DosFiles files(map);
  // Resolved once: a link changed later does not move the drive.
  fs::remove(place.path() / "drive");
  fs::create_directory_symlink(place.path() / "elsewhere", place.path() / "drive");

  ASSERT_TRUE(files.MakeDirectory("C:\\VALM"));
  platform::FileHandle f = files.Create("C:\\VALM\\VALMOR.DTA");
  ASSERT_NE(f, kNoFile);
  files.Write(f, "block", 5);
  ASSERT_TRUE(files.Close(f));
  EXPECT_TRUE(fs::exists(place.path() / "disk" / "VALM" / "VALMOR.DTA"));
  f = files.Open("C:\\valm\\valmor.dta");
  EXPECT_NE(f, kNoFile);
  files.Close(f);
  EXPECT_TRUE(files.ChangeDirectory("C:\\VALM"));
  EXPECT_TRUE(files.Delete("C:VALMOR.DTA"));
  EXPECT_TRUE(files.ChangeDirectory("C:\\"));
  EXPECT_TRUE(files.RemoveDirectory("C:\\VALM"));
  EXPECT_TRUE(fs::is_empty(place.path() / "disk"));
  EXPECT_TRUE(fs::is_empty(place.path() / "elsewhere"));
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
