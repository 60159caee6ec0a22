#!/bin/sh
# Installs what is missing, checks the layout of every C++ file, builds,
# and runs every test: once in a plain build, the browser edition in a real
# browser, a brief run of every fuzz target, and once more under
# AddressSanitizer and UndefinedBehaviorSanitizer. A Release build and a
# clang++ build are only compiled.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh" web
jobs=$(nproc)
# Every C++ file as clang-format lays it out.
find "$root" \( -path "$root/build*" -o -name node_modules -o -name .git \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format --dry-run -Werror
cmake -S "$root" -B "$root/build" -DVALM_TESTS=ON -DVALM_BENCHMARKS=ON -DVALM_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"
# A packager's Release build (GCC at -O3) and a clang++ build, warnings as
# errors: they only have to compile, tests and benchmarks included.
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DVALM_WERROR=ON \
  -DVALM_TESTS=ON -DVALM_BENCHMARKS=ON >/dev/null
cmake --build "$root/build-release" -j "$jobs"
cmake -S "$root" -B "$root/build-clang" -DCMAKE_CXX_COMPILER=clang++ -DVALM_WERROR=ON \
  -DVALM_TESTS=ON -DVALM_BENCHMARKS=ON >/dev/null
cmake --build "$root/build-clang" -j "$jobs"
"$root/tools/test-web.sh"
"$root/tools/fuzz.sh" --brief
cmake -S "$root" -B "$root/build-sanitize" -DVALM_SANITIZE=ON -DVALM_WERROR=ON -DVALM_TESTS=ON -DVALM_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j "$jobs"
