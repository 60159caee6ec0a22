// The program's loading and saving of the settings file, with the boxes
// that tell the user when either fails.
#pragma once

namespace console {

// True when the block is in memory; false when the file was not read and
// the user gave up at the load-failure box (Enter tries again, Esc gives
// up).
bool LoadSettings();
// Writes the block; a failure shows the save-failure box until a key. The
// block in memory is unchanged either way.
void SaveSettings();

}  // namespace console
