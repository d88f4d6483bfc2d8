#!/usr/bin/env bash
# Builds the Debian package of VEDRUN (build/vedrun_VERSION_ARCH.deb, or in $VEDRUN_BUILD_DIR) and
# checks it: unpacked into a throwaway root it holds the program, its desktop entry and icons, and
# it depends on runtime packages only. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEDRUN_BUILD_DIR:-$root/build}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh" -DVEDRUN_TESTS=OFF "$@"
rm -f "$build"/vedrun_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vedrun_*.deb)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "vedrun_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is not named by the project's version $version: $deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's Version is not $version"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
bash "$root/tests/install/check-tree.sh" "$unpacked/usr"
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "files not owned by root:"$'\n'"$owners"

depends=$(dpkg-deb -f "$deb" Depends)
names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for package in libqt6widgets6 libqt6gui6 libsqlite3-0 libpq5 fonts-dejavu-core qt6-translations-l10n; do
  [[ $names == *" $package "* ]] || fail "the package does not depend on $package: $depends"
done
[[ $names != *-dev\ * ]] || fail "the package depends on a development package: $depends"
echo "Built and checked $deb"
echo "Depends: $depends"
