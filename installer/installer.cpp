#include "installer/installer.h"

namespace installer {

void Installer(int16_t mode) { (void)mode; }

}  // namespace installer
