#!/bin/sh
# Remakes the pictures of this directory from a build: the program of the
# build's program directory run headless on the keys of shots.txt, each
# screen drawn as a VGA shows it; and those of es/ from the Spanish one.
#   docs/screens/make-pictures.sh BUILD_DIR
set -eu
build=${1:?usage: make-pictures.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target valm_screenshot valm_screen_library valm_settings \
  valm_topic_file valm_readme_file valm_words_file valm_screen_library_es valm_topic_file_es \
  valm_readme_file_es valm_words_file_es valm_program_es
"$build/tools/screens/valm_screenshot" --all "$build/run" "$here/shots.txt" "$here"
exec "$build/tools/screens/valm_screenshot" --all "$build/run-es" "$here/es/shots.txt" "$here/es"
