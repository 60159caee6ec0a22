// The smaller pieces of the terminal backend: the virtual mouse driver,
// the choice of colours, the code page tables and the printer setting.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/cp437.h"
#include "platform/terminal/printer.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/virtual_mouse.h"

namespace {

using platform::MouseReport;
using platform::MouseStatus;
using platform::VirtualMouse;

MouseReport At(MouseReport::Action action, int column, int row, int button = 0) {
  return {action, button, column, row};
}

std::string Show(MouseStatus m) {
  return std::to_string(m.x) + "," + std::to_string(m.y) + " b" + std::to_string(m.buttons);
}

TEST(VirtualMouse, MovesByThePointersMovementEightUnitsACell) {
  VirtualMouse mouse;
  mouse.Reset();
  mouse.Report(At(MouseReport::kMotion, 50, 20));  // where the pointer is: no movement yet
  EXPECT_EQ(Show(mouse.Read()), "320,96 b0");
  mouse.Report(At(MouseReport::kMotion, 52, 19));
  EXPECT_EQ(Show(mouse.Read()), "336,88 b0");
  mouse.SetPosition(40, 40);
  mouse.Report(At(MouseReport::kMotion, 52, 17));
  EXPECT_EQ(Show(mouse.Read()), "40,24 b0");
}

TEST(VirtualMouse, EachReadAppliesOneStepSoPressAndReleaseAreSeenApart) {
  VirtualMouse mouse;
  mouse.Report(At(MouseReport::kPress, 10, 10, 0));
  mouse.Report(At(MouseReport::kRelease, 10, 10, 0));
  mouse.Report(At(MouseReport::kPress, 10, 10, 2));
  mouse.Report(At(MouseReport::kRelease, 10, 10, -1));  // X10: every button up
  EXPECT_EQ(mouse.Read().buttons, 1);
  EXPECT_EQ(mouse.Read().buttons, 0);
  EXPECT_EQ(mouse.Read().buttons, 2);
  EXPECT_EQ(mouse.Read().buttons, 0);
  EXPECT_FALSE(mouse.Pending());
}

TEST(VirtualMouse, MovementsInARowAddUpButWheelNotchesStaySteps) {
  VirtualMouse mouse;
  mouse.Report(At(MouseReport::kMotion, 10, 10));
  for (int row = 11; row <= 14; ++row) mouse.Report(At(MouseReport::kMotion, 10, row));
  EXPECT_EQ(Show(mouse.Read()), "320,128 b0") << "four cells down in one step";
  mouse.Report(At(MouseReport::kWheelDown, 10, 14));
  mouse.Report(At(MouseReport::kWheelDown, 10, 14));
  mouse.Report(At(MouseReport::kWheelUp, 10, 14));
  // Each notch moves more than the 10 units of a step up or down.
  EXPECT_EQ(Show(mouse.Read()), "320,144 b0");
  EXPECT_EQ(Show(mouse.Read()), "320,160 b0");
  EXPECT_EQ(Show(mouse.Read()), "320,144 b0");
}

TEST(VirtualMouse, StaysInTheDriversRangeAndResetForgetsWhatIsQueued) {
  VirtualMouse mouse;
  mouse.Report(At(MouseReport::kMotion, 1, 1));
  mouse.Report(At(MouseReport::kMotion, 200, 100));
  EXPECT_EQ(Show(mouse.Read()), "639,199 b0");
  mouse.Report(At(MouseReport::kMotion, 1, 1));
  EXPECT_EQ(Show(mouse.Read()), "0,0 b0");
  mouse.Report(At(MouseReport::kPress, 1, 1));
  mouse.Reset();
  EXPECT_EQ(Show(mouse.Read()), "320,96 b0");
}

TEST(TerminalCaps, TheColourModeFollowsTheEnvironmentAndTerminfo) {
  using platform::terminal::ColourMode;
  struct Case {
    const char* colorterm;
    int colours;
    bool rgb;
    ColourMode mode;
  };
  const Case cases[] = {
      {"truecolor", 8, false, ColourMode::kTrueColour},
      {"24bit", 256, false, ColourMode::kTrueColour},
      {"", 256, true, ColourMode::kTrueColour},
      {"", 256, false, ColourMode::kPalette256},
      {"yes", 88, false, ColourMode::kAnsi16},
      {"", 16, false, ColourMode::kAnsi16},
      {"", 8, false, ColourMode::kAnsi8},
      {"", 2, false, ColourMode::kAnsi8},
  };
  for (const Case& c : cases) {
    platform::terminal::TerminfoFacts facts;
    facts.colours = c.colours;
    facts.rgb = c.rgb;
    EXPECT_EQ(platform::terminal::ChooseColourMode(c.colorterm, facts), c.mode)
        << c.colorterm << " " << c.colours << " " << c.rgb;
  }
}

// The glyphs themselves are tested with the shared table (tests/cp437_test.cpp).
TEST(Cp437, EveryByteHasAPrintableStandInWithoutUtf8) {
  for (int b = 0; b < 256; ++b) {
    char plain = platform::terminal::Cp437ToAscii(static_cast<uint8_t>(b));
    EXPECT_TRUE(plain >= 0x20 && plain < 0x7F) << "byte " << b;
  }
}

TEST(Printer, TheSettingChoosesWhereJobsGo) {
  using platform::terminal::ParsePrinterSetting;
  using platform::terminal::PrinterSetting;
  struct Case {
    const char* value;
    PrinterSetting::Kind kind;
    const char* file;
  };
  const Case cases[] = {
      {nullptr, PrinterSetting::kSpooler, "/run/PRINTER.TXT"},
      {"lp", PrinterSetting::kSpooler, "/run/PRINTER.TXT"},
      {"none", PrinterSetting::kNone, "/run/PRINTER.TXT"},
      {"file:/tmp/out.prn", PrinterSetting::kFile, "/tmp/out.prn"},
      {"file:", PrinterSetting::kSpooler, "/run/PRINTER.TXT"},
      {"laser", PrinterSetting::kSpooler, "/run/PRINTER.TXT"},
  };
  for (const Case& c : cases) {
    PrinterSetting s = ParsePrinterSetting(c.value, "/run");
    EXPECT_EQ(s.kind, c.kind) << (c.value ? c.value : "unset");
    EXPECT_EQ(s.file, c.file) << (c.value ? c.value : "unset");
  }
  EXPECT_EQ(platform::terminal::PrintableJob("a\x82\r\n\f", true), "a\xc3\xa9\r\n\f");
  EXPECT_EQ(platform::terminal::PrintableJob("a\x82", false), "a\x82");
}

}  // namespace
