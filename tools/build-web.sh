#!/bin/sh
# Builds the browser edition into OUT_DIR: index.html, the page's script
# and style, the program as WebAssembly and the files it ships, the app
# manifest and icons, and the service worker that keeps them offline. Any
# static web server can serve OUT_DIR as it is.
#   tools/build-web.sh OUT_DIR
# With --single-file, the same edition as one HTML file that runs opened
# from a disk, with no server:
#   tools/build-web.sh --single-file FILE.html
set -eu
single=
if [ $# -eq 2 ] && [ "$1" = --single-file ]; then
  single=$2
elif [ $# -ne 1 ] || [ "${1#-}" != "$1" ]; then
  echo "usage: tools/build-web.sh OUT_DIR | --single-file FILE.html" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "$single" ]; then
  case $single in /*) ;; *) single="$PWD/$single" ;; esac
  out="$root/build-web/single-site"
else
  out=$1
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
"$root/tools/install-deps.sh" web

# Debian's emcc runs its JavaScript tools with the node on the PATH; when
# that is not Debian's own, they find their modules only here.
if [ -d /usr/share/nodejs ]; then
  NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  export NODE_PATH
fi

# The data files and the font table are made by the native tools.
# VALM_HOST_BUILD names a native build directory to use as it is configured.
host=${VALM_HOST_BUILD:-}
if [ -z "$host" ]; then
  host="$root/build-web-host"
  cmake -S "$root" -B "$host" -DVALM_TESTS=OFF -DVALM_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$host" -j "$jobs" --target valm_screen_library valm_settings valm_topic_file \
  valm_readme_file valm_words_file valm_vga_font valm_screen_library_es valm_topic_file_es \
  valm_readme_file_es valm_words_file_es valm_web_title

shipped="$root/build-web/shipped"
mkdir -p "$shipped"
# The distributed files by the one list the programs use; the browser
# edition has no program file, so the installer copies a stub in its place.
for f in $(sed -n 's/^    "\([A-Z.]*\)"[,;]$/\1/p' "$root/platform/distributed_files.h"); do
  if [ "$f" = VALMOR.EXE ]; then
    cp "$root/platform/web/program-stub.txt" "$shipped/$f"
  else
    cp "$host/run/$f" "$shipped/$f"
  fi
done
# The Spanish edition's own files (all but the program and the settings).
mkdir -p "$shipped/es"
for f in $(sed -n 's/^    "\([A-Z.]*\)"[,;]$/\1/p' "$root/platform/distributed_files.h"); do
  case $f in VALMOR.EXE | VALMOR.DTA) ;; *) cp "$host/run-es/$f" "$shipped/es/$f" ;; esac
done

# The first frame of each edition as the program draws it from these
# files, for the page to draw before the program has loaded: the Spanish
# edition's drive A holds its own files and the shared settings.
spanish="$root/build-web/edition-es"
rm -rf "$spanish"
mkdir -p "$spanish"
cp "$shipped"/es/* "$shipped/VALMOR.DTA" "$spanish/"
"$host/tools/web/valm_web_title" "$root/build-web/title.json" en="$shipped" es="$spanish"

emcmake cmake -S "$root" -B "$root/build-web" -DVALM_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DVALM_WERROR="${VALM_WERROR:-OFF}" \
  -DVALM_WEB_SHIPPED="$shipped" -DVALM_WEB_FONT_TABLE="$host/tools/fonts/vga_font_glyphs.cpp" >/dev/null
cmake --build "$root/build-web" -j "$jobs" --target valm_web_program

mkdir -p "$out"
web="$root/build-web/platform/web"
# The program: its script, its module and the files it ships.
program="valm.js valm.wasm valm.data"
for f in $program; do cp "$web/$f" "$out/"; done
# The page with its style and script inline, and the first frames.
for f in "$root"/platform/web/site/*; do
  case ${f##*/} in index.html | page.js | page.css) ;; *) cp "$f" "$out/" ;; esac
done
rm -f "$out/page.js" "$out/page.css"
# The program's files are named in the page with their build, made from
# their contents.
# shellcheck disable=SC2086
build=$(cd "$out" && cat $program | sha256sum | cut -c1-16)
python3 "$root/tools/web_page.py" "$root/platform/web/site" "$root/build-web/title.json" \
  "$out/index.html" "$build"
python3 "$root/tools/web_icons.py" "$root/data/fonts/vga-8x16.txt" "$out" 192 512
# The teacher's guide as a page of its own in each language, printable and
# without script.
python3 "$root/tools/teaching/guide_page.py" "$root/docs/teaching/guide.md" "$out/teachers.html"
python3 "$root/tools/teaching/guide_page.py" "$root/docs/teaching/guide.es.md" "$out/teachers.es.html" es

# The service worker keeps every file of this build, under a version made
# from their contents, so that a new build replaces the old cache.
files=$(cd "$out" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$out" && echo "$files" | xargs sha256sum | sha256sum | cut -c1-16)
list=
for f in $files; do
  case " $program " in *" $f "*) f="$f?build=$build" ;; esac
  list="${list:+$list,}'$f'"
done
sed -i -e "s|^const VERSION = .*|const VERSION = '$version';|" \
  -e "s|^const FILES = .*|const FILES = ['./', $list];|" "$out/sw.js"

if [ -n "$single" ]; then
  python3 "$root/tools/web_single_file.py" "$out" "$single"
  # The teacher's guide stays a page of its own in each language, beside
  # it, where the program's page links to it, and links back to it.
  program=$(basename "$single")
  python3 "$root/tools/teaching/guide_page.py" "$root/docs/teaching/guide.md" \
    "$(dirname "$single")/teachers.html" en "$program"
  python3 "$root/tools/teaching/guide_page.py" "$root/docs/teaching/guide.es.md" \
    "$(dirname "$single")/teachers.es.html" es "$program"
  echo "The single file is $single ($(stat -c %s "$single") bytes), the teacher's guides beside it."
else
  echo "The site is in $out ($(du -cb "$out"/* | tail -1 | cut -f1) bytes)."
fi
