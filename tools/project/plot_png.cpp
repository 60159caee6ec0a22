// The chart's shapes painted into pixels: anti-aliased lines and dots, and
// the program's VGA font for the text.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "tools/fonts/vga_font.h"
#include "tools/project/chart_file.h"
#include "tools/project/plot.h"

namespace project {

namespace {

// libpng's messages stay inside: the tool names the reason itself.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

void WriteData(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<ChartFile*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, file->Stream()) != size) {
    file->Failed(errno);
    png_error(png, "write");
  }
}

void FlushData(png_structp) {}

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width * height) * 3, 0xFF),
        cover_(static_cast<std::size_t>(width * height), 0.0f) {}

  void Fill(const Box& b) {
    const int x0 = std::max(0, static_cast<int>(std::lround(b.x)));
    const int y0 = std::max(0, static_cast<int>(std::lround(b.y)));
    const int x1 = std::min(width_, static_cast<int>(std::lround(b.x + b.width)));
    const int y1 = std::min(height_, static_cast<int>(std::lround(b.y + b.height)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Blend(x, y, b.fill, 1);
    Draw(Stroke{{{b.x, b.y},
                 {b.x + b.width, b.y},
                 {b.x + b.width, b.y + b.height},
                 {b.x, b.y + b.height},
                 {b.x, b.y}},
                b.edge,
                1,
                0});
  }

  // Each pixel takes the stroke's colour once, at the largest coverage any
  // piece gives it, so the joints are not painted darker.
  void Draw(const Stroke& s) {
    const double on = s.dash == 1 ? 12 : s.dash == 2 ? 2 : 1e18;
    const double off = s.dash == 1 ? 8 : s.dash == 2 ? 7 : 0;
    double along = 0;  // distance into the current dash period
    for (std::size_t i = 1; i < s.points.size(); ++i) {
      const Point a = s.points[i - 1];
      const Point b = s.points[i];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      double t = 0;
      while (t < length) {
        const bool drawing = along < on;
        const double step = std::min(length - t, drawing ? on - along : on + off - along);
        if (drawing) {
          const Point p{a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length};
          const Point q{a.x + (b.x - a.x) * (t + step) / length,
                        a.y + (b.y - a.y) * (t + step) / length};
          Cover(p, q, s.width / 2);
        }
        t += step;
        along += step;
        if (along >= on + off) along = 0;
      }
    }
    Composite(s.colour);
  }

  void Draw(const Dot& d) {
    Disc(d.at, d.radius + 1.5);
    Composite(d.edge);
    Disc(d.at, d.radius);
    Composite(d.fill);
  }

  void Draw(const Label& l) {
    const int scale = l.size >= 24 ? 2 : 1;
    std::vector<int> glyphs;
    for (std::size_t i = 0; i < l.text.size(); ++i) {
      const auto c = static_cast<unsigned char>(l.text[i]);
      if ((c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
      glyphs.push_back(c >= ' ' && c <= '~' ? c : '?');
    }
    const int text_width = static_cast<int>(glyphs.size()) * 8 * scale;
    int x = static_cast<int>(std::lround(l.at.x));
    if (l.anchor == Anchor::kMiddle) x -= text_width / 2;
    if (l.anchor == Anchor::kEnd) x -= text_width;
    const int top = static_cast<int>(std::lround(l.at.y)) - 12 * scale;
    for (int g : glyphs) {
      for (int row = 0; row < 16 * scale; ++row)
        for (int col = 0; col < 8 * scale; ++col) {
          const uint8_t bits = vga_font::kGlyphs[static_cast<std::size_t>(g)][row / scale];
          if (bits & (0x80 >> (col / scale))) Blend(x + col, top + row, l.colour, 1);
        }
      x += 8 * scale;
    }
  }

  // The title and description go into text chunks, as the SVG's do. A
  // failed write ends the image with the reason kept in file; libpng says
  // nothing of its own.
  bool Write(ChartFile& file, const Drawing& drawing) const {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return false;
    }
    png_set_write_fn(png, &file, WriteData, FlushData);
    // A chart is flat colours: the up filter alone compresses them within a
    // few per cent of libpng's per-row choice, which took half the time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_text text[2] = {};
    text[0].compression = text[1].compression = PNG_TEXT_COMPRESSION_NONE;
    text[0].key = const_cast<char*>("Title");
    text[0].text = const_cast<char*>(drawing.title.c_str());
    text[1].key = const_cast<char*>("Description");
    text[1].text = const_cast<char*>(drawing.description.c_str());
    png_set_text(png, info, text, 2);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y) {
      png_write_row(png, &pixels_[static_cast<std::size_t>(y * width_) * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
  }

 private:
  void Blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[static_cast<std::size_t>(y * width_ + x) * 3];
    const uint8_t rgb[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
      p[k] = static_cast<uint8_t>(std::lround(p[k] + (rgb[k] - p[k]) * alpha));
    }
  }

  void Touch(int x, int y, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    float& c = cover_[static_cast<std::size_t>(y * width_ + x)];
    c = std::max(c, std::min(coverage, 1.0f));
    left_ = std::min(left_, x);
    right_ = std::max(right_, x);
    top_ = std::min(top_, y);
    bottom_ = std::max(bottom_, y);
  }

  void Cover(Point a, Point b, double half) {
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1));
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double t =
            length2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0, 1.0) : 0;
        const double d = std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
        Touch(x, y, static_cast<float>(half + 0.5 - d));
      }
  }

  void Disc(Point c, double radius) { Cover(c, c, radius); }

  void Composite(Rgb colour) {
    for (int y = top_; y <= bottom_; ++y)
      for (int x = left_; x <= right_; ++x) {
        float& c = cover_[static_cast<std::size_t>(y * width_ + x)];
        if (c > 0) Blend(x, y, colour, c);
        c = 0;
      }
    left_ = top_ = 1 << 30;
    right_ = bottom_ = -1;
  }

  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  std::vector<float> cover_;
  int left_ = 1 << 30, right_ = -1, top_ = 1 << 30, bottom_ = -1;
};

}  // namespace

bool WritePng(const Drawing& drawing, const std::string& path, std::string& error) {
  Canvas canvas(drawing.width, drawing.height);
  for (const Shape& shape : drawing.shapes) {
    switch (shape.kind) {
      case Shape::Kind::kBox:
        canvas.Fill(shape.box);
        break;
      case Shape::Kind::kStroke:
        canvas.Draw(shape.stroke);
        break;
      case Shape::Kind::kDot:
        canvas.Draw(shape.dot);
        break;
      case Shape::Kind::kLabel:
        canvas.Draw(shape.label);
        break;
    }
  }
  ChartFile file;
  if (!file.Open(path, error)) return false;
  if (!canvas.Write(file, drawing)) file.Failed(errno != 0 ? errno : EIO);
  return file.Commit(error);
}

}  // namespace project
