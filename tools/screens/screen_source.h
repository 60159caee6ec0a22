// The readable source of one picture, VALMOR.HET, the file of the library's
// 97 pictures back to back, and VALMOWN.HET, the project's own pictures
// (entries 97 on) in the same source format.
//
// A source file is named NNN-role.txt (NNN the entry number) and reads:
//
//   # comment lines start with '#'
//   save 1                     save flag: 0 or 1
//   size 68x25                 width x height; must give the entry's cells
//   at 13 1                    left column and top row of the rectangle
//   colour r 4B light cyan on red    a letter of the colour layer, its
//                                    attribute in hex, a free description
//   glyphs                     then height lines |...|, width glyphs each
//   colours                    then height lines |...|, width letters each
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_entries.h"
#include "console/screen_library.h"

namespace screen_tools {

inline constexpr int kEntryCount = console::kScreenCount;
inline constexpr int kChunkBytes = console::kChunkBytes;
// 93 chunks: the loader reads whole chunks, and the entries end in the 93rd.
inline constexpr int kLibraryFileBytes = 93 * kChunkBytes;

// The project's own pictures: numbered on from the library's.
inline constexpr int kFirstOwnEntry = console::kFirstOwnPicture;
inline constexpr int kOwnEntryCount = console::kOwnPictureCount;

// The cells of a library entry by the table of lengths; -1 for the
// project's own, whose headers give their size.
int EntryCells(int entry);
// Entries shown with modes Show, Hide or Toggle need a save buffer.
bool EntryNeedsSaveFlag(int entry);

struct Picture {
  int entry = -1;
  uint8_t save = 0;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<uint8_t> cells;  // character, attribute; row by row

  uint8_t Char(int col, int row) const;  // screen coordinates, from 1
  uint8_t Attr(int col, int row) const;
  bool Holds(int col, int row) const;
};

struct ParseResult {
  bool ok = false;
  Picture picture;
  std::string error;  // "file:line: what is wrong"
};

// The entry number of a source file name ("075-main-menu.txt" gives 75,
// "097-chart-frame.txt" 97),
// or -1 when the name is not one of a picture source.
int EntryFromFileName(std::string_view file_name);

// Parses and checks one source. `file` names it in messages; the entry
// number comes from its file name.
ParseResult ParsePictureSource(std::string_view text, const std::string& file);

// The entry's bytes as stored: save flag, width, height, left, top, cells.
std::vector<uint8_t> EntryBytes(const Picture& picture);

// All 97 entries back to back, padded with zero bytes to whole chunks.
std::vector<uint8_t> LibraryBytes(const std::array<Picture, kEntryCount>& pictures);

struct CompileResult {
  bool ok = false;
  std::vector<std::string> errors;
  std::array<Picture, kEntryCount> pictures;
};

// Reads every NNN-*.txt of `dir`; every entry 0-96 exactly once.
CompileResult CompileSourceDirectory(const std::filesystem::path& dir);

struct LibraryReadResult {
  bool ok = false;
  std::string error;
  std::array<Picture, kEntryCount> pictures;
};

// Splits a library file into its entries by the program's own table of
// entry lengths, console::ScreenLengths.
LibraryReadResult ReadLibrary(const std::vector<uint8_t>& bytes);

struct OwnCompileResult {
  bool ok = false;
  std::vector<std::string> errors;
  std::vector<Picture> pictures;  // entry kFirstOwnEntry first
};

// Reads every NNN-*.txt of `dir`: entries 97 on, each once, none left out.
OwnCompileResult CompileOwnDirectory(const std::filesystem::path& dir);

// The own pictures back to back; each entry's header gives its length.
std::vector<uint8_t> OwnPictureBytes(const std::vector<Picture>& pictures);

struct OwnReadResult {
  bool ok = false;
  std::string error;
  std::vector<Picture> pictures;
};

OwnReadResult ReadOwnPictures(const std::vector<uint8_t>& bytes);

}  // namespace screen_tools
