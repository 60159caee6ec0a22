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
    Screen()[static_cast<std::size_t>(i)] = ' ';
    Screen()[static_cast<std::size_t>(i) + 1] = 0x07;
  }
  // The driver learns where the pointer rests; that moves nothing.
  MouseReport rest;
  rest.column = pointer_column_;
  rest.row = pointer_row_;
  Input().AddMouse(rest);
}

HeadlessPlatform::~HeadlessPlatform() = default;

HeadlessPlatform& HeadlessPlatform::Key(uint8_t character, uint8_t scan) {
  Event e;
  e.key = KeyStroke{character, scan};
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
      return PointerMove(0, -2);
    case 201:
      return PointerMove(-3, 0);
    case 202:
      return PointerMove(3, 0);
    case 203:
      return PointerMove(0, 2);
    default:
      break;
  }
  if (code >= 159 && code <= 181) return ScanKey(static_cast<uint8_t>(code - 100));
  return Key(code);
}

HeadlessPlatform& HeadlessPlatform::Report(MouseReport::Action action, int button) {
  Event e;
  e.is_key = false;
  e.mouse.action = action;
  e.mouse.button = button;
  e.mouse.column = pointer_column_;
  e.mouse.row = pointer_row_;
  script_.push_back(e);
  return *this;
}

HeadlessPlatform& HeadlessPlatform::PointerMove(int columns, int rows) {
  pointer_column_ = std::clamp(pointer_column_ + columns, 1, kColumns);
  pointer_row_ = std::clamp(pointer_row_ + rows, 1, kRows);
  return Report(MouseReport::kMotion, 0);
}

namespace {
// The report's button number of a button bit.
constexpr struct {
  uint16_t bit;
  int button;
} kButtons[] = {{1, 0}, {2, 2}};
}  // namespace

HeadlessPlatform& HeadlessPlatform::MouseButtons(uint16_t buttons) {
  for (const auto& b : kButtons) {
    if ((buttons & b.bit) == (scripted_buttons_ & b.bit)) continue;
    Report((buttons & b.bit) != 0 ? MouseReport::kPress : MouseReport::kRelease, b.button);
  }
  scripted_buttons_ = buttons;
  return *this;
}

HeadlessPlatform& HeadlessPlatform::PointerMoveWithButtons(int columns, int rows,
                                                           uint16_t buttons) {
  if (buttons == scripted_buttons_) return PointerMove(columns, rows);
  pointer_column_ = std::clamp(pointer_column_ + columns, 1, kColumns);
  pointer_row_ = std::clamp(pointer_row_ + rows, 1, kRows);
  return MouseButtons(buttons);
}

HeadlessPlatform& HeadlessPlatform::WheelUp() { return Report(MouseReport::kWheelUp, 0); }
HeadlessPlatform& HeadlessPlatform::WheelDown() { return Report(MouseReport::kWheelDown, 0); }

HeadlessPlatform& HeadlessPlatform::LeftClick() {
  return MouseButtons(scripted_buttons_ | 1).MouseButtons(scripted_buttons_ & ~1);
}
HeadlessPlatform& HeadlessPlatform::RightClick() {
  return MouseButtons(scripted_buttons_ | 2).MouseButtons(scripted_buttons_ & ~2);
}

HeadlessPlatform& HeadlessPlatform::TypeAhead(KeyStroke key) {
  Input().AddKey(key);
  return *this;
}

HeadlessPlatform& HeadlessPlatform::Now() {
  while (!script_.empty()) Deliver();
  return *this;
}

bool HeadlessPlatform::ScriptEmpty() const { return script_.empty() && !Input().Pending(); }

void HeadlessPlatform::Deliver() {
  const Event e = script_.front();
  script_.pop_front();
  if (e.is_key) {
    Input().AddKey(e.key);
  } else {
    Input().AddMouse(e.mouse);
  }
}

void HeadlessPlatform::Pump() {
  if (!script_.empty() && !Input().Pending()) Deliver();
}

void HeadlessPlatform::Block() {
  if (script_.empty()) throw ScriptExhausted();
  Deliver();
}

std::string HeadlessPlatform::Row(int row) const { return Text(1, row, 80); }

std::string HeadlessPlatform::Text(int column, int row, int length) const {
  std::string out;
  const int start = CellOffset(column, row);
  for (int i = 0; i < length && start + 2 * i < kScreenBytes; ++i) {
    out.push_back(static_cast<char>(Screen()[static_cast<std::size_t>(start + 2 * i)]));
  }
  return out;
}

uint8_t HeadlessPlatform::Attr(int column, int row) const {
  return Screen()[static_cast<std::size_t>(CellOffset(column, row) + 1)];
}

uint8_t HeadlessPlatform::Char(int column, int row) const {
  return Screen()[static_cast<std::size_t>(CellOffset(column, row))];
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

void HeadlessPlatform::Exit(int code) { throw ProgramExit{code}; }

void HeadlessPlatform::RunTimeError(int code, std::string_view what) {
  throw RunTimeStop{code, std::string(what)};
}

}  // namespace platform
