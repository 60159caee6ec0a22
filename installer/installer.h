// The installer of main-menu items 4, 5 and 6: copy for a friend, install
// on a hard disk with the launcher VALM.BAT, remove from a hard disk.
#pragma once

#include <cstdint>

namespace installer {

// mode 1 install on a hard disk, 2 copy for a friend, 3 remove.
void Installer(int16_t mode);

}  // namespace installer
