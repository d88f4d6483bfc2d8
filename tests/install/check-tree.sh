#!/usr/bin/env bash
# Checks an installed VEDRUN under PREFIX (such as /usr): exactly the program, a valid desktop
# entry that starts it with its icon, and the icon in the hicolor theme as SVG and as PNGs of the
# usual sizes, each as large as its folder says and showing the bolt in the SVG's colour.
# Usage: check-tree.sh PREFIX
set -euo pipefail
prefix=$1
sizes=(16 22 24 32 48 64 128 256)
identify='identify-im6.q16' # ImageMagick's; plain `identify` may be another program
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expected=(bin/vedrun share/applications/vedrun.desktop share/icons/hicolor/scalable/apps/vedrun.svg)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/vedrun.png")
done
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
[ "$installed" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
  fail "installed files differ from the expected ones:"$'\n'"$installed"

[ -x "$prefix/bin/vedrun" ] || fail "bin/vedrun is not executable"
# The program must find its libraries in the system, never through a path into the build tree.
! readelf -d "$prefix/bin/vedrun" | grep -qE 'R(UN)?PATH' || fail "bin/vedrun carries a library path"

desktop=$prefix/share/applications/vedrun.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
entry() { sed -n "s/^$1=//p" "$desktop"; }
for pair in Type=Application Name=VEDRUN Exec=vedrun Icon=vedrun Terminal=false \
  'Categories=Development;Database;'; do
  [ "$(entry "${pair%%=*}")" = "${pair#*=}" ] || fail "the desktop entry lacks $pair"
done
[ -n "$(entry Comment)" ] || fail "the desktop entry has no comment"

svg=$prefix/share/icons/hicolor/scalable/apps/vedrun.svg
fill=$(grep -o 'fill="#[0-9a-fA-F]\{6\}"' "$svg" | cut -d'"' -f2 | tr a-f A-F)
[ -n "$fill" ] || fail "the SVG icon has no fill colour"
for size in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/vedrun.png
  shape=$($identify -format '%m %w %h' "$png") || fail "$png is not an image"
  [ "$shape" = "PNG $size $size" ] || fail "$png is $shape, not a ${size}x${size} PNG"
  # (16, 15) on the bolt's 32-point grid lies well inside it; the corner lies outside.
  inside=$($identify -format "%[hex:p{$((size / 2)),$((size * 15 / 32))}]" "$png")
  corner=$($identify -format '%[hex:p{0,0}]' "$png")
  [ "$inside" = "${fill#\#}FF" ] || fail "$png shows $inside inside the bolt, not the SVG's $fill"
  [ "$corner" = 00000000 ] || fail "$png is not transparent outside the bolt ($corner)"
done
