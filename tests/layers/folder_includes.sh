#!/bin/sh
# Checks that every source under FOLDER includes only project headers of
# that folder, so a backend compiled outside the native build (the browser
# one) stays below the layers above it as well.
# Usage: folder_includes.sh ROOT FOLDER
set -eu
root=$1 folder=$2
cd "$root"
found=$(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$folder" |
  grep -v "#include \"$folder/" || true)
if [ -n "$found" ]; then
  echo "sources under $folder include headers from above it:" >&2
  echo "$found" >&2
  exit 1
fi
echo "sources under $folder include only $folder/ headers"
