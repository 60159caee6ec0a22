#!/bin/sh
# Installs what is missing, builds, and runs every test: once in a plain
# build, the browser edition in a real browser, a brief run of every fuzz
# target, and once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh" web
jobs=$(nproc)
cmake -S "$root" -B "$root/build" -DVALM_TESTS=ON -DVALM_BENCHMARKS=ON -DVALM_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"
"$root/tools/test-web.sh"
"$root/tools/fuzz.sh" --brief
cmake -S "$root" -B "$root/build-sanitize" -DVALM_SANITIZE=ON -DVALM_WERROR=ON -DVALM_TESTS=ON -DVALM_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j "$jobs"
