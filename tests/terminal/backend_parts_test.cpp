// The smaller pieces of the terminal backend: the virtual mouse driver,
// the choice of colours, the code page tables and the printer setting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/terminal/cp437.h"
#include "platform/terminal/printer.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/tty_session.h"
#include "platform/virtual_mouse.h"
#include "tests/support/temp_dir.h"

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

void SomeoneElsesHandler(int) {}

using Handler = void (*)(int);
Handler HandlerOf(int sig) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler;
}

// Giving the terminal back puts back the handlers that were there before,
// but one that was installed meanwhile by someone else stays theirs.
TEST(TtySession, LeavingKeepsAHandlerInstalledSinceEntering) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const Handler term_before = HandlerOf(SIGTERM);
  const Handler int_before = HandlerOf(SIGINT);

  ASSERT_TRUE(platform::terminal::EnterTty(slave, slave, "", ""));
  EXPECT_NE(HandlerOf(SIGTERM), term_before);
  signal(SIGINT, SomeoneElsesHandler);
  platform::terminal::LeaveTty();

  EXPECT_EQ(HandlerOf(SIGTERM), term_before);
  EXPECT_EQ(HandlerOf(SIGINT), &SomeoneElsesHandler);
  signal(SIGINT, int_before);
  close(slave);
  close(master);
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

namespace fs = std::filesystem;
using platform::terminal::PrinterSetting;
using platform::terminal::PrintJob;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Fill(PrintJob& job, std::string_view text) {
  for (char c : text) job.Add(c);
}

// The spooler's fall-back PRINTER.TXT with each kind of thing in its place:
// the job goes into a plain file of its own and only there, without
// waiting, and a job that cannot go there is kept beside it.
TEST(Printer, TheFallBackFileIsOnlyEverAPlainFileOfItsOwn) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> make;
    std::string printer_txt;  // what PRINTER.TXT holds afterwards ("" when not a file)
    const char* kept_as;      // where the job was kept instead, or nullptr
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&) {}, "JOB", nullptr},
      {"an earlier job", [](const fs::path& dir) { std::ofstream(dir / "PRINTER.TXT") << "OLD"; },
       "OLDJOB", nullptr},
      {"a link to a file elsewhere",
       [](const fs::path& dir) { fs::create_symlink(dir / "elsewhere", dir / "PRINTER.TXT"); }, "",
       "PRINTER-1.TXT"},
      {"a FIFO nobody reads",
       [](const fs::path& dir) { mkfifo((dir / "PRINTER.TXT").c_str(), 0600); }, "",
       "PRINTER-1.TXT"},
      {"a directory, and names taken",
       [](const fs::path& dir) {
         fs::create_directory(dir / "PRINTER.TXT");
         std::ofstream(dir / "PRINTER-1.TXT") << "TAKEN";
         fs::create_symlink(dir / "elsewhere", dir / "PRINTER-2.TXT");
       },
       "", "PRINTER-3.TXT"},
  };
  valm_test::TempDir no_spooler;
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", no_spooler.path().c_str(), 1);
  for (const Case& c : cases) {
    valm_test::TempDir dir;
    std::ofstream(dir.path() / "elsewhere") << "ELSEWHERE";
    c.make(dir.path());
    PrintJob job;
    Fill(job, "JOB");
    PrinterSetting setting;
    setting.file = dir.path() / "PRINTER.TXT";
    platform::terminal::DeliverPrintJob(setting, job, false);
    EXPECT_EQ(ReadAll(dir.path() / "elsewhere"), "ELSEWHERE") << c.what;
    if (!c.printer_txt.empty()) {
      EXPECT_EQ(ReadAll(dir.path() / "PRINTER.TXT"), c.printer_txt) << c.what;
    }
    if (c.kept_as != nullptr) {
      EXPECT_EQ(ReadAll(dir.path() / c.kept_as), "JOB") << c.what;
    } else {
      EXPECT_FALSE(fs::exists(dir.path() / "PRINTER-1.TXT")) << c.what;
    }
  }
  setenv("PATH", path.c_str(), 1);
}

TEST(Printer, AChosenFileMayBeALinkOrAFifoWithAReader) {
  valm_test::TempDir dir;
  std::ofstream(dir.path() / "target") << "OLD";
  fs::create_symlink(dir.path() / "target", dir.path() / "link");
  mkfifo((dir.path() / "fifo").c_str(), 0600);
  PrintJob job;
  Fill(job, "JOB");
  PrinterSetting setting;
  setting.kind = PrinterSetting::kFile;
  setting.file = dir.path() / "link";
  platform::terminal::DeliverPrintJob(setting, job, false);
  EXPECT_EQ(ReadAll(dir.path() / "target"), "OLDJOB");

  std::string read;
  std::thread reader([&] { read = ReadAll(dir.path() / "fifo"); });
  // The reader has the FIFO open once a non-blocking open for writing works.
  int probe = -1;
  for (int i = 0; i < 5000 && probe < 0; ++i) {
    probe = open((dir.path() / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
    if (probe < 0) usleep(2000);
  }
  EXPECT_GE(probe, 0) << "the reader never opened the FIFO";
  setting.file = dir.path() / "fifo";
  platform::terminal::DeliverPrintJob(setting, job, false);
  // A writer of its own lets a reader that came late see the end.
  if (probe < 0) probe = open((dir.path() / "fifo").c_str(), O_WRONLY);
  close(probe);
  reader.join();
  EXPECT_EQ(read, "JOB");

  setting.file = dir.path();  // a directory: kept beside it
  platform::terminal::DeliverPrintJob(setting, job, false);
  EXPECT_EQ(ReadAll(dir.path().parent_path() / (dir.path().filename().string() + "-1")), "JOB");
  fs::remove(dir.path().parent_path() / (dir.path().filename().string() + "-1"));
}

TEST(Printer, AJobOfAnyLengthTakesConstantMemoryAndComesBackWhole) {
  std::string text;
  for (int i = 0; i < 3 * 64 * 1024 + 17; ++i) text += static_cast<char>(i % 251 + 1);
  PrintJob job;
  Fill(job, text);
  std::string back;
  EXPECT_TRUE(job.ForEachPiece(true, [&](std::string_view piece) {
    back += piece;
    return true;
  }));
  EXPECT_EQ(back, platform::terminal::PrintableJob(text, true));

  // 64 MB more take no memory of their size.
  auto resident = [] {
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0, rss = 0;
    in >> pages >> rss;
    return rss * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  };
  const std::size_t before = resident();
  for (std::size_t i = 0; i < (std::size_t{64} << 20); ++i) job.Add('x');
  EXPECT_LT(resident(), before + (std::size_t{16} << 20));
  job.Clear();
  EXPECT_TRUE(job.Empty());
}

}  // namespace
