#!/bin/sh
# Instructions per RunProjection, counted by callgrind over the projection
# benchmark: every instruction executed inside RunProjection (the library
# calls it makes included), divided by the number of calls. Usage:
#   bench/callgrind-projection.sh [build directory, default ./build]
# The build must have the benchmarks (VALM_BENCHMARKS=ON, the default).
set -eu
build=${1:-build}
bench=$build/bench/bench_projection
[ -x "$bench" ] || { echo "no $bench: build with -DVALM_BENCHMARKS=ON first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for scenario in 0 1; do
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='model::RunProjection()*' \
    "$bench" --benchmark_min_time=0.2 --benchmark_filter="Projection/$scenario\$" >/dev/null 2>&1
  awk -v fn='model::RunProjection()' -f "$(dirname "$0")/calls.awk" "$out" | {
    read -r per_run runs
    echo "scenario $scenario: $per_run instructions per run ($runs runs)"
  }
done
