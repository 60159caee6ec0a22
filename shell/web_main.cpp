// The browser edition's entry point: the drives in the browser's storage
// (mounted and loaded by the page before main runs), the distributed files
// put on drive A, and then the same program as VALMOR.EXE.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/distributed_files.h"
#include "platform/platform.h"
#include "platform/same_content.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_platform.h"
#include "settings/settings.h"
#include "shell/main_menu.h"
#include "tools/fonts/vga_font.h"

namespace {

namespace fs = std::filesystem;

// Where the page unpacks the distributed files, and the drives' roots.
const fs::path kShipped = "/shipped";
const fs::path kDriveA = "/drives/A";
const fs::path kDriveC = "/drives/C";

// Copies a file in one read and one write: the library's copy_file goes
// byte by byte here, a large part of the start before the first frame.
void CopyWhole(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(from, error);
  std::ifstream in(from, std::ios::binary);
  if (error || !in) return;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The program's own files are refreshed from the distribution when they
// differ, so a new edition of the site brings its new texts and a change of
// language the other edition's; the settings file is the user's, shared by
// both languages, and is put there only when it is missing. Another
// language's pictures, pages, read-me and words lie in /shipped/LANGUAGE.
void PutShippedFiles(std::string_view language) {
  std::error_code error;
  fs::create_directories(kDriveA, error);
  const fs::path own = fs::is_directory(kShipped / language) ? kShipped / language : kShipped;
  for (const std::string_view name : platform::kInstalledFiles) {
    const bool shared = name == platform::kSettingsFile || name == platform::kProgramFile;
    const fs::path from = (shared ? kShipped : own) / name;
    if (name == platform::kSettingsFile) {
      if (!fs::exists(kDriveA / name, error)) CopyWhole(from, kDriveA / name);
    } else if (!platform::SameContent(from, kDriveA / name)) {
      CopyWhole(from, kDriveA / name);
    }
  }
}

std::string problem;

}  // namespace

// For the page: a key event as the PC key it stands for, packed as
// character + 256 * scan code, or -1 when the program has no use for it.
extern "C" EMSCRIPTEN_KEEPALIVE int valm_key_from_browser(const char* key, const char* code,
                                                          int modifiers) {
  platform::web::KeyModifiers mods{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                                   (modifiers & 8) != 0};
  std::optional<platform::KeyStroke> stroke = platform::web::KeyFromBrowser(key, code, mods);
  if (!stroke) return -1;
  return stroke->character | stroke->scan << 8;
}

// For the page: why a loaded file cannot be the settings file, or "" when
// it can, in the program's words (code page 437) made UTF-8. The text lives
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* valm_settings_file_problem(const uint8_t* bytes,
                                                                       int size) {
  problem.clear();
  for (const char c : settings::SettingsFileProblem(bytes, static_cast<std::size_t>(size))) {
    platform::AppendUtf8(problem, platform::Cp437ToUnicode(static_cast<uint8_t>(c)));
  }
  return problem.c_str();
}

// For the page: the 256 glyphs of the VGA font, 16 rows of one byte each.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* valm_font_glyphs() {
  static_assert(sizeof(vga_font::kGlyphs) == 256 * vga_font::kGlyphHeight);
  return vga_font::kGlyphs[0].data();
}

// The page passes the language it shows: --language es (English without).
int main(int argc, char** argv) {
  // Emscripten starts a program with the umask 0777, under which the files
  // it creates could not be read back; a login shell's is 022.
  ::umask(022);
  const bool chosen = argc == 3 && std::string_view(argv[1]) == "--language";
  PutShippedFiles(chosen ? std::string_view(argv[2]) : std::string_view("en"));
  platform::DriveMap map;
  map.drives['A'] = kDriveA;
  map.drives['C'] = kDriveC;
  map.create_on_use.insert('C');
  map.current = 'A';
  std::unique_ptr<platform::Platform> web = platform::CreateWebPlatform(std::move(map));
  platform::Install(web.get());
  shell::ProgramMain();
}
