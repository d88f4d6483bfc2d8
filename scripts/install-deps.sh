#!/usr/bin/env bash
# Installs the Debian packages VEDRUN needs that are missing. Usage: install-deps.sh [build|test]
# "build" (default) is what building and running takes; "test" adds the test tools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v '^#' "$here/packages-build.txt")
if [ "${1:-build}" = test ]; then
  mapfile -t -O "${#wanted[@]}" wanted < <(grep -v '^#' "$here/packages-test.txt")
fi
missing=()
for package in "${wanted[@]}"; do
  [ -n "$package" ] || continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -q
# --no-upgrade: never move the libraries and servers already on the machine.
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends --no-upgrade "${missing[@]}"
