// The information reader of main-menu item 9: the topic menu and the
// two-column pages of the topic file VALMOR.SCR.
#pragma once

namespace reader {

void InformationReader();

void ResetReaderState();

}  // namespace reader
