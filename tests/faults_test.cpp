// Faults from outside: damaged and truncated data files, a full disk and a
// read-only directory under the settings file, drives that are not ready
// for every guarded open, and a drive whose directory disappears while the
// installer works on it. In each case the program either goes on with its
// own answer on the screen or stops with its run-time error report, and
// nothing that was on the disk before is lost.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/settings_boxes.h"
#include "documents/documents.h"
#include "formats/topic_file.h"
#include "installer/file_copier.h"
#include "installer/installer.h"
#include "reader/information_reader.h"
#include "settings/settings.h"
#include "shell/program_state.h"
#include "tests/library_fixture.h"
#include "tests/placed_library.h"
#include "tests/support/temp_dir.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using console::kEnter;
using console::kEsc;

std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 11);
  return bytes;
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process and gives its exit status (or 128 + the
// signal that ended it), so that limits and lost privileges stay there.
int InChild(const std::function<int()>& body) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---------------------------------------------------------------------------
// The screen library.

class LibraryFaults : public valm_test::ProgramTest {};

TEST_F(LibraryFaults, TruncatedAtEveryRecordLoadsOnlyOnceTheLastChunkIsWhole) {
  const std::string whole = valm_test::LibraryBytes(valm_test::FixtureEntries());
  dir_.Write("VALMOR.HET", whole);
  const fs::path file = dir_.path() / "VALMOR.HET";
  constexpr std::size_t kRecords = 93 * 16;  // the 93rd chunk must be read in full
  // From the whole file down to nothing, one 128-byte record at a time,
  // and one byte into the last record.
  std::vector<std::size_t> sizes;
  for (std::size_t r = kRecords; r-- > 0;) sizes.push_back(r * 128);
  sizes.push_back(kRecords * 128);
  sizes.push_back((kRecords - 1) * 128 + 1);
  sizes.push_back(kRecords * 128 - 1);
  for (std::size_t size : sizes) {
    fs::resize_file(file, size);
    const bool loads = size > (kRecords - 1) * 128;
    console::ResetScreenLibrary();
    if (loads) {
      EXPECT_NO_THROW(console::LoadScreenLibrary()) << size;
      continue;
    }
    try {
      console::LoadScreenLibrary();
      ADD_FAILURE() << "a library of " << size << " bytes loaded";
    } catch (const platform::RunTimeStop& stop) {
      EXPECT_EQ(stop.code, platform::kDiskReadError) << size;
    }
  }
  EXPECT_EQ(fs::file_size(file), kRecords * 128 - 1);  // the file itself is only read
}

TEST_F(LibraryFaults, HeadersBeyondTheirCellsStayInsideTheBuffers) {
  // Geometry that a damaged file may give any entry: more cells than it
  // holds, a rectangle off the screen, a zero size.
  struct Header {
    uint8_t width, height, left, top;
  };
  const Header kHeaders[] = {{80, 25, 1, 1},       {80, 25, 0, 0},  {255, 255, 1, 1},
                             {255, 255, 255, 255}, {1, 1, 0, 0},    {80, 1, 80, 25},
                             {0, 0, 1, 1},         {40, 25, 41, 1}, {79, 24, 2, 2}};
  for (const Header& h : kHeaders) {
    // The cells stay where the length table puts them: only the header lies.
    std::string bytes = valm_test::LibraryBytes(valm_test::FixtureEntries());
    std::size_t at = 0;
    for (int i = 0; i < console::kScreenCount; ++i) {
      bytes[at + 1] = static_cast<char>(h.width);
      bytes[at + 2] = static_cast<char>(h.height);
      bytes[at + 3] = static_cast<char>(h.left);
      bytes[at + 4] = static_cast<char>(h.top);
      at += static_cast<std::size_t>(console::ScreenLengths[static_cast<std::size_t>(i)]) + 1;
    }
    dir_.Write("VALMOR.HET", bytes);
    console::ResetScreenLibrary();
    console::LoadScreenLibrary();
    for (int16_t entry = 0; entry < console::kScreenCount; ++entry) {
      for (uint8_t mode :
           {console::Show, console::Hide, console::Toggle, console::Toggle, console::Paint,
            console::Hide, console::ShowOverScreen, console::HideOverScreen}) {
        console::ShowScreen(entry, mode);
      }
    }
    // Every entry was drawn with the cells it has; the screen is whole.
    EXPECT_EQ(io_->Screen().size(), 4000u);
  }
}

// ---------------------------------------------------------------------------
// The topic file.

constexpr std::size_t kTopicRecord = formats::kTopicRecordBytes;

class TopicFaults : public valm_test::ProgramTest {
 protected:
  TopicFaults() { valm_test::InstallPlacedLibrary(); }
};

TEST_F(TopicFaults, TruncatedAtEveryRecordStopsExactlyAtTheFirstPageItLacks) {
  const std::string whole = Pattern(44 * kTopicRecord, 'a');
  dir_.Write("VALMOR.SCR", whole);
  const fs::path file = dir_.path() / "VALMOR.SCR";
  for (std::size_t records = 45; records-- > 0;) {
    for (std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
      const std::size_t size = records * kTopicRecord + extra;
      if (size > whole.size()) continue;
      fs::resize_file(file, size);
      const std::size_t readable = (size + kTopicRecord - 1) / kTopicRecord;
      for (int16_t topic = 0; topic < 10; ++topic) {
        Restart();
        valm_test::InstallPlacedLibrary();
        // The topic's first page, its last, then out of the reader.
        io_->Code(static_cast<uint8_t>(console::kF1 + topic))
            .Code(console::kEnd)
            .Code(kEsc)
            .Code(kEsc);
        const formats::Topic& range = formats::kTopics[topic];
        const bool stops = static_cast<std::size_t>(range.last_record) >= readable;
        try {
          reader::InformationReader();
          EXPECT_FALSE(stops) << "size " << size << " topic " << topic;
          EXPECT_TRUE(io_->ScriptEmpty());
        } catch (const platform::RunTimeStop& stop) {
          EXPECT_TRUE(stops) << "size " << size << " topic " << topic;
          EXPECT_EQ(stop.code, platform::kDiskReadError);
          EXPECT_NE(stop.what.find("VALMOR.SCR"), std::string::npos) << stop.what;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The settings file under a full disk and in a read-only directory.

class SaveFaults : public valm_test::ProgramTest {
 protected:
  SaveFaults() { dir_.Write("VALMOR.DTA", Pattern(4096, 'o')); }

  // In a child: a fresh program saves a new block; 0 when box 94 came up
  // and waited, 1 when the save went through without it, 2 otherwise.
  static int SaveInChild(const fs::path& dir) {
    platform::HeadlessPlatform io(dir);
    platform::Install(&io);
    shell::ResetAllState();
    valm_test::InstallPlacedLibrary();
    settings::SettingsBlock.fill(0x5A);
    try {
      console::SaveSettings();  // no key is scripted: a box waits in vain
    } catch (const platform::ScriptExhausted&) {
      const bool box = console::ScreenShown[console::kSettingsSaveFailed] == 1 &&
                       io.Text(22, 9, 3) == valm_test::EntryMark(console::kSettingsSaveFailed);
      return box ? 0 : 2;
    }
    return console::ScreenShown[console::kSettingsSaveFailed] == 0 ? 1 : 2;
  }
};

TEST_F(SaveFaults, FullDiskKeepsTheOldFileAndShowsBoxNinetyFour) {
  const std::vector<std::string> before = Listing(dir_.path());
  for (rlim_t room : {rlim_t{0}, rlim_t{1}, rlim_t{127}, rlim_t{128}, rlim_t{2048}, rlim_t{4095}}) {
    const fs::path dir = dir_.path();
    const int result = InChild([&] {
      // Writing past the limit fails with EFBIG instead of a signal.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{room, room};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      return SaveInChild(dir);
    });
    EXPECT_EQ(result, 0) << "room for " << room << " bytes";
    EXPECT_EQ(dir_.Read("VALMOR.DTA"), Pattern(4096, 'o')) << room;
    EXPECT_EQ(Listing(dir_.path()), before) << "nothing left behind with room for " << room;
  }
  // With room for the block the save goes through.
  const fs::path dir = dir_.path();
  EXPECT_EQ(InChild([&] {
              signal(SIGXFSZ, SIG_IGN);
              rlimit limit{4096, 4096};
              setrlimit(RLIMIT_FSIZE, &limit);
              return SaveInChild(dir);
            }),
            1);
  EXPECT_EQ(dir_.Read("VALMOR.DTA"), std::string(4096, '\x5A'));
}

TEST_F(SaveFaults, ReadOnlyDirectoryKeepsTheOldFileAndShowsBoxNinetyFour) {
  const fs::path dir = dir_.path();
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  const int result = InChild([&] {
    // Root writes into any directory: give up the privilege first.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      return 3;
    return SaveInChild(dir);
  });
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir_.Read("VALMOR.DTA"), Pattern(4096, 'o'));
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"VALMOR.DTA"});
}

TEST_F(SaveFaults, TheSavedFileKeepsItsModeAndAReadOnlyOneShowsBoxNinetyFour) {
  struct Case {
    mode_t mode;
    bool replaced;
  };
  const fs::path file = dir_.path() / "VALMOR.DTA";
  for (const Case c : {Case{0600, true}, Case{0640, true}, Case{0644, true}, Case{0444, false},
                       Case{0400, false}}) {
    chmod(file.c_str(), 0600);
    dir_.Write("VALMOR.DTA", Pattern(4096, 'o'));
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    const fs::path dir = dir_.path();
    EXPECT_EQ(InChild([&] { return SaveInChild(dir); }), c.replaced ? 1 : 0)
        << std::oct << c.mode << ": 1 saved, 0 box 94";
    EXPECT_EQ(dir_.Read("VALMOR.DTA"), c.replaced ? std::string(4096, '\x5A') : Pattern(4096, 'o'))
        << std::oct << c.mode;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"VALMOR.DTA"});
  }
}

TEST_F(SaveFaults, AfterTheBoxTheScreenAndTheBlockGoOn) {
  // The full disk once more, with a key for the box: the screen is back
  // and the block in memory is the one the user made.
  const fs::path dir = dir_.path();
  const int result = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    platform::HeadlessPlatform io(dir);
    platform::Install(&io);
    shell::ResetAllState();
    valm_test::InstallPlacedLibrary();
    const std::string row = io.Row(1);
    settings::SettingsBlock.fill(0x33);
    io.Key('k');
    console::SaveSettings();
    const bool ok = io.ScriptEmpty() && io.Row(1) == row &&
                    console::ScreenShown[console::kSettingsSaveFailed] == 0 &&
                    settings::SettingsBlock[4095] == 0x33;
    return ok ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir_.Read("VALMOR.DTA"), Pattern(4096, 'o'));
}

// ---------------------------------------------------------------------------
// Every guarded open on a drive that is not ready: the critical error is
// recorded, the program answers on its screen and goes on, and the guard
// leaves no handler of its own behind.

class NotReadyFaults : public valm_test::ProgramTest {
 protected:
  // A is the program's drive; C is mapped to a directory that is missing,
  // D is not mapped at all.
  void MapDrives(bool a_ready) {
    platform::DriveMap map;
    map.drives['A'] = a_ready ? dir_.path() : dir_.path() / "gone";
    map.drives['C'] = dir_.path() / "no hard disk";
    map.current = 'A';
    io_ = std::make_unique<platform::HeadlessPlatform>(map);
    platform::Install(io_.get());
    shell::ResetAllState();
    valm_test::InstallPlacedLibrary();
  }
  // Runs an installer operation up to its status line, which stays up
  // while the key that would close it is awaited.
  void RunToStatus(int16_t mode) {
    console::ShowScreen(console::kInstaller, console::Hide);  // the screen of the operation before
    EXPECT_THROW(installer::Installer(mode), platform::ScriptExhausted);
    ExpectGuardUndone();
    EXPECT_EQ(io_->Text(63, 18, 15), "any key to exit") << io_->Dump();
  }
  void ExpectGuardUndone() {
    EXPECT_EQ(io_->Files().GetCriticalErrorHandler(), nullptr);
    EXPECT_TRUE(io_->ScriptEmpty()) << io_->Dump();
  }
};

TEST_F(NotReadyFaults, SettingsLoadShowsBoxFortyAndEscGivesUp) {
  MapDrives(false);
  io_->Code(kEnter).Code(kEsc);  // one retry, then give up
  EXPECT_FALSE(console::LoadSettings());
  EXPECT_TRUE(settings::CriticalErrorHappened());
  ExpectGuardUndone();
}

TEST_F(NotReadyFaults, SettingsSaveShowsBoxNinetyFour) {
  MapDrives(false);
  io_->Key('k');
  console::SaveSettings();
  EXPECT_TRUE(settings::CriticalErrorHappened());
  EXPECT_EQ(console::ScreenShown[console::kSettingsSaveFailed], 0);
  ExpectGuardUndone();
}

TEST_F(NotReadyFaults, TopicFileShowsBoxThirtyOne) {
  MapDrives(false);
  io_->Code(console::kF1).Code(kEsc);  // the box's key is Esc: out of the menu too
  reader::InformationReader();
  EXPECT_TRUE(settings::CriticalErrorHappened());
  ExpectGuardUndone();
}

TEST_F(NotReadyFaults, ReadMeShowsBoxNinetyAndPrintsNothing) {
  MapDrives(false);
  io_->Key('k');
  documents::PrintReadMe();
  EXPECT_TRUE(settings::CriticalErrorHappened());
  EXPECT_TRUE(io_->Printed().empty());
  ExpectGuardUndone();
}

TEST_F(NotReadyFaults, InstallOntoADriveNotReadyIsUnableToComplete) {
  MapDrives(true);
  for (const char* name : {"VALMOR.EXE", "VALMOR.HET", "VALMOR.DTA", "VALMOR.SCR", "VALMREAD.ME"}) {
    dir_.Write(name, Pattern(300, 'p'));
  }
  for (char drive : {'C', 'D'}) {
    io_->Key(static_cast<uint8_t>(drive)).Code(kEnter);
    RunToStatus(installer::kInstall);
    EXPECT_EQ(io_->Text(53, 17, 18), "UNABLE TO COMPLETE") << drive;
    // Copy for a friend: every file reports that it cannot be written.
    io_->Key(static_cast<uint8_t>(drive)).Code(kEnter).Code(kEnter);
    RunToStatus(installer::kCopyForFriend);
    EXPECT_EQ(io_->Text(53, 17, 18), "UNABLE TO COMPLETE") << drive;
    EXPECT_EQ(io_->Text(49, 15, 27), "UNABLE TO WRITE VALMREAD.ME") << drive;
    // Remove: no \VALM to be found, and still done.
    io_->Key(static_cast<uint8_t>(drive)).Code(kEnter);
    RunToStatus(installer::kRemove);
    EXPECT_EQ(io_->Text(49, 14, 24), "CAN'T FIND SUB-DIRECTORY") << drive;
    EXPECT_EQ(io_->Text(57, 17, 9), "COMPLETED") << drive;
    EXPECT_EQ(io_->Files().GetDefaultDrive(), 0);
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "no hard disk"));
}

TEST_F(NotReadyFaults, CopyFromAProgramDriveNotReadyReadsNothing) {
  MapDrives(false);
  platform::DriveMap map = io_->Files().Map();
  valm_test::TempDir floppy;
  map.drives['D'] = floppy.path();
  io_ = std::make_unique<platform::HeadlessPlatform>(map);
  platform::Install(io_.get());
  io_->Key('D').Code(kEnter).Code(kEnter);
  RunToStatus(installer::kCopyForFriend);
  EXPECT_EQ(io_->Text(49, 15, 26), "UNABLE TO READ VALMREAD.ME");
  EXPECT_EQ(io_->Text(53, 17, 18), "UNABLE TO COMPLETE");
  EXPECT_TRUE(Listing(floppy.path()).empty());
}

// ---------------------------------------------------------------------------
// A drive whose directory disappears while the installer works on it, at
// every one of its file-system calls in turn.

// The in-memory platform that changes the disk at the n-th call of the file
// services.
class ChangingPlatform : public platform::HeadlessPlatform {
 public:
  ChangingPlatform(platform::DriveMap map, int at_call, std::function<void()> change)
      : HeadlessPlatform(std::move(map)), at_call_(at_call), change_(std::move(change)) {}
  platform::DosFiles& Files() override {
    if (++calls_ == at_call_) change_();
    return HeadlessPlatform::Files();
  }
  int calls() const { return calls_; }

 private:
  int at_call_;
  std::function<void()> change_;
  int calls_ = 0;
};

// Makes a ChangingPlatform the program's platform, held by slot, with every
// piece of program state reset.
ChangingPlatform& InstallChanging(std::unique_ptr<platform::HeadlessPlatform>& slot,
                                  platform::DriveMap map, int at_call,
                                  std::function<void()> change) {
  auto changing = std::make_unique<ChangingPlatform>(std::move(map), at_call, std::move(change));
  ChangingPlatform& io = *changing;
  slot = std::move(changing);
  platform::Install(slot.get());
  shell::ResetAllState();
  valm_test::InstallPlacedLibrary();
  return io;
}

constexpr const char* kProgramFiles[] = {"VALMOR.EXE", "VALMOR.HET", "VALMOR.DTA", "VALMOR.SCR",
                                         "VALMREAD.ME"};

class VanishFaults : public valm_test::ProgramTest {
 protected:
  VanishFaults() {
    for (std::size_t i = 0; i < std::size(kProgramFiles); ++i) {
      dir_.Write(kProgramFiles[i], Source(i));
    }
  }
  static std::string Source(std::size_t i) {
    return Pattern(i == 3 ? 44 * kTopicRecord : 1000 + 4096 * i, static_cast<char>('a' + i));
  }
  static std::string Padded(std::size_t i) {
    std::string bytes = Source(i);
    if (i != 3) bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
    return bytes;
  }
  // Whether where holds the five files whole (and the launcher, for an
  // installation).
  static bool Complete(const fs::path& where, const fs::path& launcher) {
    for (std::size_t i = 0; i < std::size(kProgramFiles); ++i) {
      if (valm_test::ReadFile(where / kProgramFiles[i]) != Padded(i)) return false;
    }
    return launcher.empty() ||
           valm_test::ReadFile(launcher) == "@ECHO OFF\r\nCD\\VALM > nul\r\nVALMOR > nul\r\n";
  }

  // Runs the operation with the drive's directory taken away at call n
  // (never when n is 0); gives the calls made and whether it said done.
  struct Outcome {
    int calls;
    bool completed;
    bool complete_when_taken;
  };
  Outcome Run(int16_t mode, int at_call) {
    const fs::path drive = dir_.path() / "drive";
    fs::remove_all(drive);
    fs::create_directory(drive);
    platform::DriveMap map;
    map.drives['A'] = dir_.path() / "program";
    map.drives['D'] = drive;
    map.current = 'A';
    fs::create_directories(map.drives['A']);
    for (std::size_t i = 0; i < std::size(kProgramFiles); ++i) {
      fs::copy_file(dir_.path() / kProgramFiles[i], map.drives['A'] / kProgramFiles[i],
                    fs::copy_options::overwrite_existing);
    }
    const fs::path where = mode == installer::kInstall ? drive / "VALM" : drive;
    const fs::path launcher = mode == installer::kInstall ? drive / "VALM.BAT" : fs::path();
    bool complete_when_taken = false;
    ChangingPlatform& io = InstallChanging(io_, map, at_call, [&] {
      complete_when_taken = Complete(where, launcher);
      std::error_code ignored;
      fs::remove_all(drive, ignored);
    });
    io.Key('D').Code(kEnter);
    if (mode == installer::kCopyForFriend) io.Code(kEnter);
    // No key for the status line: it stays up to be read.
    EXPECT_THROW(installer::Installer(mode), platform::ScriptExhausted) << at_call;
    EXPECT_EQ(io.Files().GetCriticalErrorHandler(), nullptr) << "call " << at_call;
    // The program's own files are untouched.
    for (std::size_t i = 0; i < std::size(kProgramFiles); ++i) {
      EXPECT_EQ(valm_test::ReadFile(map.drives['A'] / kProgramFiles[i]), Source(i)) << at_call;
    }
    const bool completed = io.Text(57, 17, 9) == "COMPLETED";
    if (at_call == 0) complete_when_taken = Complete(where, launcher);
    return {io.calls(), completed, complete_when_taken};
  }
};

TEST_F(VanishFaults, InstallAndCopyNeverReportAnUnfinishedCopyAsDone) {
  for (int16_t mode : {installer::kInstall, installer::kCopyForFriend}) {
    const Outcome undisturbed = Run(mode, 0);
    ASSERT_TRUE(undisturbed.completed) << "mode " << mode;
    ASSERT_TRUE(undisturbed.complete_when_taken) << "mode " << mode;
    RecordProperty(mode == installer::kInstall ? "install_calls" : "copy_calls", undisturbed.calls);
    for (int at = 1; at <= undisturbed.calls; ++at) {
      const Outcome o = Run(mode, at);
      EXPECT_EQ(o.completed, o.complete_when_taken)
          << "mode " << mode << ", directory gone at call " << at << " of " << undisturbed.calls;
    }
  }
}

TEST_F(VanishFaults, RemoveGoesOnWhateverIsLeft) {
  // Install once, then remove with the drive taken away at every call.
  const Outcome installed = Run(installer::kInstall, 0);
  ASSERT_TRUE(installed.completed);
  int calls = 0;
  for (int at = 0; at == 0 || at <= calls; ++at) {
    Run(installer::kInstall, 0);
    ChangingPlatform* io = &InstallChanging(io_, io_->Files().Map(), at, [&] {
      std::error_code ignored;
      fs::remove_all(dir_.path() / "drive", ignored);
    });
    io->Key('D').Code(kEnter);
    EXPECT_THROW(installer::Installer(installer::kRemove), platform::ScriptExhausted) << at;
    if (at == 0) calls = io->calls();
    EXPECT_EQ(io->Text(57, 17, 9), "COMPLETED") << at;
    EXPECT_EQ(io->Files().GetCriticalErrorHandler(), nullptr) << at;
    // The program's own drive and directory are current again.
    EXPECT_EQ(io->Files().GetDefaultDrive(), 0) << at;
    EXPECT_EQ(io->Files().CurrentDirectory('A'), "\\") << at;
  }
  EXPECT_GT(calls, 0);
  RecordProperty("remove_calls", calls);
}

// ---------------------------------------------------------------------------
// The install directory swapped for a link to a directory outside the drive
// at every call of the file services of an install and of a Remove.

class LinkSwapFaults : public VanishFaults {
 protected:
  // Runs an install (or a Remove) onto drive D with D:\VALM swapped for a
  // link to outside at call n (never when n is 0); gives the calls made.
  int Run(int16_t mode, int at_call) {
    const fs::path valm = drive_ / "VALM";
    platform::DriveMap map;
    map.drives['A'] = dir_.path();
    map.drives['D'] = drive_;
    ChangingPlatform& io = InstallChanging(io_, map, at_call, [&] {
      std::error_code ignored;
      if (fs::is_symlink(valm)) return;
      fs::rename(valm, drive_ / "VALM.moved", ignored);
      fs::create_directory_symlink(outside_, valm);
    });
    io.Key('D').Code(kEnter);
    EXPECT_THROW(installer::Installer(mode), platform::ScriptExhausted) << at_call;
    return io.calls();
  }
  void Fresh() {
    fs::remove_all(drive_);
    fs::remove_all(outside_);
    fs::create_directories(drive_);
    fs::create_directories(outside_);
    for (const char* name : kProgramFiles) std::ofstream(outside_ / name) << "outside";
    std::ofstream(outside_ / ".VALMOR.DTA.new-abcdef") << "outside";
  }
  std::vector<std::string> Outside() {
    std::vector<std::string> out;
    for (const std::string& name : Listing(outside_))
      out.push_back(name + "=" + valm_test::ReadFile(outside_ / name));
    return out;
  }
  fs::path drive_ = dir_.path() / "drive";
  fs::path outside_ = dir_.path() / "outside";
};

TEST_F(LinkSwapFaults, InstallAndRemoveNeverReachOutsideTheDrive) {
  Fresh();
  const std::vector<std::string> before = Outside();
  const int install_calls = Run(installer::kInstall, 0);
  ASSERT_GT(install_calls, 0);
  for (int at = 1; at <= install_calls; ++at) {
    Fresh();
    Run(installer::kInstall, at);
    EXPECT_EQ(Outside(), before) << "install, swapped at call " << at << " of " << install_calls;
  }
  Fresh();
  Run(installer::kInstall, 0);
  const int remove_calls = Run(installer::kRemove, 0);
  ASSERT_GT(remove_calls, 0);
  for (int at = 1; at <= remove_calls; ++at) {
    Fresh();
    Run(installer::kInstall, 0);
    Run(installer::kRemove, at);
    EXPECT_EQ(Outside(), before) << "remove, swapped at call " << at << " of " << remove_calls;
  }
  RecordProperty("swaps", install_calls + remove_calls);
}

// ---------------------------------------------------------------------------
// Kills at random moments of saves and installs: nothing named is left
// half-written in the program's directory or the installed one, the next
// start and Remove clear what a SIGKILL between link and rename left, the
// settings file is always the whole old or the whole new block, and Remove
// takes the installed directory away whole.

class KillFaults : public valm_test::ProgramTest {
 protected:
  KillFaults() {
    for (std::size_t i = 0; i < std::size(kProgramFiles); ++i) {
      dir_.Write(kProgramFiles[i], Pattern(20000 + 3000 * i, static_cast<char>('a' + i)));
    }
    dir_.Write("VALMOR.DTA", Old());
    map_.drives['A'] = dir_.path();
    map_.drives['C'] = hard_.path();
    map_.current = 'A';
    UsePlatform();
  }
  void UsePlatform() {
    io_ = std::make_unique<platform::HeadlessPlatform>(map_);
    platform::Install(io_.get());
    shell::ResetAllState();
  }
  static std::string Old() { return Pattern(4096, 'o'); }
  static std::string New() { return Pattern(4096, 'N'); }

  // Started in a child: saves (or installs) until it is killed.
  [[noreturn]] void WorkUntilKilled(bool install) {
    try {
      for (int n = 0;; ++n) {
        if (install) {
          installer::ChosenDrive = 'C';
          platform::Files().MakeDirectory("C:\\VALM");
          if (!installer::CopyProgramFiles(installer::kIntoInstallDirectory)) _exit(2);
        } else {
          const std::string block = n % 2 == 0 ? New() : Old();
          std::copy(block.begin(), block.end(), settings::SettingsBlock.begin());
          console::SaveSettings();  // box 94 would wait for a key: none comes
        }
      }
    } catch (...) {
      _exit(3);
    }
  }

  // The names in dir that are not among the program's files.
  static std::vector<std::string> Strangers(const fs::path& dir) {
    std::vector<std::string> strangers;
    if (!fs::exists(dir)) return strangers;
    for (const std::string& name : Listing(dir)) {
      if (std::find(std::begin(kProgramFiles), std::end(kProgramFiles), name) ==
          std::end(kProgramFiles)) {
        strangers.push_back(name);
      }
    }
    return strangers;
  }

  valm_test::TempDir hard_;
  platform::DriveMap map_;
};

TEST_F(KillFaults, NothingIsLeftBehindAndTheSettingsFileIsAlwaysWhole) {
  constexpr int kKills = 120;
  std::mt19937 random(20261224);
  int left_by_sigkill = 0;
  const fs::path installed = hard_.path() / "VALM";
  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    const bool install = kill_number % 2 == 1;
    const int sig = kill_number % 4 < 2 ? SIGKILL : SIGTERM;
    const auto delay = std::uniform_int_distribution<int>(0, 12000)(random);
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) WorkUntilKilled(install);
    usleep(static_cast<useconds_t>(delay));
    kill(child, sig);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string at =
        "kill " + std::to_string(kill_number) + " after " + std::to_string(delay) + " us";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << at << ": the work stopped early";

    // Anything left is a whole file that got its name only after it was
    // complete, and only a SIGKILL in that moment can leave it.
    for (const fs::path& dir : {dir_.path(), installed}) {
      for (const std::string& name : Strangers(dir)) {
        EXPECT_EQ(sig, SIGKILL) << at << " left " << name;
        EXPECT_EQ(name[0], '.') << at << " left " << name;
        ++left_by_sigkill;
      }
    }
    const std::string settings = dir_.Read("VALMOR.DTA");
    EXPECT_TRUE(settings == Old() || settings == New()) << at << ": the settings file is torn";

    // The next start clears the program's directory; Remove the installed one.
    UsePlatform();
    platform::Files().ClearStaleTemporaries("");
    EXPECT_EQ(Strangers(dir_.path()), std::vector<std::string>{}) << at;
    if (install) {
      io_->Code(kEnter);
      installer::RemoveFromHardDisk();
      EXPECT_FALSE(fs::exists(installed)) << at << ": Remove left the directory";
      EXPECT_EQ(Listing(hard_.path()), std::vector<std::string>{}) << at;
      fs::remove_all(installed);
    }
  }
  RecordProperty("left_by_sigkill", left_by_sigkill);
}

}  // namespace
