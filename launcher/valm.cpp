// valm: starts the program in the user's own program directory.
//
// The program comes in editions, one per language: the same program beside
// its pictures, pages, read-me and words in that language. Each language has
// a program directory of its own, and so its own settings file.
//
// The program takes no arguments and works on the files of the directory
// it is started in. So the launcher makes that directory the first time,
// keeps its copies of the installed program, pictures, pages and read-me
// file the same as the installed ones, never touches the user's settings
// file once it is there, and then becomes the program.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/distributed_files.h"
#include "platform/same_content.h"
#include "platform/words.h"

namespace launcher {

namespace fs = std::filesystem;

// The program's own exit codes (0, 1, and its run-time errors) pass through
// unchanged; the launcher's own failures use codes the program never gives.
constexpr int kBadArguments = 64;
constexpr int kCannotPrepare = 125;
constexpr int kCannotStart = 126;

// What each start does with the user's copy of an installed file: the
// settings file is copied only when missing, the user's own from then on;
// every other file is replaced whenever it differs from the installed one.
bool UsersOwn(std::string_view name) { return name == platform::kSettingsFile; }
// Only the program runs.
mode_t ModeOf(std::string_view name) { return name == platform::kProgramFile ? 0755 : 0644; }
// The program and the distributed settings are the same for every
// language; the other files are the language's own.
bool SharedByLanguages(std::string_view name) {
  return UsersOwn(name) || name == platform::kProgramFile;
}

// The editions. English is the installed directory itself; another
// language's files lie in a directory of that name inside it (and, in a
// build tree, in run-LANGUAGE beside run).
struct Language {
  std::string_view code;
  std::string_view program_directory;
};
constexpr Language kEnglish{"en", "program"};
constexpr Language kSpanish{"es", "program-es"};

// The language of valm's own messages as well.
const Language* language = &kEnglish;

// A message of valm's own in the language in force.
const char* Say(const char* english, const char* spanish) {
  return language == &kSpanish ? spanish : english;
}

// The language the locale asks for: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides, as for any program's messages.
const Language& LanguageOfLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') continue;
    return std::string_view(value).starts_with("es") ? kSpanish : kEnglish;
  }
  return kEnglish;
}

// The two places a file comes from: the shared one and the language's.
struct Share {
  fs::path shared;
  fs::path own;
  const fs::path& Of(std::string_view name) const { return SharedByLanguages(name) ? shared : own; }
};

struct Failure {
  std::string message;
};

std::string SystemError(int error) { return std::generic_category().message(error); }

bool IsRegularFile(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The installed files: relative to the launcher itself first, so that a
// moved prefix (or a package unpacked anywhere) works; then the build
// tree's ready program directory beside it; then the configured place.
std::vector<Share> ShareCandidates() {
  const bool english = language == &kEnglish;
  const std::string code(language->code);
  auto installed = [&](const fs::path& place) {
    return Share{place, english ? place : place / code};
  };
  std::vector<Share> places;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(installed((self.parent_path() / VALM_SHARE_FROM_BIN).lexically_normal()));
    const fs::path run = self.parent_path() / "run";
    places.push_back(Share{run, english ? run : self.parent_path() / ("run-" + code)});
  }
  places.push_back(installed(VALM_INSTALLED_SHARE));
  return places;
}

Share FindShareDirectory() {
  std::string looked;
  for (const Share& place : ShareCandidates()) {
    bool complete = true;
    for (const std::string_view name : platform::kInstalledFiles) {
      complete = complete && IsRegularFile(place.Of(name) / name);
    }
    if (complete) return place;
    looked += "\n  " + place.own.string();
  }
  throw Failure{Say("cannot find the installed program files; looked in:",
                    "no se encuentran los archivos instalados del programa; se buscaron en:") +
                looked};
}

// $XDG_DATA_HOME/valm/program, or ~/.local/share/valm/program. A relative
// XDG_DATA_HOME is ignored, as the base directory rules say.
fs::path ProgramDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "valm" / language->program_directory;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') {
    throw Failure{Say("cannot tell where your home directory is; set HOME or XDG_DATA_HOME",
                      "no se sabe cuál es su directorio personal; defina HOME o XDG_DATA_HOME")};
  }
  return fs::path(home) / ".local" / "share" / "valm" / language->program_directory;
}

// The program finds its files without regard to case, so an existing
// "valmor.dta" is the user's settings file just as "VALMOR.DTA" is. An
// exact match wins.
std::optional<std::string> ExistingName(const fs::path& dir, std::string_view name) {
  auto upper = [](std::string text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
  };
  std::optional<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string entry_name = entry.path().filename().string();
    if (entry_name == name) return entry_name;
    if (!found && upper(entry_name) == name) found = entry_name;
  }
  return found;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A copy in progress is "<directory>/.valm-copy-" and six characters.
constexpr std::string_view kCopyPrefix = ".valm-copy-";
constexpr std::size_t kCopySuffix = 6;

// Removes the copies a killed start left in dir; one that another start is
// writing is locked and stays.
void ClearStaleCopies(const fs::path& dir) {
  std::vector<std::string> stale;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string_view name = e->d_name;
      if (name.size() == kCopyPrefix.size() + kCopySuffix && name.starts_with(kCopyPrefix)) {
        stale.emplace_back(name);
      }
    }
    closedir(d);
  }
  for (const std::string& name : stale) {
    const fs::path path = dir / name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    }
    close(fd);
  }
}

// Gives the unnamed file fd the name `name`: through the link call for open
// files (with the privilege for it) or its /proc name.
bool LinkUnnamed(int fd, const fs::path& name) {
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A free name of the copy pattern in dir, linked to the unnamed file fd.
std::optional<fs::path> NameUnnamed(int fd, const fs::path& dir) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = (dir / (std::string(kCopyPrefix) + "XXXXXX")).string();
    // mkstemp finds a free name; the unnamed file takes it over.
    const int probe = mkstemp(name.data());
    if (probe < 0) return std::nullopt;
    close(probe);
    unlink(name.c_str());
    if (LinkUnnamed(fd, name)) return fs::path(name);
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Writes the copy beside its final name and then moves it into place, so
// that neither an interrupted start nor a program still running from the
// directory ever sees half a file (and a running program's file is
// replaced, not written into). Where the file system allows it the copy
// has no name at all until it is whole, so that a kill leaves nothing; a
// named one is locked while it is written and cleared by the next start.
// Without replace an existing file is kept: link() puts the copy in place
// only while the name is free.
void PutCopy(const fs::path& from, const fs::path& to, mode_t mode, bool replace) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    throw Failure{Say("cannot read ", "no se puede leer ") + from.string() + ": " +
                  SystemError(errno)};
  const fs::path dir = to.parent_path();
  std::string temp;
  bool unnamed = access("/proc/self/fd", X_OK) == 0 || geteuid() == 0;
  int out = unnamed ? open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
  unnamed = out >= 0;
  if (!unnamed) {
    temp = (dir / (std::string(kCopyPrefix) + "XXXXXX")).string();
    out = mkstemp(temp.data());
  }
  if (out < 0) {
    const int error = errno;
    close(in);
    throw Failure{Say("cannot write in ", "no se puede escribir en ") + dir.string() + ": " +
                  SystemError(error)};
  }
  flock(out, LOCK_EX | LOCK_NB);
  auto fail = [&](const std::string& what, int error) {
    close(in);
    close(out);
    if (!temp.empty()) unlink(temp.c_str());
    throw Failure{what + ": " + SystemError(error)};
  };
  std::vector<char> block(1 << 16);
  while (true) {
    const ssize_t n = read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(Say("cannot read ", "no se puede leer ") + from.string(), errno);
    if (n == 0) break;
    if (!WriteAll(out, block.data(), static_cast<std::size_t>(n))) {
      fail(Say("cannot write ", "no se puede escribir ") + to.string(), errno);
    }
  }
  if (fchmod(out, mode & ~CurrentUmask()) != 0 || fsync(out) != 0) {
    fail(Say("cannot write ", "no se puede escribir ") + to.string(), errno);
  }
  close(in);
  // From the name to the move a signal waits: only a SIGKILL can leave the
  // named copy, whole, for the next start to clear.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  int result = 0;
  int error = 0;
  if (unnamed) {
    const std::optional<fs::path> named = NameUnnamed(out, dir);
    if (named) {
      temp = named->string();
    } else {
      result = -1;
      error = errno;
    }
  }
  if (result == 0 && replace) {
    result = rename(temp.c_str(), to.c_str());
  } else if (result == 0 && link(temp.c_str(), to.c_str()) != 0 && errno != EEXIST) {
    // A file system without hard links: the name was free a moment ago.
    // EEXIST means another start put one there first: it is the user's.
    std::error_code status_error;
    if (!fs::exists(fs::symlink_status(to, status_error))) {
      result = rename(temp.c_str(), to.c_str());
    }
  }
  if (result != 0 && error == 0) error = errno;
  if (!temp.empty()) unlink(temp.c_str());
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (close(out) != 0 && result == 0) {
    result = -1;
    error = errno;
  }
  if (result != 0)
    throw Failure{Say("cannot put ", "no se puede poner en su sitio ") + to.string() +
                  Say(" in place: ", ": ") + SystemError(error)};
}

void PrepareProgramDirectory(const Share& share, const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir)) {
    throw Failure{Say("cannot make the program directory ", "no se puede crear el directorio ") +
                  dir.string() + ": " +
                  (error ? error.message() : Say("it is not a directory", "no es un directorio"))};
  }
  ClearStaleCopies(dir);
  for (const std::string_view name : platform::kInstalledFiles) {
    const fs::path installed = share.Of(name) / name;
    const std::optional<std::string> existing = ExistingName(dir, name);
    const fs::path mine = dir / existing.value_or(std::string(name));
    const mode_t mode = ModeOf(name);
    if (UsersOwn(name)) {
      if (!existing) PutCopy(installed, mine, mode, false);
      continue;
    }
    const bool runnable = (mode & S_IXUSR) == 0 || access(mine.c_str(), X_OK) == 0;
    if (!existing || !runnable || !platform::SameContent(installed, mine)) {
      PutCopy(installed, mine, mode, true);
    }
  }
}

void PrintHelp() {
  std::string dir = "$XDG_DATA_HOME/valm/program";
  try {
    dir = ProgramDirectory().string();
  } catch (const Failure&) {
    // The help text names the rule instead.
  }
  const char* english =
      "usage: valm [--language en|es] [--help | --version | --prepare-only]\n"
      "\n"
      "Starts VALM, the menu-driven program about HIV and how an epidemic grows,\n"
      "in this terminal (80 columns and 25 rows at least). It runs in your own\n"
      "program directory,\n"
      "  %s\n"
      "which valm makes and fills with the installed files the first time. Your\n"
      "settings file VALMOR.DTA there is kept from run to run and never replaced;\n"
      "the program, its pictures, pages and read-me file are refreshed from the\n"
      "installed copies whenever they differ.\n"
      "\n"
      "  --language en|es  the English or the Spanish edition, each in a program\n"
      "                  directory of its own with its own settings (without it,\n"
      "                  Spanish when LC_ALL, LC_MESSAGES or LANG starts with es)\n"
      "  --help          this text\n"
      "  --version       the version\n"
      "  --prepare-only  make and fill the program directory, print its path, and\n"
      "                  stop without starting the program\n"
      "\n"
      "Drives and the printer: VALM_DRIVES, VALM_CURRENT_DRIVE, VALM_PRINTER; see\n"
      "valm(1). Exit codes: the program's own (0 a normal end, 1 no usable\n"
      "terminal, 3 VALM already runs in the program directory), 64 bad arguments,\n"
      "125 the program directory cannot be prepared, 126 the program cannot be\n"
      "started.\n";
  const char* spanish =
      "uso: valm [--language en|es] [--help | --version | --prepare-only]\n"
      "\n"
      "Inicia VALM, el programa de menús sobre el VIH y cómo crece una epidemia,\n"
      "en esta terminal (80 columnas y 25 filas como mínimo). Funciona en su\n"
      "propio directorio del programa,\n"
      "  %s\n"
      "que valm crea y llena con los archivos instalados la primera vez. Su\n"
      "archivo de configuración VALMOR.DTA se conserva de una vez a otra y nunca\n"
      "se reemplaza; el programa, sus pantallas, páginas y archivo léame se\n"
      "renuevan con las copias instaladas cuando difieren.\n"
      "\n"
      "  --language en|es  la edición en inglés o en español, cada una en su\n"
      "                  propio directorio del programa con su configuración (sin\n"
      "                  esta opción, español si LC_ALL, LC_MESSAGES o LANG\n"
      "                  empiezan por es)\n"
      "  --help          este texto\n"
      "  --version       la versión\n"
      "  --prepare-only  crear y llenar el directorio del programa, mostrar su\n"
      "                  ruta y terminar sin iniciar el programa\n"
      "\n"
      "Unidades e impresora: VALM_DRIVES, VALM_CURRENT_DRIVE, VALM_PRINTER; vea\n"
      "valm(1). Códigos de salida: los del programa (0 fin normal, 1 sin terminal\n"
      "utilizable, 3 VALM ya funciona en el directorio del programa), 64 argumentos\n"
      "erróneos, 125 no se puede preparar el directorio del programa, 126 no se\n"
      "puede iniciar el programa.\n";
  std::printf(Say(english, spanish), dir.c_str());
}

int Main(int argc, char** argv) {
  setlocale(LC_MESSAGES, "");  // the system's error texts in the user's language
  language = &LanguageOfLocale();
  // The language first, so that every message is in it.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view chosen;
    if (arg == "--language") {
      chosen = i + 1 < argc ? argv[i + 1] : "";
    } else if (arg.starts_with("--language=")) {
      chosen = arg.substr(std::string_view("--language=").size());
    } else {
      continue;
    }
    if (chosen == kEnglish.code || chosen == kSpanish.code) {
      language = chosen == kSpanish.code ? &kSpanish : &kEnglish;
    } else {
      std::fprintf(stderr,
                   Say("valm: unknown language '%.*s'; choose en or es\n",
                       "valm: idioma desconocido '%.*s'; elija en o es\n"),
                   static_cast<int>(chosen.size()), chosen.data());
      return kBadArguments;
    }
  }
  bool prepare_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--language") {
      ++i;
      continue;
    }
    if (arg.starts_with("--language=")) continue;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--version") {
      std::printf("valm %s\n", VALM_VERSION);
      return 0;
    }
    if (arg == "--prepare-only") {
      prepare_only = true;
      continue;
    }
    std::fprintf(
        stderr,
        Say("valm: unknown argument '%s'; the program itself takes none (see valm --help)\n",
            "valm: argumento desconocido '%s'; el programa no admite ninguno (vea valm "
            "--help)\n"),
        argv[i]);
    return kBadArguments;
  }

  fs::path dir;
  try {
    const Share share = FindShareDirectory();
    dir = ProgramDirectory();
    PrepareProgramDirectory(share, dir);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "valm: %s\n", failure.message.c_str());
    return kCannotPrepare;
  }
  if (prepare_only) {
    std::printf("%s\n", dir.c_str());
    return 0;
  }

  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, Say("valm: cannot enter %s: %s\n", "valm: no se puede entrar en %s: %s\n"),
                 dir.c_str(), SystemError(errno).c_str());
    return kCannotPrepare;
  }
  setenv("PWD", dir.c_str(), 1);
  const fs::path program = dir / platform::kProgramFile;
  char name[] = "VALMOR.EXE";
  char* program_argv[] = {name, nullptr};
  execv(program.c_str(), program_argv);
  std::fprintf(stderr, Say("valm: cannot start %s: %s\n", "valm: no se puede iniciar %s: %s\n"),
               program.c_str(), SystemError(errno).c_str());
  return kCannotStart;
}

}  // namespace launcher

int main(int argc, char** argv) { return launcher::Main(argc, argv); }
