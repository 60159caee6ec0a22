#!/bin/sh
# Renders the pictures of this directory from a build's screen library:
#   docs/screens/make-pictures.sh BUILD_DIR
# Each picture paints screen-library entries in order, as the program puts
# them up, named after their sources under data/screens. The colour prompt is painted over a topic page, which is no
# library entry: its screen is built here from the topic file first.
set -eu
build=${1:?usage: make-pictures.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
preview="$build/tools/screens/valm_screen_preview"
library="$build/run/VALMOR.HET"
topics="$build/run/VALMOR.SCR"

# The entry number of a picture source's name: main-menu is 75.
entry() {
  source=$(ls "$here/../../data/screens/"[0-9][0-9][0-9]-"$1".txt) || exit 1
  basename "$source" | cut -c1-3 | sed 's/^0*\([0-9]\)/\1/'
}

paint() {
  out=$1
  shift
  entries=""
  for name in "$@"; do entries="$entries $(entry "$name")"; done
  # shellcheck disable=SC2086
  "$preview" "$library" "$here/$out" $entries
}

paint title.png loading-screen title-prompt
paint start-up-notice.png main-menu start-up-notice
paint main-menu.png main-menu
paint year-results-screen.png main-menu year-results-screen button-leave
paint year-detail-screen.png main-menu year-results-screen year-detail-screen
paint scenario-screen.png main-menu scenario-screen
paint intervention-screen.png main-menu scenario-screen intervention-screen
paint case-data-screen.png main-menu case-data-screen
paint growth-calculator.png growth-calculator growth-calculator-final-value
paint installer.png main-menu installer
paint topic-menu.png main-menu topic-menu

# The first page of the first topic in the colour the program comes with
# (30: yellow on blue, key hint dimmed), the colour prompt over it, and the
# current colour the prompt is opened with.
dump=$(mktemp)
trap 'rm -f "$dump"' EXIT
python3 - "$library" "$topics" "$dump" "$(entry reader-colour)" <<'EOF'
import sys

library, topics, out = (open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(),
                        sys.argv[3])
reader_colour = int(sys.argv[4])
colour = 30
hint_colour = colour - 8 if colour & 0x0F > 8 else colour
screen = bytearray(bytes([32, colour]) * 2000)


def put(col, row, text, attr):
    for k, ch in enumerate(text):
        at = ((row - 1) * 80 + col - 1 + k) * 2
        screen[at] = ch
        screen[at + 1] = attr


page = topics[:1911]
for row in range(1, 26):
    put(1, row, page[(row - 1) * 39:row * 39], colour)
    put(40, row, b"\xb3", colour)
for row in range(1, 25):
    put(42, row, page[(row + 24) * 39:(row + 25) * 39], colour)
put(45, 25, b"pgup    pgdn    esc   '?' for help", hint_colour)

# The colour prompt: the entries lie back to back, each a save flag, width,
# height, left, top and its cells.
pos = 0
for entry in range(reader_colour + 1):
    width, height, left, top = library[pos + 1:pos + 5]
    if entry == reader_colour:
        cells = library[pos + 5:pos + 5 + 2 * width * height]
        for y in range(height):
            at = ((top - 1 + y) * 80 + left - 1) * 2
            screen[at:at + 2 * width] = cells[y * 2 * width:(y + 1) * 2 * width]
    pos += 5 + 2 * width * height
put(26, 21, b"%3d" % colour, screen[((21 - 1) * 80 + 26 - 1) * 2 + 1])
open(out, "wb").write(screen)
EOF
"$preview" --dump "$dump" "$here/reader-colour.png"

# The chart of the year results, which the program draws itself: its
# screen taken from a run on the in-memory platform, in a scratch copy of
# the program directory (past the title, the notice, then F1 and G).
shot_dir=$(mktemp -d)
trap 'rm -f "$dump"; rm -rf "$shot_dir"' EXIT
for f in VALMOR.HET VALMOR.DTA VALMOR.SCR VALMREAD.ME; do cp "$build/run/$f" "$shot_dir/"; done
"$build/tools/screens/valm_screen_shot" "$shot_dir" "$dump" x x F1 g
"$preview" --dump "$dump" "$here/year-results-chart.png"
