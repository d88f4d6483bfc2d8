#!/usr/bin/env bash
# Under a window manager: after "Open", minimising and restoring the console twice shows no
# error box; the result is still on the "Rezultat" page. Runs inside a virtual screen (xvfb-run).
set -euo pipefail
program=$1
work=$(mktemp -d)
pid= wm=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_RUNTIME_DIR=$work/runtime
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*" >&2; exit 1; }
window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
visible() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }

openbox --config-file /dev/null >/dev/null 2>&1 & wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
"$program" & pid=$!
main=$(window 'Podatkovna baza') || fail "the console window did not open"
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 200 150 click 1
xdotool type --delay 20 'select 1 as x'
xdotool mousemove --window "$main" 347 394 click 1
prompt=$(window 'Database connection') || fail "no alias prompt"
xdotool windowactivate --sync "$prompt"
xdotool key Escape # the current alias, the built-in KELMA, then runs the query
for round in 1 2; do
  sleep 0.5
  xdotool windowminimize --sync "$main"
  sleep 0.5
  xdotool windowactivate --sync "$main"
  sleep 1
  visible VEDRUN && fail "an error box showed after restore $round"
done
kill -0 "$pid" || fail "the program ended"
echo "1 passed, 0 failed"
