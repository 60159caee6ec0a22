#!/bin/sh
# Installs what is missing, builds, and starts the program in its program
# directory (build/run) on the distributed files.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DVALM_TESTS=OFF -DVALM_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build" -j "$(nproc)"
cd "$root/build/run"
exec ./VALMOR.EXE
