// What the fuzz targets share: one scratch directory as drive A for the
// whole fuzzing run, a fresh headless program in it for every input, and
// a check that stops the run with a message when a property fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"

namespace valm_fuzz {

// The scratch directory, made on first use and removed when the run ends.
const std::filesystem::path& Scratch();

// Writes a file of the scratch directory with the given bytes.
void WriteFile(const std::string& name, std::string_view bytes);
void RemoveFile(const std::string& name);

// A new run of the program on the scratch directory: a fresh in-memory
// platform installed and all global state reset.
platform::HeadlessPlatform& FreshProgram();

// The placed screen library of the tests, built once and copied into the
// library for every input (building it is most of the cost of an input).
void InstallPlacedLibrary();

// A failed property: prints what failed and aborts, which libFuzzer
// reports as a crash with the input that caused it.
[[noreturn]] void Fail(const std::string& what);

}  // namespace valm_fuzz

// A macro so that the message is only built when the property fails: the
// checks run millions of times.
#define FUZZ_CHECK(holds, what)            \
  do {                                     \
    if (!(holds)) ::valm_fuzz::Fail(what); \
  } while (false)
