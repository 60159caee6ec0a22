// Whether a file the user loads into the browser edition can be the
// settings file: the page refuses a file that is not one, so that loading
// the wrong file changes nothing. Part of the program's entry point, which
// sits above the console layer that defines the settings block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::web {

// Empty when the bytes can be a settings file; otherwise the sentence the
// page shows.
std::string SettingsFileProblem(const uint8_t* bytes, std::size_t size);

}  // namespace platform::web
