#include "platform/headless/headless_platform.h"

#include <algorithm>

namespace platform {

namespace {
DriveMap MapOf(const std::filesystem::path& directory) {
  DriveMap map;
  map.drives['A'] = directory;
  map.current = 'A';
  return map;
}
}  // namespace

HeadlessPlatform::HeadlessPlatform(const std::filesystem::path& directory)
    : HeadlessPlatform(MapOf(directory)) {}

HeadlessPlatform::HeadlessPlatform(DriveMap map)
    : files_(std::make_unique<DosFiles>(std::move(map))) {
  // A blank screen in the display's default colours.
  for (int i = 0; i < kScreenBytes; i += 2) {
    video_[static_cast<std::size_t>(i)] = ' ';
    video_[static_cast<std::size_t>(i) + 1] = 0x07;
  }
}

HeadlessPlatform::~HeadlessPlatform() = default;

HeadlessPlatform& HeadlessPlatform::Key(uint8_t character, uint8_t scan) {
  Event e{Event::kKey, KeyStroke{character, scan}};
  script_.push_back(e);
  return *this;
}

HeadlessPlatform& HeadlessPlatform::ScanKey(uint8_t scan) { return Key(0, scan); }

HeadlessPlatform& HeadlessPlatform::Type(std::string_view text) {
  for (char c : text) Key(static_cast<uint8_t>(c));
  return *this;
}

HeadlessPlatform& HeadlessPlatform::Code(uint8_t code) {
  switch (code) {
    case 200:
      return MouseMove(0, -16);
    case 201:
      return MouseMove(-24, 0);
    case 202:
      return MouseMove(24, 0);
    case 203:
      return MouseMove(0, 16);
    default:
      break;
  }
  if (code >= 159 && code <= 181) return ScanKey(static_cast<uint8_t>(code - 100));
  return Key(code);
}

HeadlessPlatform& HeadlessPlatform::MouseMove(int dx, int dy) {
  Event e{Event::kMouseMove, {}};
  e.dx = dx;
  e.dy = dy;
  script_.push_back(e);
  return *this;
}

HeadlessPlatform& HeadlessPlatform::MouseButtons(uint16_t buttons) {
  Event e{Event::kMouseButtons, {}};
  e.buttons = buttons;
  script_.push_back(e);
  return *this;
}

HeadlessPlatform& HeadlessPlatform::MouseMoveWithButtons(int dx, int dy, uint16_t buttons) {
  Event e{Event::kMouseBoth, {}};
  e.dx = dx;
  e.dy = dy;
  e.buttons = buttons;
  script_.push_back(e);
  return *this;
}

void HeadlessPlatform::Apply(const Event& e) {
  if (e.kind == Event::kMouseMove || e.kind == Event::kMouseBoth) {
    mouse_.x = static_cast<int16_t>(mouse_.x + e.dx);
    mouse_.y = static_cast<int16_t>(mouse_.y + e.dy);
  }
  if (e.kind == Event::kMouseButtons || e.kind == Event::kMouseBoth) mouse_.buttons = e.buttons;
}

HeadlessPlatform& HeadlessPlatform::LeftClick() { return MouseButtons(1).MouseButtons(0); }
HeadlessPlatform& HeadlessPlatform::RightClick() { return MouseButtons(2).MouseButtons(0); }

HeadlessPlatform& HeadlessPlatform::TypeAhead(KeyStroke key) {
  buffer_.push_back(key);
  return *this;
}

bool HeadlessPlatform::ScriptEmpty() const { return script_.empty() && buffer_.empty(); }

std::string HeadlessPlatform::Row(int row) const { return Text(1, row, 80); }

std::string HeadlessPlatform::Text(int column, int row, int length) const {
  std::string out;
  const int start = CellOffset(column, row);
  for (int i = 0; i < length && start + 2 * i < kScreenBytes; ++i) {
    out.push_back(static_cast<char>(video_[static_cast<std::size_t>(start + 2 * i)]));
  }
  return out;
}

uint8_t HeadlessPlatform::Attr(int column, int row) const {
  return video_[static_cast<std::size_t>(CellOffset(column, row) + 1)];
}

uint8_t HeadlessPlatform::Char(int column, int row) const {
  return video_[static_cast<std::size_t>(CellOffset(column, row))];
}

std::string HeadlessPlatform::Dump() const {
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    std::string line = Row(r);
    for (char& c : line) {
      auto u = static_cast<unsigned char>(c);
      if (u < 32 || u >= 127) c = u == 0 ? ' ' : '#';
    }
    out += line + "\n";
  }
  return out;
}

void HeadlessPlatform::SetCursorPosition(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

bool HeadlessPlatform::KeyWaiting() {
  return !buffer_.empty() || (!script_.empty() && script_.front().kind == Event::kKey);
}

KeyStroke HeadlessPlatform::ReadKey() {
  if (!buffer_.empty()) {
    KeyStroke k = buffer_.front();
    buffer_.pop_front();
    return k;
  }
  // Mouse events that come first change the driver's state while the
  // program waits for a key, as they would on a real machine.
  while (!script_.empty()) {
    Event e = script_.front();
    script_.pop_front();
    if (e.kind == Event::kKey) return e.key;
    Apply(e);
  }
  throw ScriptExhausted();
}

void HeadlessPlatform::MouseReset() { mouse_ = MouseStatus{0, 320, 96}; }

MouseStatus HeadlessPlatform::MouseRead() {
  if (!script_.empty() && script_.front().kind != Event::kKey) {
    Event e = script_.front();
    script_.pop_front();
    Apply(e);
  }
  return mouse_;
}

void HeadlessPlatform::MouseSetPosition(int16_t x, int16_t y) {
  mouse_.x = x;
  mouse_.y = y;
}

void HeadlessPlatform::WaitForInput() {
  if (buffer_.empty() && script_.empty()) throw ScriptExhausted();
}

void HeadlessPlatform::Exit(int code) { throw ProgramExit{code}; }

void HeadlessPlatform::RunTimeError(int code, std::string_view what) {
  throw RunTimeStop{code, std::string(what)};
}

}  // namespace platform
