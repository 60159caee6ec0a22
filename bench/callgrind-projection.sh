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
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='model::RunProjection()' \
    "$bench" --benchmark_min_time=0.2 --benchmark_filter="Projection/$scenario\$" >/dev/null 2>&1
  # With the collection on inside RunProjection only, the file's total is
  # the cost of all runs; the number of runs is the sum of the calls to it.
  awk -v scenario="$scenario" '
    /^(c?fn)=\([0-9]+\) model::RunProjection\(\)$/ { id = substr($1, index($1, "(")) }
    /^cfn=/ { calling = id != "" && substr($1, 5) == id; next }
    /^calls=/ { if (calling) runs += substr($1, 7); calling = 0; next }
    /^totals:/ { total = $2 }
    END { if (runs == 0) { print "no runs of RunProjection found" > "/dev/stderr"; exit 1 }
          printf "scenario %s: %.0f instructions per run (%d runs)\n", scenario, total / runs, runs }
  ' "$out"
done
