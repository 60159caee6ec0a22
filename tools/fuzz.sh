#!/bin/sh
# Builds the libFuzzer targets with clang++ (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz and runs each for a bounded
# time. A crash or a failed property ends the run with a non-zero status
# and leaves the input that caused it in build-fuzz/artifacts/.
#
#   tools/fuzz.sh                 every target for 60 seconds
#   tools/fuzz.sh --brief         every target for a few seconds (CI)
#   tools/fuzz.sh --time 300 settings topic_page
#
# Without a clang++ that can link libFuzzer it says so and ends with 0.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=60
targets=""
while [ $# -gt 0 ]; do
  case "$1" in
    --brief) seconds=8 ;;
    --time) shift; seconds="$1" ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets="$targets $1" ;;
  esac
  shift
done
# Every target by default: each fuzz/NAME_fuzz.cpp is the target NAME.
if [ -z "$targets" ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets="$targets $name"
  done
fi

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
     >/dev/null 2>&1; then
  echo "fuzz: skipped: clang++ with libFuzzer is not available (packages clang, libclang-rt-14-dev)"
  exit 0
fi

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVALM_FUZZ=ON -DVALM_SANITIZE=ON \
  -DVALM_TESTS=OFF -DVALM_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target valm_fuzzers >/dev/null

# The longest input worth trying per target.
max_len() {
  case "$1" in
    settings) echo 5200 ;;
    screen_library) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

mkdir -p "$build/artifacts"
summary="$build/fuzz-summary.txt"
printf '%-16s %12s %8s  %s\n' target executions seconds result >"$summary"
failed=0
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds=""
  [ -d "$root/fuzz/corpus/$t" ] && seeds="$root/fuzz/corpus/$t"
  log="$build/fuzz-$t.log"
  result=held
  # shellcheck disable=SC2086
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$corpus" $seeds >"$log" 2>&1; then
    result="FAILED (see $log)"
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '%-16s %12s %8s  %s\n' "$t" "${runs:-?}" "$seconds" "$result" >>"$summary"
done
cat "$summary"
exit "$failed"
