#!/bin/sh
# Builds the browser edition and runs its tests in Debian's chromium,
# headless, with playwright-core from npm (no browser download). Needs the
# native build in build/ for the terminal program the year results are
# compared with.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
VALM_WERROR=ON VALM_HOST_BUILD="$root/build" "$root/tools/build-web.sh" "$root/build-web/site"
VALM_WERROR=ON VALM_HOST_BUILD="$root/build" "$root/tools/build-web.sh" --single-file "$root/build-web/valm.html"
cd "$root/tests/web"
npm ci --no-audit --no-fund --loglevel=error
VALM_WEB_SITE="$root/build-web/site" VALM_WEB_SINGLE="$root/build-web/valm.html" VALM_RUN_DIR="$root/build/run" \
  node --test --test-concurrency=1 web.test.mjs
