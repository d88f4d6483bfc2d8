#!/usr/bin/env bash
# Types a statement, presses "Start", answers the alias prompt with an SQLite alias, closes
# "Informacija", then opens a SELECT, and checks the log's bytes and the database's contents.
# Runs inside a virtual screen (xvfb-run); SCREENSHOT, when set, receives a picture of the result.
set -euo pipefail
program=$1
source "$(dirname "$0")/session.sh"
printf '[SHOP]\nDRIVER = SQLITE\nPATH = shop.sqlite\nCREATE = YES\n' > "$HOME/.config/vedrun/aliases.ini"


"$program" & pid=$!
main=$(window 'Podatkovna baza') || fail "the console window did not open"
# Client-area points of the controls: the editor, and the buttons on the bar at the bottom; and
# a part of the page right of the typed text (so no cursor blinks in it), which changes when the
# result's page comes to the front.
editor=(200 150) start=(267 394) open=(347 394) zapri=(427 393) page=200x100+250+8

xdotool windowfocus --sync "$main"
click "${editor[@]}"
xdotool type --delay 20 "create table t(x integer, y text); insert into t values (1, 'abc'), (2, null)"
click "${start[@]}"
prompt=$(window 'Database connection') || fail "no alias prompt"
xdotool windowfocus --sync "$prompt"
xdotool type --delay 20 'SHOP'
xdotool key Return
info=$(window 'Informacija') || fail "no message about changed rows"
xdotool windowfocus --sync "$info"
xdotool key Return
gone Informacija

xdotool windowfocus --sync "$main"
click "${editor[@]}"
xdotool key ctrl+a BackSpace
xdotool type --delay 20 'select x, y from t order by x'
query=$(picture "$main" "$page")
click "${open[@]}"
within 10 changed "$main" "$query" "$page" || fail "the result did not show"
[ -n "${SCREENSHOT:-}" ] && import -window root "$SCREENSHOT"
click "${zapri[@]}"
within 10 stopped || fail "the program did not end on Zapri"
wait "$pid" || fail "the program ended with an error"
pid=

expected=$'create table t(x integer, y text); insert into t values (1, \'abc\'), (2, null)\r\nGo\r\n\r\n'
cmp -s "$HOME/Temp/Modify.Sql" <(printf '%s' "$expected") || fail "the log holds: $(od -c "$HOME/Temp/Modify.Sql" | head)"
rows=$(sqlite3 "$HOME/.config/vedrun/shop.sqlite" "select group_concat(x || ':' || coalesce(y, 'NULL'), ' ') from t")
[ "$rows" = "1:abc 2:NULL" ] || fail "the database holds: $rows"
echo "1 passed, 0 failed"
