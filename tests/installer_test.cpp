// The installer and its file copier on mapped temporary drives: A holds
// the program's files and is the current drive, C is a hard disk, D a
// floppy, E is not mapped and F is mapped to a directory that is missing
// (both drives that are not ready).
#include "installer/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/text_screen.h"
#include "installer/file_copier.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "tests/placed_library.h"
#include "tests/support/temp_dir.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using console::kEnter;
using console::kEsc;

constexpr char kLauncher[] = "@ECHO OFF\r\nCD\\VALM > nul\r\nVALMOR > nul\r\n";

std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 7);
  return bytes;
}

class InstallerTest : public valm_test::ProgramTest {
 protected:
  InstallerTest() {
    platform::DriveMap map;
    map.drives['A'] = dir_.path();
    map.drives['C'] = hard_.path();
    map.drives['D'] = floppy_.path();
    map.drives['F'] = dir_.path() / "no such directory";
    map.current = 'A';
    io_ = std::make_unique<platform::HeadlessPlatform>(map);
    platform::Install(io_.get());
    valm_test::InstallPlacedLibrary();

    dir_.Write("VALMOR.EXE", Bytes(1000, 'x'));
    dir_.Write("VALMOR.HET", Bytes(190464, 'h'));
    dir_.Write("VALMOR.DTA", Bytes(4096, 'd'));
    dir_.Write("VALMOR.SCR", Bytes(44 * 1911, 's'));
    dir_.Write("VALMREAD.ME", Bytes(300, 'r'));
  }

  // Runs one operation to its status line; the key after it closes it.
  void Run(int16_t mode) {
    io_->Key('x');
    installer::Installer(mode);
    EXPECT_TRUE(io_->ScriptEmpty()) << io_->Dump();
  }
  // Runs one operation until the input runs out, leaving its screen up.
  void RunUntilInputEnds(int16_t mode) {
    ProgramTest::RunUntilInputEnds([mode] { installer::Installer(mode); });
  }
  std::string Status() { return io_->Text(45, 17, 35); }
  std::string Completed() { return std::string(12, ' ') + "COMPLETED" + std::string(14, ' '); }
  std::string Unable() { return std::string(8, ' ') + "UNABLE TO COMPLETE" + std::string(9, ' '); }
  void ExpectInstalledOn(const fs::path& where) {
    EXPECT_EQ(valm_test::ReadFile(where / "VALMOR.EXE"), Bytes(1000, 'x') + std::string(24, '\0'));
    EXPECT_EQ(valm_test::ReadFile(where / "VALMOR.HET"), Bytes(190464, 'h'));
    EXPECT_EQ(valm_test::ReadFile(where / "VALMOR.DTA"), Bytes(4096, 'd'));
    EXPECT_EQ(valm_test::ReadFile(where / "VALMOR.SCR"), Bytes(44 * 1911, 's'));
    EXPECT_EQ(valm_test::ReadFile(where / "VALMREAD.ME"), Bytes(300, 'r') + std::string(84, '\0'));
  }

  valm_test::TempDir hard_;
  valm_test::TempDir floppy_;
};

TEST_F(InstallerTest, InstallOffersDriveCAndWaitsForEnter) {
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(io_->Text(45, 11, 31), "   INSTALLING VALM ON HARD DISK");
  EXPECT_EQ(io_->Text(45, 12, 31), "  Do not install from hard disk");
  EXPECT_EQ(io_->Text(45, 13, 28), "     Enter hard disk drive C");
  EXPECT_EQ(io_->CursorColumn() + 1, 72);
  EXPECT_EQ(io_->CursorRow() + 1, 13);
  EXPECT_EQ(io_->Shape(), console::SavedCursorShape);
}

TEST_F(InstallerTest, InstallCopiesTheFilesAndWritesTheLauncher) {
  io_->Code(kEnter);
  Run(installer::kInstall);
  ExpectInstalledOn(hard_.path() / "VALM");
  EXPECT_EQ(hard_.Read("VALM.BAT"), kLauncher);
  EXPECT_EQ(io_->Shape(), platform::kHiddenCursor);
}

// The chart's pictures and the words go with the program where it has
// them, to a hard disk and to a friend's disk, and Remove takes them away
// with the directory.
TEST_F(InstallerTest, TheProjectsOwnFilesGoWhereTheProgramGoesAndLeaveWithIt) {
  dir_.Write("VALMOWN.HET", Bytes(5000, 'o'));
  dir_.Write("VALMOR.MSG", Bytes(700, 'm'));
  io_->Code(kEnter);
  Run(installer::kInstall);
  ExpectInstalledOn(hard_.path() / "VALM");
  EXPECT_EQ(valm_test::ReadFile(hard_.path() / "VALM" / "VALMOWN.HET").substr(0, 5000),
            Bytes(5000, 'o'));
  EXPECT_EQ(valm_test::ReadFile(hard_.path() / "VALM" / "VALMOR.MSG").substr(0, 700),
            Bytes(700, 'm'));

  io_->Type("d").Code(kEnter).Code(kEnter);
  Run(installer::kCopyForFriend);
  EXPECT_TRUE(fs::exists(floppy_.path() / "VALMOWN.HET"));
  EXPECT_TRUE(fs::exists(floppy_.path() / "VALMOR.MSG"));

  io_->Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(Status(), Completed());
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM"));
}

TEST_F(InstallerTest, InstalledProgramCanBeRun) {
  io_->Code(kEnter);
  Run(installer::kInstall);
  struct stat info {};
  ASSERT_EQ(stat((hard_.path() / "VALM" / "VALMOR.EXE").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
}

TEST_F(InstallerTest, InstallShowsProgressAndCompleted) {
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(Status(), Completed());
  EXPECT_EQ(io_->Text(50, 16, 25), "NOW READING VALMREAD.ME  ");
  EXPECT_EQ(io_->Text(49, 15, 27), std::string(27, ' '));
  EXPECT_EQ(io_->Text(63, 18, 15), "any key to exit");
}

TEST_F(InstallerTest, InstallingAgainOverwritesFilesAndLauncher) {
  fs::create_directory(hard_.path() / "VALM");
  hard_.Write("VALM/VALMOR.HET", "old");
  hard_.Write("VALM.BAT", "old launcher");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(Status(), Completed());
  ExpectInstalledOn(hard_.path() / "VALM");
  EXPECT_EQ(hard_.Read("VALM.BAT"), kLauncher);
}

TEST_F(InstallerTest, InstallOntoTheCurrentDriveIsRefused) {
  io_->Type("a").Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(Status(), Unable());
  EXPECT_FALSE(fs::exists(dir_.path() / "VALM"));
}

TEST_F(InstallerTest, EscapeAtTheDrivePromptDoesNothing) {
  io_->Type("d").Code(kEsc);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(Status(), Unable());
  EXPECT_TRUE(fs::is_empty(floppy_.path()));
}

TEST_F(InstallerTest, InstallOnADriveThatIsNotReadyFailsAndRestoresTheHandler) {
  const auto handler_before = io_->Files().GetCriticalErrorHandler();
  for (const char* drive : {"e", "f"}) {
    io_->Type(drive).Code(kEnter);
    RunUntilInputEnds(installer::kInstall);
    EXPECT_EQ(Status(), Unable()) << drive;
    EXPECT_EQ(io_->Files().GetCriticalErrorHandler(), handler_before) << drive;
    io_->Files().SetCriticalErrorHandler(handler_before);
    console::ScreenShown[console::kInstaller] = 0;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "no such directory"));
}

TEST_F(InstallerTest, EarlierFailedFileStopsTheLauncherAndTheStatus) {
  fs::remove(dir_.path() / "VALMOR.HET");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(io_->Text(49, 15, 25), "UNABLE TO READ VALMOR.HET");
  EXPECT_EQ(io_->Text(50, 16, 23), "NOW READING VALMREAD.ME");
  EXPECT_EQ(Status(), Unable());
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM.BAT"));
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM" / "VALMOR.HET"));
  // The files after the failed one are still copied.
  EXPECT_EQ(valm_test::ReadFile(hard_.path() / "VALM" / "VALMOR.SCR"), Bytes(44 * 1911, 's'));
  EXPECT_TRUE(fs::exists(hard_.path() / "VALM" / "VALMREAD.ME"));
}

TEST_F(InstallerTest, FailedTopicCopyIsReportedAsUnableToWrite) {
  // A directory in the way of the destination file.
  fs::create_directories(hard_.path() / "VALM" / "VALMOR.SCR");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(io_->Text(49, 15, 26), "UNABLE TO WRITE VALMOR.SCR");
  EXPECT_EQ(Status(), Unable());
}

TEST_F(InstallerTest, InstallPathsStayInsideTheChosenDrive) {
  valm_test::TempDir outside;
  fs::create_directory_symlink(outside.path(), hard_.path() / "VALM");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(Status(), Unable());
  EXPECT_TRUE(fs::is_empty(outside.path()));
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM.BAT"));
}

TEST_F(InstallerTest, CopyForAFriendAsksForTheDiskAndCopiesToTheDriveRoot) {
  io_->Type("d").Code(kEnter);
  RunUntilInputEnds(installer::kCopyForFriend);
  EXPECT_EQ(io_->Text(45, 11, 26), "MAKING A COPY FOR A FRIEND");
  EXPECT_EQ(io_->Text(45, 12, 27), "  Do not copy to same drive");
  EXPECT_EQ(io_->Text(45, 13, 28), "Enter receiving disk drive D");
  EXPECT_EQ(io_->Text(44, 14, 3), valm_test::EntryMark(console::kCopyInsertDisk));
  EXPECT_TRUE(fs::is_empty(floppy_.path()));
}

TEST_F(InstallerTest, CopyForAFriendCopiesAfterEnterAtTheBox) {
  io_->Type("d").Code(kEnter).Type("q").Code(kEnter);
  RunUntilInputEnds(installer::kCopyForFriend);
  EXPECT_EQ(Status(), Completed());
  EXPECT_EQ(console::ScreenShown[console::kCopyInsertDisk], 0);
  ExpectInstalledOn(floppy_.path());
  EXPECT_FALSE(fs::exists(floppy_.path() / "VALM.BAT"));
}

TEST_F(InstallerTest, CopyGoesToTheCurrentDirectoryOfTheReceivingDrive) {
  fs::create_directory(floppy_.path() / "SUB");
  ASSERT_TRUE(io_->Files().ChangeDirectory("D:\\SUB"));
  io_->Type("d").Code(kEnter).Code(kEnter);
  RunUntilInputEnds(installer::kCopyForFriend);
  EXPECT_EQ(Status(), Completed());
  ExpectInstalledOn(floppy_.path() / "SUB");
}

TEST_F(InstallerTest, CopyForAFriendRefusals) {
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"Enter before any letter", "\r"},
      {"letters I to Z are ignored", "iz\r"},
      {"the current drive", "a\r"},
      {"Escape at the drive prompt", "d\x1b"},
      {"Escape at the prompt box", "d\r\x1b"},
  };
  for (const auto& c : cases) {
    io_->Type(c.keys);
    RunUntilInputEnds(installer::kCopyForFriend);
    EXPECT_EQ(Status(), Unable()) << c.name;
    EXPECT_TRUE(fs::is_empty(floppy_.path())) << c.name;
    EXPECT_EQ(io_->Text(49, 15, 27), std::string(27, ' ')) << c.name;
    console::ScreenShown.fill(0);
  }
}

TEST_F(InstallerTest, CopyOntoADriveThatIsNotReadyCannotWrite) {
  io_->Type("f").Code(kEnter).Code(kEnter);
  RunUntilInputEnds(installer::kCopyForFriend);
  EXPECT_EQ(io_->Text(49, 15, 27), "UNABLE TO WRITE VALMREAD.ME");
  EXPECT_EQ(Status(), Unable());
  EXPECT_FALSE(fs::exists(dir_.path() / "no such directory"));
}

TEST_F(InstallerTest, LowerCaseDriveLettersAreTakenAsCapitals) {
  io_->Type("bgd");
  RunUntilInputEnds(installer::kCopyForFriend);
  EXPECT_EQ(io_->Char(72, 13), 'D');
  EXPECT_EQ(io_->Char(73, 13), ' ');
}

TEST_F(InstallerTest, RemoveDeletesTheInstallationAndTheLauncher) {
  io_->Code(kEnter);
  Run(installer::kInstall);
  ASSERT_TRUE(fs::exists(hard_.path() / "VALM.BAT"));
  hard_.Write("OTHER.TXT", "kept");

  io_->Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(io_->Text(44, 11, 36), "REMOVING VALM PROGRAM FROM HARD DISK");
  EXPECT_EQ(Status(), Completed());
  EXPECT_EQ(io_->Text(49, 14, 24), std::string(24, ' '));
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM"));
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM.BAT"));
  EXPECT_EQ(hard_.Read("OTHER.TXT"), "kept");
}

TEST_F(InstallerTest, RemoveGoesBackToTheDriveAndDirectoryItStartedFrom) {
  io_->Code(kEnter);
  Run(installer::kInstall);
  io_->Code(kEnter);
  Run(installer::kRemove);
  EXPECT_EQ(io_->Files().GetDefaultDrive(), 0);
  EXPECT_EQ(io_->Files().CurrentDirectory('A'), "\\");
  EXPECT_TRUE(io_->Files().HostPath("VALMOR.SCR").has_value());
}

TEST_F(InstallerTest, RemoveWithoutTheInstallDirectoryStillCompletes) {
  hard_.Write("VALM.BAT", "someone else's");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(io_->Text(49, 14, 24), "CAN'T FIND SUB-DIRECTORY");
  EXPECT_EQ(Status(), Completed());
  EXPECT_EQ(hard_.Read("VALM.BAT"), "someone else's");
  EXPECT_EQ(io_->Files().GetDefaultDrive(), 0);
}

TEST_F(InstallerTest, RemoveWithEscapeAtThePromptCompletesWithoutTouchingTheDisk) {
  io_->Code(kEnter);
  Run(installer::kInstall);
  io_->Code(kEsc);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(Status(), Completed());
  EXPECT_TRUE(fs::exists(hard_.path() / "VALM.BAT"));
  EXPECT_TRUE(fs::exists(hard_.path() / "VALM" / "VALMOR.EXE"));
}

TEST_F(InstallerTest, RemoveOnADriveThatIsNotReadyCompletes) {
  io_->Type("e").Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(io_->Text(49, 14, 24), "CAN'T FIND SUB-DIRECTORY");
  EXPECT_EQ(Status(), Completed());
  EXPECT_EQ(io_->Files().GetDefaultDrive(), 0);
}

TEST_F(InstallerTest, RemoveOnADriveThatCannotBeSelectedLeavesTheCurrentDriveAlone) {
  fs::create_directory(dir_.path() / "VALM");
  dir_.Write("VALM/VALMOR.EXE", "not to be deleted");
  io_->Type("e").Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(io_->Text(49, 14, 24), "CAN'T FIND SUB-DIRECTORY");
  EXPECT_EQ(dir_.Read("VALM/VALMOR.EXE"), "not to be deleted");
}

TEST_F(InstallerTest, RemoveTheInstallationTheProgramRunsFrom) {
  io_->Code(kEnter);
  Run(installer::kInstall);
  // Started from C:\VALM.
  io_->Files().SelectDrive(2);
  ASSERT_TRUE(io_->Files().ChangeDirectory("\\VALM"));
  io_->Code(kEnter);
  Run(installer::kRemove);
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM"));
  EXPECT_EQ(io_->Files().GetDefaultDrive(), 2);
  EXPECT_EQ(io_->Files().CurrentDirectory('C'), "\\");
}

TEST_F(InstallerTest, ADriveGivenAsALinkInstallsCopiesAndRemovesLikeAnyOther) {
  // C and D are links to the hard disk's and the floppy's directories, as
  // VALM_DRIVES=C=<link> gives them.
  valm_test::TempDir links;
  fs::create_directory_symlink(hard_.path(), links.path() / "hard");
  fs::create_directory_symlink(floppy_.path(), links.path() / "floppy");
  platform::DriveMap map = io_->Files().Map();
  map.drives['C'] = links.path() / "hard";
  map.drives['D'] = links.path() / "floppy";
  io_ = std::make_unique<platform::HeadlessPlatform>(map);
  platform::Install(io_.get());

  io_->Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(Status(), Completed()) << io_->Dump();
  ExpectInstalledOn(hard_.path() / "VALM");
  EXPECT_EQ(hard_.Read("VALM.BAT"), kLauncher);

  io_->Type("d").Code(kEnter).Code(kEnter);
  RunUntilInputEnds(installer::kCopyForFriend);
  EXPECT_EQ(Status(), Completed()) << io_->Dump();
  ExpectInstalledOn(floppy_.path());

  io_->Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(Status(), Completed());
  EXPECT_EQ(io_->Text(49, 14, 24), std::string(24, ' ')) << "the directory was found";
  EXPECT_TRUE(fs::is_empty(hard_.path()));
  EXPECT_TRUE(fs::is_symlink(links.path() / "hard"));
}

TEST_F(InstallerTest, NothingIsInstalledOrRemovedThroughALinkInsideTheDrive) {
  valm_test::TempDir elsewhere;
  fs::create_directory_symlink(elsewhere.path(), hard_.path() / "VALM");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kInstall);
  EXPECT_EQ(Status(), Unable());
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));

  elsewhere.Write("VALMOR.EXE", "not ours to remove");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(elsewhere.Read("VALMOR.EXE"), "not ours to remove");
  EXPECT_TRUE(fs::is_symlink(hard_.path() / "VALM"));
}

TEST_F(InstallerTest, RemoveTakesAwayWhatAKilledInstallLeftAndTheDirectoryWithIt) {
  io_->Code(kEnter);
  Run(installer::kInstall);
  // A named temporary of a copy a SIGKILL ended, and one of the settings.
  hard_.Write("VALM/.VALMOR.HET.new-Ab12Cd", "half a library");
  hard_.Write("VALM/.VALMOR.DTA.new-zz9Yx8", "a whole block");
  io_->Code(kEnter);
  RunUntilInputEnds(installer::kRemove);
  EXPECT_EQ(Status(), Completed());
  EXPECT_FALSE(fs::exists(hard_.path() / "VALM"));
  EXPECT_TRUE(fs::is_empty(hard_.path()));
}

TEST_F(InstallerTest, InstallerScreenIsTakenDownAfterTheKey) {
  const auto before = io_->Screen();
  io_->Code(kEsc);
  Run(installer::kInstall);
  EXPECT_EQ(io_->Screen(), before);
}

}  // namespace
