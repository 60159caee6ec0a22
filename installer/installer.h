// The installer of main-menu items 4, 5 and 6: copy for a friend, install
// on a hard disk with the launcher VALM.BAT, remove from a hard disk.
#pragma once

#include <cstdint>

namespace installer {

inline constexpr int16_t kInstall = 1;
inline constexpr int16_t kCopyForFriend = 2;
inline constexpr int16_t kRemove = 3;

// The drive letter chosen at the drive prompt (a space when none is) and
// the status of the operation, which the file copier sets too.
extern char ChosenDrive;
extern bool InstallOk;

// mode 1 install on a hard disk, 2 copy for a friend, 3 remove.
void Installer(int16_t mode);
// The drive prompt: kind 2 asks for a receiving drive, 1 and 3 for a hard
// disk (offering C). True when a drive was chosen and confirmed with Enter.
bool AskDrive(int16_t kind);
void RemoveFromHardDisk();

void ResetInstallerState();

}  // namespace installer
