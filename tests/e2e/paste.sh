#!/usr/bin/env bash
# Ctrl+V on a new X session where no program owns the clipboard, in the editor and in the find
# bar: the program goes on and the text stays as typed. Then with text on the clipboard, owned by
# another program (xclip): Ctrl+V pastes it. Each text runs with "Start", so the log holds what the
# editor held. Runs inside a virtual screen (xvfb-run).
set -euo pipefail
program=$1
source "$(dirname "$0")/session.sh"
printf '[SHOP]\nDRIVER = SQLITE\nPATH = shop.sqlite\nCREATE = YES\n' > "$HOME/.config/vedrun/aliases.ini"
clip=
trap '[ -n "$clip" ] && kill "$clip" 2>/dev/null; cleanup' EXIT

! xclip -o -selection clipboard >/dev/null 2>&1 || fail "a program owns the clipboard already"
"$program" & pid=$!
main=$(window 'Podatkovna baza') || fail "the console window did not open"
editor=(200 150) start=(267 394)
run() { # presses "Start", answers the alias prompt when it comes ($1 set), closes "Informacija"
  click "${start[@]}"
  if [ -n "${1:-}" ]; then
    prompt=$(window 'Database connection') || fail "no alias prompt"
    xdotool windowfocus --sync "$prompt"
    xdotool type --delay 20 'SHOP'
    xdotool key Return
  fi
  info=$(window 'Informacija') || fail "no message about changed rows"
  xdotool windowfocus --sync "$info"
  xdotool key Return
  gone Informacija
  xdotool windowfocus --sync "$main"
}

xdotool windowfocus --sync "$main"
click "${editor[@]}"
xdotool type --delay 20 'select 1;'
xdotool key ctrl+v
xdotool key ctrl+f
xdotool type --delay 20 'x'
xdotool key ctrl+v Escape
click "${editor[@]}"
xdotool key ctrl+End
xdotool type --delay 20 ' select 2'
run prompt
stopped && fail "the program ended on Ctrl+V"

printf 'čaj' > "$work/clip.txt"
xclip -quiet -selection clipboard -i "$work/clip.txt" >/dev/null 2>&1 & clip=$!
owned() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = 'čaj' ]; }
within 10 owned || fail "xclip did not take the clipboard"
click "${editor[@]}"
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "select '"
xdotool key ctrl+v
xdotool type --delay 20 "'"
run

expected=$'select 1; select 2\r\nGo\r\n\r\nselect \'čaj\'\r\nGo\r\n\r\n'
cmp -s "$HOME/Temp/Modify.Sql" <(printf '%s' "$expected") || fail "the log holds: $(od -c "$HOME/Temp/Modify.Sql" | head)"
echo "1 passed, 0 failed"
