#!/bin/sh
# Compiles a one-line file that includes HEADER with nothing but a layer's
# include view as its include path, and checks that it compiles exactly when
# the layer may see that header.
# Usage: include_probe.sh COMPILER VIEW HEADER allowed|refused
set -eu
compiler=$1 view=$2 header=$3 expected=$4
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '#include "%s"\n' "$header" >"$probe/probe.cpp"
if "$compiler" -std=c++20 -fsyntax-only -I "$view" "$probe/probe.cpp" 2>"$probe/errors"; then
  result=allowed
else
  result=refused
fi
if [ "$result" != "$expected" ]; then
  echo "$header from $(basename "$view"): $result, expected $expected" >&2
  cat "$probe/errors" >&2
  exit 1
fi
echo "$header from $(basename "$view"): $result"
