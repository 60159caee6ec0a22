#!/bin/sh
# Builds the browser edition into OUT_DIR: index.html, the page's script
# and style, the program as WebAssembly and the files it ships. Any static
# web server can serve OUT_DIR as it is.
#   tools/build-web.sh OUT_DIR
set -eu
if [ $# -ne 1 ]; then
  echo "usage: tools/build-web.sh OUT_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
"$root/tools/install-deps.sh"

# Debian's emcc runs its JavaScript tools with the node on the PATH; when
# that is not Debian's own, they find their modules only here.
if [ -d /usr/share/nodejs ]; then
  NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  export NODE_PATH
fi

# The data files are made by the native tools.
host="$root/build-web-host"
cmake -S "$root" -B "$host" -DVALM_TESTS=OFF -DVALM_BENCHMARKS=OFF >/dev/null
cmake --build "$host" -j "$jobs" --target valm_screen_library valm_settings valm_topic_file \
  valm_readme_file

shipped="$root/build-web/shipped"
mkdir -p "$shipped/font"
for f in VALMOR.HET VALMOR.SCR VALMOR.DTA VALMREAD.ME; do
  cp "$host/run/$f" "$shipped/$f"
done
cp "$root/platform/web/program-stub.txt" "$shipped/VALMOR.EXE"
# Stand-in until the project's own font source lands: the glyphs of the
# system's VGA console font, picked by Unicode for every code page 437 byte.
python3 - "$shipped/font/vga437.bin" <<'PY'
import gzip, struct, sys
d = gzip.open('/usr/share/consolefonts/Uni2-VGA16.psf.gz').read()
assert d[:2] == b'\x36\x04'
mode, height = d[2], d[3]
count = 512 if mode & 1 else 256
glyphs = [d[4 + i * 16:4 + i * 16 + 16] for i in range(count)]
pos, table, g = 4 + count * 16, {}, 0
while g < count and pos < len(d):
    (u,) = struct.unpack_from('<H', d, pos); pos += 2
    if u == 0xFFFF: g += 1
    elif u != 0xFFFE: table.setdefault(u, g)
cp = bytes(range(256)).decode('cp437')
special = '\u0020\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc'
out = bytearray()
for b in range(256):
    ch = special[b] if b < 32 else ('\u2302' if b == 127 else cp[b])
    out += glyphs[table[ord(ch)]] if ord(ch) in table else bytes(16)
open(sys.argv[1], 'wb').write(out)
PY

emcmake cmake -S "$root" -B "$root/build-web" -DVALM_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DVALM_WEB_SHIPPED="$shipped" >/dev/null
cmake --build "$root/build-web" -j "$jobs" --target valm_web_program

mkdir -p "$out"
web="$root/build-web/platform/web"
cp "$web/valm.js" "$web/valm.wasm" "$web/valm.data" "$out/"
cp "$root/platform/web/site/index.html" "$root/platform/web/site/page.js" \
  "$root/platform/web/site/page.css" "$out/"
echo "The site is in $out ($(du -cb "$out"/* | tail -1 | cut -f1) bytes)."
