#!/usr/bin/env bash
# Desktop manners, run with no window manager (second argument "none") or under one ("openbox"):
# every dialog sits centred on the screen by its outer size, frame included; dragging the splitter
# leaves the window's size alone; the file dialog opens in the home folder and finds skript.sql
# when "skript" is typed, and no settings file is left behind. Runs inside a virtual screen of
# 1280 x 800 (xvfb-run).
set -euo pipefail
program=$1
manager=${2:-none}
[ "$manager" = none ] && manager=
source "$(dirname "$0")/session.sh"
# PG asks for a login before it connects; nothing listens on port 1, and the login is cancelled.
printf '[SHOP]\nDRIVER = SQLITE\nPATH = shop.sqlite\nCREATE = YES\n[PG]\nDRIVER = POSTGRES\nCONNECT = host=127.0.0.1 port=1\nUSER NAME = skrbnik\n' \
  > "$HOME/.config/vedrun/aliases.ini"
printf 'insert into t values (42)\n' > "$HOME/skript.sql"

pixel() { import -window root -crop "1x1+$1+$2" txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }

if [ -n "$manager" ]; then
  start_manager "$manager"
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "$manager did not start"
fi

"$program" & pid=$!
main=$(window 'Podatkovna baza') || fail "the console window did not open"
editor=(200 150) start=(267 394) open=(347 394) zapri=(427 393) odpri=(42 394)
xdotool windowfocus --sync "$main"
click "${editor[@]}"
xdotool type --delay 20 'create table t(x integer)'

# The alias prompt, the login, and the error box that the cancelled login leaves.
click "${start[@]}"
prompt=$(window 'Database connection') || fail "no alias prompt"
centred "the alias prompt" "$prompt"; framed "$prompt"
xdotool windowfocus --sync "$prompt"; xdotool type --delay 20 'PG'; xdotool key Return
login=$(window 'Database Login') || fail "no login dialog"
centred "the login dialog" "$login"; framed "$login"
xdotool windowfocus --sync "$login"; xdotool key Escape
box=$(window 'VEDRUN') || fail "no error box after the cancelled login"
centred "the error box" "$box"; framed "$box"
xdotool windowfocus --sync "$box"; xdotool key Return
gone VEDRUN

# The message dialog after a run on the SQLite alias.
xdotool windowfocus --sync "$main"
click "${start[@]}"
prompt=$(window 'Database connection') || fail "no alias prompt"
xdotool windowfocus --sync "$prompt"; xdotool type --delay 20 'SHOP'; xdotool key Return
info=$(window 'Informacija') || fail "no message about changed rows"
centred "the message dialog" "$info"; framed "$info"
xdotool windowfocus --sync "$info"; xdotool key Return
gone Informacija

# The splitter: dragged far up it leaves the editor its 30 pixels, and the window its size. The
# bar (3 pixels) lies just below the editor's bottom border, the first pixel down a column of the
# editor that is not the editor's white.
read -r x y width height < <(geometry "$main")
probe=(200 100) # a point of the editor that the history covers once dragged up
before=$(pixel $((x + probe[0])) $((y + probe[1])))
[ "$before" = "#FFFFFF" ] || fail "the editor is not white at ${probe[*]} but $before"
border=$(import -window root -crop "1x300+$((x + probe[0]))+$((y + probe[1]))" txt:- |
  awk -F'[,:]' '!/^#/ && !/#FFFFFFFFFFFF/ && !found {print $2; found = 1}')
bar=$((probe[1] + border + 2))
xdotool mousemove --sync $((x + 200)) $((y + bar)) mousedown 1 \
  mousemove --sync $((x + 200)) $((y + bar - 120)) mousemove --sync $((x + 200)) 0 mouseup 1
covered() { [ "$(pixel $((x + probe[0])) $((y + probe[1])))" != "$before" ]; }
within 5 covered || fail "the splitter at $bar did not move"
read -r _ _ w h < <(geometry "$main")
[ "$w" -eq "$width" ] && [ "$h" -eq "$height" ] || fail "the window went from ${width}x$height to ${w}x$h"
echo "the splitter at $bar dragged up: the window stays ${w}x$h"

# The file dialog opens in the home folder, not the program's working folder: "skript" opens
# ~/skript.sql; Start runs what it holds.
xdotool windowfocus --sync "$main"
click "${odpri[@]}"
od=$(window 'Odpri sql stavke') || fail "no file dialog"
xdotool windowfocus --sync "$od"; xdotool key ctrl+a; xdotool type --delay 20 skript; xdotool key Return
gone 'Odpri sql stavke'
xdotool windowfocus --sync "$main"
click "${start[@]}"
info=$(window 'Informacija') || fail "no message after running the loaded file"
xdotool windowfocus --sync "$info"; xdotool key Return
gone Informacija

xdotool windowfocus --sync "$main"
click "${zapri[@]}"
within 10 stopped || fail "the program did not end on Zapri"
wait "$pid" || fail "the program ended with an error"
pid=

rows=$(sqlite3 "$HOME/.config/vedrun/shop.sqlite" "select group_concat(x) from t")
[ "$rows" = "42" ] || fail "the database holds '$rows', not the 42 that skript.sql inserts"
settings=$(find "$HOME" -name 'QtProject*')
[ -z "$settings" ] || fail "settings were written: $settings"
echo "1 passed, 0 failed"
