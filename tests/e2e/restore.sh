#!/usr/bin/env bash
# Under a window manager: after "Open", minimising and restoring the console twice shows no
# error box; the result is still on the "Rezultat" page. Runs inside a virtual screen (xvfb-run).
set -euo pipefail
program=$1
source "$(dirname "$0")/session.sh"

start_manager openbox
"$program" & pid=$!
main=$(window 'Podatkovna baza') || fail "the console window did not open"
page=200x100+250+8 # a part of the page right of the typed text: it changes with the page in front
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 200 150 click 1
xdotool type --delay 20 'select 1 as x'
query=$(picture "$main" "$page")
xdotool mousemove --window "$main" 347 394 click 1
prompt=$(window 'Database connection') || fail "no alias prompt"
xdotool windowactivate --sync "$prompt"
xdotool key Escape # the current alias, the built-in KELMA, then runs the query
gone 'Database connection'
within 10 changed "$main" "$query" "$page" || fail "the result did not show"
result=$(picture "$main" "$page")
redrawn() { ! changed "$main" "$result" "$page"; }
for round in 1 2; do
  xdotool windowminimize --sync "$main"
  xdotool windowactivate --sync "$main"
  within 10 redrawn || fail "the result was not on the page after restore $round"
  # A restore that runs the show handler again shows its error box at once: a second is ample.
  timeout "$scale" xdotool search --sync --onlyvisible --name '^VEDRUN$' >/dev/null &&
    fail "an error box showed after restore $round"
done
kill -0 "$pid" || fail "the program ended"
echo "1 passed, 0 failed"
