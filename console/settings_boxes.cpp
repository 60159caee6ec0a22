#include "console/settings_boxes.h"

#include <cstdint>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "settings/settings.h"

namespace console {

bool LoadSettings() {
  while (!settings::ReadSettingsFile().loaded) {
    ShowScreen(kSettingsLoadFailed, Show);
    uint8_t code = 0;
    do {
      code = ReadInput();
    } while (code != kEsc && code != kEnter);
    ShowScreen(kSettingsLoadFailed, Hide);
    if (code == kEsc) return false;
  }
  return true;
}

void SaveSettings() {
  if (settings::WriteSettingsFile() == settings::SaveResult::kSaved) return;
  ShowScreen(kSettingsSaveFailed, Show);
  ReadKey();
  ShowScreen(kSettingsSaveFailed, Hide);
}

}  // namespace console
