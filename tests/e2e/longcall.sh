#!/usr/bin/env bash
# A statement that never ends, in the real program with no window manager (second argument
# "none") or under one ("openbox"): after half a second the "Izvajanje" window shows, centred,
# and keeps drawing; Esc cancels the statement and the error box follows; the console then runs
# the next command on the same connection. The window takes no focus: keys typed on (a space,
# Enter) never cancel, only Esc does, pressed in the console. Under the window manager the window
# is transient for the console and stays above it whatever the user does to the console; closing
# the console while the statement runs cancels it, then ends the program, and the log holds both
# batches. Runs inside a virtual screen of 1280 x 800 (xvfb-run).
set -euo pipefail
program=$1
manager=${2:-none}
[ "$manager" = none ] && manager=
source "$(dirname "$0")/session.sh"
printf '[SHOP]\nDRIVER = SQLITE\nPATH = shop.sqlite\nCREATE = YES\n' > "$HOME/.config/vedrun/aliases.ini"
never='WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c'

[ -n "$manager" ] && start_manager "$manager"
"$program" & pid=$!
main=$(window 'Podatkovna baza') || fail "the console window did not open"
xdotool windowfocus --sync "$main"
click 200 150
xdotool type --delay 10 "$never"
xdotool key F9
prompt=$(window 'Database connection') || fail "no alias prompt"
xdotool windowfocus --sync "$prompt"; xdotool type --delay 20 'SHOP'; xdotool key Return

running=$(window 'Izvajanje') || fail "no Izvajanje window while the statement runs"
centred "the Izvajanje window" "$running"; framed "$running"
before=$(picture "$running")
within 5 changed "$running" "$before" || fail "the Izvajanje window did not redraw its time"
if [ -n "$manager" ]; then
  # It belongs to the console: transient for it, above it after the console's title bar is
  # clicked and after the console is minimised and restored, while the console keeps the focus.
  hex() { printf '0x%x' "$1"; }
  xprop -id "$running" WM_TRANSIENT_FOR | grep -q "# $(hex "$main")\$" ||
    fail "the Izvajanje window is not transient for the console: $(xprop -id "$running" WM_TRANSIENT_FOR)"
  on_top() { # the Izvajanje window stacks above the console, which has the focus; sets order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | tr '\n' ' ')
    case "$order" in *"$(hex "$main") "*"$(hex "$running") "*)
      [ "$(xdotool getwindowfocus)" = "$main" ] ;;
    *) false ;;
    esac
  }
  above() { # waits until it is
    within 5 on_top ||
      fail "after $1 the Izvajanje window is not above the console, or the console lost the focus: stacking $order, focus $(xdotool getwindowfocus)"
  }
  read -r x y w _ < <(outer "$main")
  xdotool mousemove $((x + w / 2)) $((y + 5)) click 1
  above "a click on the console's title bar"
  xdotool windowminimize --sync "$main"
  xdotool windowactivate "$main"
  above "the console was minimised and restored"
else
  xdotool windowfocus --sync "$main"
fi
# Typing on: the keys wait for the editor, and the window redraws after them, still running.
xdotool type --delay 10 ' x'; xdotool key Return space
before=$(picture "$running")
within 5 changed "$running" "$before" || fail "the Izvajanje window stopped drawing after typing"
visible Izvajanje || fail "typing on in the console cancelled the running statement"
xdotool key Escape
box=$(window 'VEDRUN') || fail "no error box after the cancel"
xdotool windowfocus --sync "$box"; xdotool key Return
gone VEDRUN
visible Izvajanje && fail "the Izvajanje window stayed after the cancel"

# The same connection runs the next command at once: no alias prompt, no Izvajanje.
xdotool windowfocus --sync "$main"
click 200 150; xdotool key ctrl+a; xdotool type --delay 10 'create table t(x integer)'
xdotool key F9
info=$(window 'Informacija') || fail "no message after the next command"
xdotool windowfocus --sync "$info"; xdotool key Return
gone Informacija
log="$HOME/Temp/Modify.Sql"
[ "$(grep -c '^Go' "$log")" -eq 2 ] || fail "the log does not hold both batches"

if [ -n "$manager" ]; then
  xdotool windowfocus --sync "$main"
  click 200 150; xdotool key ctrl+a; xdotool type --delay 10 "$never"
  xdotool key F9
  window 'Izvajanje' >/dev/null || fail "no Izvajanje window for the second run"
  wmctrl -c 'Podatkovna baza' # the console's close box, through the window manager
  box=$(window 'VEDRUN') || fail "no error box after closing the console while it ran"
  xdotool windowfocus --sync "$box"; xdotool key Return
  within 10 stopped || fail "the program did not end after the cancelled run"
  wait "$pid" || fail "the program ended with an error"
  pid=
  [ "$(grep -c '^Go' "$log")" -eq 3 ] || fail "the log lost the batch that was running"
fi
echo "1 passed, 0 failed"
