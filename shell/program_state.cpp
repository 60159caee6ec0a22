#include "shell/program_state.h"

#include "console/input.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "installer/installer.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "reader/information_reader.h"
#include "screens/growth_calculator.h"
#include "settings/settings.h"
#include "shell/main_menu.h"

namespace shell {

void ResetAllState() {
  console::ResetScreenLibrary();
  console::ResetInputState();
  console::ResetTextScreenState();
  settings::ResetSettingsState();
  model::ResetModelState();
  model::ResetProjectionState();
  installer::ResetInstallerState();
  screens::ResetGrowthCalculatorState();
  reader::ResetReaderState();
  // Each subsystem with global state adds its reset here.
}

}  // namespace shell
