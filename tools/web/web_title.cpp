// The title as the browser page draws it before the program has loaded:
// the program run headless on each edition's program directory, the first
// screen it shows (characters and attributes), its cursor, the text the page
// reads out for it, and the VGA font, as JSON for the page.
//
//   valm_web_title OUT.json LANGUAGE=RUN_DIR...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/screen_text.h"
#include "tools/fonts/vga_font.h"
#include "tools/screens/screenshot.h"

namespace {

std::string Base64(const uint8_t* bytes, std::size_t size) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    const uint32_t n = static_cast<uint32_t>(bytes[i] << 16) |
                       (i + 1 < size ? static_cast<uint32_t>(bytes[i + 1] << 8) : 0) |
                       (i + 2 < size ? bytes[i + 2] : 0);
    out += kDigits[n >> 18];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < size ? kDigits[n & 63] : '=';
  }
  return out;
}

// A JSON string that can stand inside an HTML script element as it is.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: valm_web_title OUT.json LANGUAGE=RUN_DIR...\n");
    return 2;
  }
  std::string json =
      "{\"font\":" + JsonString(Base64(vga_font::kGlyphs[0].data(), sizeof(vga_font::kGlyphs))) +
      ",\"screens\":{";
  for (int i = 2; i < argc; ++i) {
    const std::string_view edition = argv[i];
    const std::size_t equals = edition.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      std::fprintf(stderr, "%s: not LANGUAGE=RUN_DIR\n", argv[i]);
      return 2;
    }
    const std::string_view language = edition.substr(0, equals);
    const screen_tools::FirstFrame frame = screen_tools::TakeFirstFrame(edition.substr(equals + 1));
    if (!frame.ok) {
      std::fprintf(stderr, "%s: %s\n", argv[i], frame.error.c_str());
      return 1;
    }
    const platform::web::ScreenText text = platform::web::ReadScreenText(frame.screen.data());
    if (i > 2) json += ',';
    json += JsonString(language) +
            ":{\"cells\":" + JsonString(Base64(frame.screen.data(), frame.screen.size())) +
            ",\"cursor\":[" + std::to_string(frame.cursor_row) + ',' +
            std::to_string(frame.cursor_column) + ',' + std::to_string(frame.cursor_shape) +
            "],\"text\":" + JsonString(platform::web::PageText(text)) +
            ",\"highlighted\":" + std::to_string(text.highlighted_row) + '}';
  }
  json += "}}\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << json;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
