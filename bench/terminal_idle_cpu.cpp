// Processor time the program uses while it waits 5 seconds at its main
// menu in a terminal (a pseudo-terminal here, read by this benchmark).
// Reported as the counter cpu_ms; it should stay far below 20 ms. Also:
// the processor time of start-up to the menu (cpu_ms_start_up), the time
// from start to the first screen (ms_to_first_frame) and the most memory
// the process held (rss_kb).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads and throws away what the program writes, for ms milliseconds.
void Drain(int master, int ms) {
  int64_t end = NowMs() + ms;
  char buffer[8192];
  for (int64_t left; (left = end - NowMs()) > 0;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0 && read(master, buffer, sizeof buffer) <= 0) return;
  }
}

// The milliseconds until the program first writes, or -1.
int64_t FirstOutputMs(int master, int64_t started) {
  pollfd p{master, POLLIN, 0};
  if (poll(&p, 1, 5000) <= 0) return -1;
  return NowMs() - started;
}

// The process's peak resident memory in kB (VmHWM), or 0.
double PeakRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0;
}

// Nanoseconds the process has run, from the scheduler's own account.
double CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns;
}

void BM_IdleAtMainMenu(benchmark::State& state) {
  std::filesystem::path program = std::filesystem::path(VALM_RUN_DIR) / "VALMOR.EXE";
  if (!std::filesystem::exists(std::filesystem::path(VALM_RUN_DIR) / "VALMOR.HET")) {
    state.SkipWithError("the program directory has no VALMOR.HET: build everything first");
    return;
  }
  std::filesystem::path home = std::filesystem::temp_directory_path() / "valm-idle-home";
  std::filesystem::create_directories(home);
  double cpu_ms = 0;
  for (auto _ : state) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    const int64_t started = NowMs();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);
      setenv("HOME", home.c_str(), 1);
      if (chdir(VALM_RUN_DIR) != 0) _exit(126);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    state.counters["ms_to_first_frame"] = static_cast<double>(FirstOutputMs(master, started));
    Drain(master, 1000);                                 // loading and title screens
    [[maybe_unused]] ssize_t n = write(master, "x", 1);  // past the title
    Drain(master, 500);
    n = write(master, "x", 1);  // the notice over the menu taken down
    Drain(master, 500);
    double before = CpuNs(pid);
    Drain(master, 5000);
    double after = CpuNs(pid);
    cpu_ms = (after - before) / 1e6;
    state.counters["cpu_ms_start_up"] = before / 1e6;
    state.counters["rss_kb"] = PeakRssKb(pid);
    bool running = waitpid(pid, nullptr, WNOHANG) == 0;
    n = write(master, "\x1b", 1);
    Drain(master, 300);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(master);
    if (!running || before <= 0) state.SkipWithError("the program was not running at its menu");
  }
  state.counters["cpu_ms"] = cpu_ms;
}

BENCHMARK(BM_IdleAtMainMenu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
