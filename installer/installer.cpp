#include "installer/installer.h"

#include <string>
#include <string_view>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "installer/file_copier.h"
#include "platform/distributed_files.h"
#include "platform/platform.h"
#include "platform/words.h"
#include "settings/settings.h"

namespace installer {

char ChosenDrive = ' ';
bool InstallOk = false;

namespace {

constexpr int16_t kDriveColumn = 72;
constexpr int16_t kDriveRow = 13;

// The launcher in the root directory of the chosen drive: three lines, each
// ended by CR LF, and nothing after the last.
constexpr char kLauncherText[] = "@ECHO OFF\r\nCD\\VALM > nul\r\nVALMOR > nul\r\n";

int DriveNumber(char letter) { return letter - 'A'; }

bool WriteLauncher() {
  platform::DosFiles& files = platform::Files();
  platform::FileHandle launcher = files.Create(std::string(1, ChosenDrive) + ":\\VALM.BAT");
  if (launcher == platform::kNoFile) return false;
  const bool written = files.Write(launcher, kLauncherText, sizeof kLauncherText - 1);
  const bool closed = files.Close(launcher);
  return written && closed;
}

void InstallOnHardDisk(char current_drive) {
  console::WriteAt(platform::Word("installer.installing"), 45, 11);
  console::WriteAt(platform::Word("installer.not-from-hard-disk"), 45, 12);
  InstallOk = AskDrive(kInstall) && ChosenDrive != current_drive;
  if (!InstallOk) return;

  // The guard stays on from the directory to the launcher; the copier's
  // own GuardOn/GuardOff pairs nest inside it.
  settings::GuardOn();
  platform::Files().MakeDirectory(std::string(1, ChosenDrive) + ":\\VALM");
  // An existing directory is no failure; only a critical error is.
  InstallOk = !settings::CriticalErrorHappened();
  if (InstallOk) InstallOk = CopyProgramFiles(kIntoInstallDirectory);
  if (InstallOk) InstallOk = WriteLauncher();
  settings::GuardOff();
}

void CopyForFriend(char current_drive) {
  console::WriteAt(platform::Word("installer.copying"), 45, 11);
  console::WriteAt(platform::Word("installer.not-same-drive"), 45, 12);
  InstallOk = AskDrive(kCopyForFriend) && ChosenDrive != current_drive;
  if (!InstallOk) return;

  console::ShowScreen(console::kCopyInsertDisk, console::Show);
  uint8_t key = 0;
  do {
    key = console::ReadKey();
  } while (key != console::kEnter && key != console::kEsc);
  console::ShowScreen(console::kCopyInsertDisk, console::Hide);
  InstallOk = key == console::kEnter;
  if (InstallOk) InstallOk = CopyProgramFiles(kIntoCurrentDirectory);
}

}  // namespace

bool AskDrive(int16_t kind) {
  console::SetCursorShape(console::SavedCursorShape);
  console::WriteAt(platform::Word(kind == kCopyForFriend ? "installer.enter-receiving-drive"
                                                         : "installer.enter-hard-disk-drive"),
                   45, kDriveRow);
  console::GotoCell(kDriveColumn, kDriveRow);
  if (kind == kCopyForFriend) {
    ChosenDrive = ' ';
  } else {
    ChosenDrive = 'C';
    console::CursorPut(ChosenDrive);
    console::GotoCell(kDriveColumn, kDriveRow);
  }

  uint8_t key = 0;
  do {
    key = console::ReadKey();
    if ((key >= 'A' && key <= 'H') || (key >= 'a' && key <= 'h')) {
      ChosenDrive = static_cast<char>(key >= 'a' ? key - 'a' + 'A' : key);
      console::CursorPut(ChosenDrive);
      console::GotoCell(kDriveColumn, kDriveRow);
    }
  } while (key != console::kEnter && key != console::kEsc);

  console::SetCursorShape(platform::kHiddenCursor);
  return key == console::kEnter && ChosenDrive != ' ';
}

void RemoveFromHardDisk() {
  console::WriteAt(platform::Word("installer.removing"), 44, 11);
  if (AskDrive(kRemove)) {
    platform::DosFiles& files = platform::Files();
    // Where the program was started from, so that its own files (settings,
    // topics) are found there again afterwards.
    const int start_drive = files.GetDefaultDrive();
    const std::string start_directory =
        files.CurrentDirectory(static_cast<char>('A' + start_drive));

    settings::GuardOn();
    files.SelectDrive(DriveNumber(ChosenDrive));
    // A drive that cannot be selected leaves the old one current; its
    // \VALM must not be taken for the chosen drive's.
    const bool found =
        files.GetDefaultDrive() == DriveNumber(ChosenDrive) && files.ChangeDirectory("\\VALM");
    settings::GuardOff();

    if (!found) {
      console::WriteAt(platform::Word("installer.no-subdirectory"), 49, 14);
    } else {
      // Failures of deleting are not reported: what is gone is gone.
      for (const std::string_view name : platform::kInstalledFiles) files.Delete(name);
      // What a killed install or save left would keep the directory.
      files.ClearStaleTemporaries("");
      settings::GuardOn();
      files.ChangeDirectory(std::string(1, ChosenDrive) + ":\\");
      files.RemoveDirectory("\\VALM");
      files.Delete("valm.bat");
      settings::GuardOff();
    }

    // A directory removed above cannot be gone back to; the drive's root
    // stays current then.
    settings::GuardOn();
    files.SelectDrive(start_drive);
    files.ChangeDirectory(start_directory);
    settings::GuardOff();
  }
  InstallOk = true;
}

void ResetInstallerState() {
  ChosenDrive = ' ';
  InstallOk = false;
}

void Installer(int16_t mode) {
  console::ShowScreen(console::kInstaller, console::Show);
  const char current_drive = static_cast<char>('A' + platform::Files().GetDefaultDrive());
  switch (mode) {
    case kInstall:
      InstallOnHardDisk(current_drive);
      break;
    case kCopyForFriend:
      CopyForFriend(current_drive);
      break;
    case kRemove:
      RemoveFromHardDisk();
      break;
    default:
      InstallOk = false;
      break;
  }
  console::WriteAt(std::string(35, ' '), 45, 17);
  if (InstallOk) {
    console::WriteAt(platform::Word("installer.completed"), 57, 17);
  } else {
    console::WriteAt(platform::Word("installer.not-completed"), 53, 17);
  }
  console::WriteAt(platform::Word("installer.any-key"), 63, 18);
  console::ReadKey();
  console::ShowScreen(console::kInstaller, console::Hide);
}

}  // namespace installer
