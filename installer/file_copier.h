// The copier of the program's five files from the current directory to the
// chosen drive, with its progress and error lines on the installer screen.
#pragma once

#include <cstdint>
#include <string>

namespace installer {

// Destination styles: into drive:\valm\ (install), or into the current
// directory of the receiving drive (copy for a friend).
inline constexpr int16_t kIntoInstallDirectory = 1;
inline constexpr int16_t kIntoCurrentDirectory = 2;

// Copies the five files in order. False when any of them failed, so that
// a partial copy is never reported as done.
bool CopyProgramFiles(int16_t style);
// Copy one file in 128-byte records (the last one completed with zero
// bytes), or in whole 1911-byte topic records; each says whether the copy
// is whole.
bool BlockCopy(const std::string& name, int16_t style);
bool RecordCopy(const std::string& name, int16_t style);

}  // namespace installer
