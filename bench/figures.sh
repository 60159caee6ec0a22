#!/bin/sh
# Every speed and size figure of the program in one table: instructions per
# projection, valm-project's CSV and PNG, the terminal's bytes per frame and
# instructions per full frame, start-up, memory and idle processor time.
# Instructions are counted by callgrind, so they repeat from run to run;
# the times come from a real pseudo-terminal and vary a little.
#
#   bench/figures.sh [BUILD]            the figures of one build tree
#   bench/figures.sh OLD_BUILD BUILD    old and new side by side
#
# A build tree needs the benchmarks (VALM_BENCHMARKS=ON, the default) and
# valm-project; a figure a tree cannot give is shown as "-".
set -eu
here=$(cd "$(dirname "$0")" && pwd)
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
if [ $# -ge 2 ]; then old=$1 new=$2; else old="" new=${1:-build}; fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Instructions of a whole command.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/cg" "$@" >/dev/null 2>&1 || return 1
  awk '/^totals:/ { print $2 }' "$scratch/cg"
}

# Instructions per call of FUNCTION in a benchmark binary's run.
per_call() {
  fn=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$scratch/cg" --toggle-collect="$fn" "$@" \
    >/dev/null 2>&1 || return 1
  awk -v fn="$fn" -f "$here/calls.awk" "$scratch/cg" | cut -d' ' -f1
}

# A counter of a Google Benchmark run: counter NAME BENCHMARK-FILTER BINARY.
counter() {
  "$3" --benchmark_filter="$2" --benchmark_min_time=0.01 --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="$1" '
      /^name/ { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); if (h == name) col = i }; next }
      col { v = $col; gsub(/"/, "", v); printf "%.0f\n", v; exit }'
}

# Every figure of one build tree, as "name<TAB>value" lines.
figures() {
  b=$1
  project=$b/valm-project
  scenarios=""
  for n in 0 1 2 3 4 5 6 7 8 9; do scenarios="$scenarios --scenario $n"; done
  runs=""
  i=0
  while [ $i -lt 1000 ]; do runs="$runs --run r$i:"; i=$((i + 1)); done
  f() { printf '%s\t%s\n' "$1" "${2:--}"; }
  f "projection, instructions per run" \
    "$(per_call 'model::RunProjection()*' "$b/bench/bench_projection" --benchmark_min_time=0.2 \
      --benchmark_filter='Projection/0$' || true)"
  # shellcheck disable=SC2086
  f "CSV of ten scenarios, instructions" "$(count "$project" $scenarios || true)"
  # shellcheck disable=SC2086
  f "CSV of 1,000 runs of one series, instructions" \
    "$(count "$project" --series TotalDeaths $runs || true)"
  f "PNG chart 1280x720, instructions" "$(count "$project" --plot "$scratch/chart.png" || true)"
  f "PNG chart 1280x720, bytes" "$(wc -c <"$scratch/chart.png" 2>/dev/null | tr -d ' ' || true)"
  frames=$b/bench/bench_terminal_frames
  if [ -x "$frames" ]; then
    for screen in title main-menu year-results-screen scenario-screen intervention-screen reader; do
      f "terminal bytes, whole $screen (xterm-256color)" \
        "$(counter bytes "Whole/$screen\$" "$frames" || true)"
      f "  ncurses for the same cells" "$(counter curses_bytes "Whole/$screen\$" "$frames" || true)"
    done
    f "terminal, instructions of the fullest frame" \
      "$(per_call 'platform::terminal::WriteFrame*' "$frames" --benchmark_min_time=0.3 \
        --benchmark_filter='Whole/intervention-screen$' || true)"
  fi
  output=$b/bench/bench_terminal_output
  [ -x "$output" ] &&
    f "terminal bytes, bar moved one row (256 colours)" \
      "$(counter bytes 'BM_HighlightOneRowDown/1$' "$output" || true)"
  idle=$b/bench/bench_terminal_idle_cpu
  if [ -x "$idle" ]; then
    "$idle" --benchmark_format=csv >"$scratch/idle.csv" 2>/dev/null || true
    for name in ms_to_first_frame cpu_ms_start_up rss_kb cpu_ms; do
      f "program, $name" "$(awk -F, -v name="$name" '
        /^name/ { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); if (h == name) col = i }; next }
        col { printf "%.1f\n", $col; exit }' "$scratch/idle.csv")"
    done
  fi
}

figures "$new" >"$scratch/new"
if [ -n "$old" ]; then
  figures "$old" >"$scratch/old"
  printf '| figure | %s | %s |\n|---|---:|---:|\n' "$old" "$new"
  awk -F'\t' 'NR == FNR { was[$1] = $2; next } { printf "| %s | %s | %s |\n", $1, ($1 in was ? was[$1] : "-"), $2 }' \
    "$scratch/old" "$scratch/new"
else
  printf '| figure | %s |\n|---|---:|\n' "$new"
  awk -F'\t' '{ printf "| %s | %s |\n", $1, $2 }' "$scratch/new"
fi
