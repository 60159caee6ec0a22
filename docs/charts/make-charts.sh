#!/bin/sh
# Draws the charts of this directory with a build's valm-project, by the
# commands the README shows:
#   docs/charts/make-charts.sh BUILD_DIR
set -eu
build=${1:?usage: make-charts.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
cd "$here"
PATH="$build:$PATH"

valm-project --run "no change" \
             --run "safer sex 1987-91: --intervention 1,0,1987,0.9,1991" \
             --series TotalNewInfections --plot safer-sex.png
