#!/bin/sh
# Installs the Debian packages of tools/packages.txt that are missing;
# with "web", also those of tools/packages-web.txt (the browser edition's
# compiler and the browser of its tests).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
lists="$here/packages.txt"
[ "${1:-}" = web ] && lists="$lists $here/packages-web.txt"
missing=""
# shellcheck disable=SC2086
for pkg in $(cat $lists | grep -v '^#'); do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $pkg"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
