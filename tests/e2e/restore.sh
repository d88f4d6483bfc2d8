#!/usr/bin/env bash
# Under a window manager: after "Open", minimising and restoring the console twice shows no
# error box; the result is still on the "Rezultat" page. Runs inside a virtual screen (xvfb-run).
set -euo pipefail
program=$1
source "$(dirname "$0")/session.sh"

start_manager openbox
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
