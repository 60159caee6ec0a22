#include "tools/screens/screen_image.h"

#include <png.h>

#include "platform/terminal/palette.h"
#include "tools/fonts/vga_font.h"

namespace screen_tools {

std::vector<uint8_t> RenderScreen(const TextScreen& screen, const CursorMark& cursor) {
  std::vector<uint8_t> image(static_cast<size_t>(kImageWidth * kImageHeight * 3));
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = screen[static_cast<size_t>((row * 80 + col) * 2)];
      const uint8_t attr = screen[static_cast<size_t>((row * 80 + col) * 2 + 1)];
      // The colours the terminal shows; the high bit of the attribute blinks.
      const platform::terminal::Rgb fg = platform::terminal::VgaColour(attr & 0x0F);
      const platform::terminal::Rgb bg = platform::terminal::VgaColour((attr >> 4) & 0x07);
      const bool cursor_here = cursor.visible && cursor.row == row && cursor.column == col;
      for (int y = 0; y < vga_font::kGlyphHeight; ++y) {
        const uint8_t bits =
            cursor_here && y >= 14 ? 0xFF : vga_font::kGlyphs[ch][static_cast<size_t>(y)];
        for (int x = 0; x < vga_font::kGlyphWidth; ++x) {
          const platform::terminal::Rgb& c = (bits & (0x80 >> x)) ? fg : bg;
          uint8_t* px =
              &image[static_cast<size_t>(((row * 16 + y) * kImageWidth + col * 8 + x) * 3)];
          px[0] = c.r;
          px[1] = c.g;
          px[2] = c.b;
        }
      }
    }
  return image;
}

bool WriteImagePng(const std::string& path, const std::vector<uint8_t>& pixels) {
  if (pixels.size() != static_cast<size_t>(kImageWidth * kImageHeight * 3)) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kImageWidth;
  image.height = kImageHeight;
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
  png_image_free(&image);
  return ok;
}

bool ReadImagePng(const std::string& path, std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  if (image.width != kImageWidth || image.height != kImageHeight) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  png_image_free(&image);
  return ok;
}

}  // namespace screen_tools
