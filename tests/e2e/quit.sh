#!/usr/bin/env bash
# "&Zapri" on a console where nothing ran: the window goes, and the process ends with it, well
# within a second, with no window manager (second argument "none") or under one ("openbox").
# Prints how long the process outlived its window. Runs inside a virtual screen (xvfb-run).
set -euo pipefail
program=$1
manager=${2:-none}
[ "$manager" = none ] && manager=
source "$(dirname "$0")/session.sh"

[ -n "$manager" ] && start_manager "$manager"
"$program" & pid=$!
main=$(window 'Podatkovna baza') || fail "the console window did not open"
xdotool windowfocus --sync "$main"
click 427 393 # "&Zapri"
gone 'Podatkovna baza'
closed=$(date +%s%N)
within 1 stopped || fail "the program still runs a second after its window closed"
echo "the program ended $((($(date +%s%N) - closed) / 1000000)) ms after its window closed"
wait "$pid" || fail "the program ended with an error"
pid=
echo "1 passed, 0 failed"
