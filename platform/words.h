// The few words the program and its platform write themselves rather than
// take from a picture, a page or the read-me: the installer's status lines,
// the run-time error report and the terminal-too-small request. They are
// read from the words file of the program's directory, so a directory that
// holds another language's files speaks that language throughout; without
// one, the English words the build compiled in from the same source.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/distributed_files.h"

namespace platform {

using WordTable = std::map<std::string, std::string, std::less<>>;

// A words file's lines: `key = "text"`, blank lines and '#' comments. The
// bytes inside the quotes are kept as they are. nullopt, with the number
// of the first bad line, when a line is neither.
std::optional<WordTable> ParseWords(std::string_view text, int* bad_line = nullptr);

// The English words the build compiled in (code page 437 bytes).
const WordTable& DefaultWords();

// Takes the words of the file (code page 437), each key it lacks or a file
// that is missing or malformed keeping its English words. Called by each
// backend with its program directory's file before the program starts.
void LoadWords(const std::filesystem::path& file);

// The text of a key in force; the key itself if no table has it, so that a
// misspelt key shows on the screen rather than nothing.
const std::string& Word(std::string_view key);

// Word(key) with each {name} of the pairs replaced by its value.
std::string FillWord(std::string_view key,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The one line of the run-time error report: the code, its name and what
// failed (a file's name), in the words in force.
std::string RunTimeErrorReport(int code, std::string_view what);

}  // namespace platform
