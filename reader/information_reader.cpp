#include "reader/information_reader.h"

#include <array>
#include <cstdint>
#include <string>

#include "console/highlight_bar.h"
#include "console/input.h"
#include "console/number_fields.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/settings_boxes.h"
#include "console/text_screen.h"
#include "formats/topic_file.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace reader {

namespace {

constexpr const console::HighlightBar& kMenuBar = console::kTopicMenuBar;
constexpr auto kLeaveItem = static_cast<int16_t>(kMenuBar.rows.size() - 1);

constexpr char kTopicFile[] = "VALMOR.SCR";
constexpr std::size_t kRecordBytes = formats::kTopicRecordBytes;
constexpr int kLineChars = 39;
constexpr int kLeftLines = 25;
constexpr int16_t kRightColumn = 42;
constexpr uint8_t kDivider = 179;
constexpr int16_t kDividerColumn = 40;
constexpr char kKeyHint[] = "pgup    pgdn    esc   '?' for help";
constexpr int16_t kKeyHintColumn = 45;
constexpr int16_t kNoPage = 1000;

constexpr console::CellRun kColourShown = console::kReaderColourShownRun[0];
constexpr console::CellRun kColourField = console::kReaderColourFieldRun[0];
constexpr console::CellRun kTopicFileName = console::kTopicFileNameRun[0];

using Screen = console::WholeScreen;

// The blank page in the reader's colours, the screen under the topic menu
// and the one under the open topic (the topic menu).
Screen PageFrame{};
Screen MenuSave{};
Screen TopicSave{};

struct OpenTopic {
  const formats::Topic* topic = nullptr;
  platform::FileHandle file = platform::kNoFile;
  int16_t requested = kNoPage;
  int16_t current = kNoPage;
};

uint8_t* Cell(Screen& screen, int row, int column) {
  return screen.data() + platform::CellOffset(column, row);
}

uint8_t DimmedColour(uint8_t colour) { return (colour & 0x0F) > 8 ? colour - 8 : colour; }

void BuildPageFrame() {
  const uint8_t colour = settings::ReaderColour();
  for (std::size_t i = 0; i < PageFrame.size(); i += 2) {
    PageFrame[i] = ' ';
    PageFrame[i + 1] = colour;
  }
  for (int row = 1; row <= 25; ++row) *Cell(PageFrame, row, kDividerColumn) = kDivider;
  const uint8_t dimmed = DimmedColour(colour);
  for (std::size_t i = 0; i + 1 < sizeof kKeyHint; ++i) {
    uint8_t* cell = Cell(PageFrame, 25, kKeyHintColumn + static_cast<int>(i));
    cell[0] = static_cast<uint8_t>(kKeyHint[i]);
    cell[1] = dimmed;
  }
}

// Draws the requested page, brought into the topic's records, unless it is
// the one already shown. A record that cannot be read stops the program.
void ShowPage(OpenTopic& open) {
  if (open.requested > open.topic->last_record) open.requested = open.topic->last_record;
  if (open.requested < open.topic->first_record) open.requested = open.topic->first_record;
  if (open.requested == open.current) return;

  console::RestoreWholeScreen(PageFrame);  // the blank page
  open.current = open.requested;
  std::array<uint8_t, kRecordBytes> record{};
  platform::DosFiles& files = platform::Files();
  const bool read = files.Seek(open.file, kRecordBytes * static_cast<std::size_t>(open.current)) &&
                    files.ReadRecords(open.file, record.data(), kRecordBytes, 1) == 1;
  if (!read) {
    platform::Current().RunTimeError(
        platform::kDiskReadError,
        "cannot read page " + std::to_string(open.current) + " of " + kTopicFile);
  }
  for (int line = 0; line < 49; ++line) {
    const int row = line < kLeftLines ? line + 1 : line - kLeftLines + 1;
    const int column = line < kLeftLines ? 1 : kRightColumn;
    uint8_t* cell = console::Cell(static_cast<int16_t>(column), static_cast<int16_t>(row));
    for (int c = 0; c < kLineChars; ++c) {
      cell[2 * c] = record[static_cast<std::size_t>(line * kLineChars + c)];
    }
  }
}

bool ValidColour(const std::string& text, uint8_t& colour) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value >= 128) return false;
  colour = static_cast<uint8_t>(value);
  return true;
}

void ChangeColour(OpenTopic& open) {
  console::ShowScreen(console::kReaderColour, console::Paint);
  console::SetCursorShape(console::SavedCursorShape);
  const std::string shown = std::to_string(settings::ReaderColour());
  console::WriteAt(
      std::string(static_cast<std::size_t>(kColourShown.Width()) - shown.size(), ' ') + shown,
      kColourShown.first, kColourShown.row);

  std::string text;
  uint8_t colour = 0;
  if (console::EditField(text, kColourField.Width(), kColourField.first, kColourField.row) &&
      ValidColour(text, colour)) {
    settings::SetReaderColour(colour);
    console::SaveSettings();
    BuildPageFrame();
    open.requested = open.current;
    open.current = kNoPage;
    ShowPage(open);
  }
  console::SetCursorShape(platform::kHiddenCursor);
}

// Reads topic `item`; true when the reader ends with it (the missing file's
// box taken down with Esc).
bool ReadTopic(int16_t item) {
  OpenTopic open;
  open.topic = &formats::kTopics[static_cast<std::size_t>(item)];

  platform::DosFiles& files = platform::Files();
  open.file = settings::GuardedOpen(kTopicFile, settings::FileMode::Open);
  if (open.file == platform::kNoFile) {
    console::ShowScreen(console::kTopicFileMissing, console::Show);
    console::WriteAt(kTopicFile, kTopicFileName.first, kTopicFileName.row);
    console::LastKey = console::ReadKey();
    console::ShowScreen(console::kTopicFileMissing, console::Hide);
    return console::LastKey == console::kEsc;
  }

  console::SaveWholeScreen(TopicSave);
  BuildPageFrame();
  open.requested = open.topic->first_record;
  ShowPage(open);

  bool leave = false;
  while (!leave) {
    const uint8_t code = console::ReadInput();
    console::LastKey = code;
    console::ShowScreen(console::kHelpTopicPage, console::Hide);
    switch (code) {
      case console::kPageDown:
        open.requested = static_cast<int16_t>(open.current + 1);
        ShowPage(open);
        break;
      case console::kPageUp:
        open.requested = static_cast<int16_t>(open.current - 1);
        ShowPage(open);
        break;
      case console::kHome:
        open.requested = open.topic->first_record;
        ShowPage(open);
        break;
      case console::kEnd:
        open.requested = open.topic->last_record;
        ShowPage(open);
        break;
      case console::kF1:
        ChangeColour(open);
        break;
      case console::kHelp:
        console::ShowScreen(console::kHelpTopicPage, console::Show);
        break;
      case console::kEsc:
        leave = true;
        break;
      default:
        break;
    }
  }

  console::LastKey = console::kEscapeTaken;
  files.Close(open.file);
  console::RestoreWholeScreen(TopicSave);
  return false;
}

void SelectItem(int16_t& selected, int16_t item) {
  console::MoveBar(kMenuBar, selected, item);
  console::ParkMouse(kMenuBar, selected);
}

}  // namespace

void InformationReader() {
  console::SaveWholeScreen(MenuSave);
  console::ShowScreen(console::kTopicMenu, console::Paint);
  console::ListState menu{.selection = kLeaveItem};
  SelectItem(menu.selection, kLeaveItem);

  while (!menu.leave) {
    const uint8_t code = console::ReadInput();
    console::LastKey = code;
    if (const auto step = console::ListStepOf(code)) {
      console::StepBar(console::kTopicMenuLayout, menu.selection, *step);
    } else if (code >= console::kF1 && code <= console::kF10) {
      SelectItem(menu.selection, static_cast<int16_t>(code - console::kF1));
      menu.leave = ReadTopic(menu.selection);
    } else if (code == console::kEnter || code == console::kHelp) {
      menu.leave = menu.selection == kLeaveItem || ReadTopic(menu.selection);
    } else if (code == console::kEsc) {
      menu.leave = true;
    }
  }

  console::LastKey = console::kEscapeTaken;
  console::RestoreWholeScreen(MenuSave);
}

void ResetReaderState() {
  PageFrame.fill(0);
  MenuSave.fill(0);
  TopicSave.fill(0);
}

}  // namespace reader
