# Sourced by the scripts that drive the real program on a virtual screen: a throwaway home for it
# (HOME, the XDG folders, an empty alias folder), the helpers that find and drive its windows, and a
# cleanup that ends only what the script started ($pid the program, $wm a window manager).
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
mkdir -p "$HOME/.config/vedrun"

fail() { echo "FAIL${manager:+ (under $manager)}: $*" >&2; exit 1; }
# Every wait here is for a condition, bounded, so a condition that never comes fails the test
# instead of hanging it: xdotool's own --sync, or within. Each bound grows by the build's factor
# (tests/support/TestTime.h), which ctest hands over.
scale=${VEDRUN_TEST_TIME_SCALE:-1}
within() { # SECONDS COMMAND…: true once the command succeeds, looked at every 50 ms; false after SECONDS
  local deadline=$(($(date +%s%N) / 1000000 + $1 * scale * 1000))
  shift
  until "$@"; do
    [ $(($(date +%s%N) / 1000000)) -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# xdotool's search ends with an X error (BadWindow) when a window goes while it looks; it then
# tells nothing of the window looked for, so it looks again.
window() { # CAPTION: waits, 20 s at most, for a visible window of that caption; prints its id
  local id end=$((SECONDS + 20 * scale))
  while [ "$SECONDS" -lt "$end" ]; do
    id=$(timeout $((end - SECONDS)) xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
  done
  return 1
}
visible() { # CAPTION: whether a window of that caption is shown now
  local ids
  for _ in 1 2 3 4 5; do
    ids=$(xdotool search --onlyvisible --name "^$1\$" 2>"$work/search.err")
    grep -q 'X Error' "$work/search.err" || break
  done
  [ -n "$ids" ]
}
hidden() { ! visible "$1"; }
gone() { within 10 hidden "$1" || fail "window '$1' stayed open"; }
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
stopped() { ! kill -0 "$pid" 2>/dev/null; } # the program has ended
picture() { import -window "$1" ${2:+-crop "$2"} rgb:- | md5sum; } # WINDOW [GEOMETRY]: its pixels' sum
changed() { [ "$(picture "$1" "${3:-}")" != "$2" ]; } # WINDOW SUM [GEOMETRY]: the pixels are no longer SUM
# Starts a window manager on the virtual screen and waits until it manages windows. One that
# ends before it does is started again, twice at most, once the screen answers; if it never
# does, what it said is shown, and whether the screen still answers.
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
managing_or_ended() { managing || ! kill -0 "$wm" 2>/dev/null; }
start_manager() {
  local log=$work/${1##*/}.log
  for attempt in 1 2 3; do
    within 10 xwininfo -root >/dev/null 2>&1 || break
    "$1" >>"$log" 2>&1 & wm=$!
    within 30 managing_or_ended && managing && return 0
    kill -0 "$wm" 2>/dev/null && break
    [ "$attempt" -eq 3 ] && break
    echo "$1 ended before it managed the screen; starting it again" >&2
  done
  cat "$log" >&2
  xwininfo -root >/dev/null 2>&1 && echo "display $DISPLAY still answers" >&2 ||
    echo "display $DISPLAY no longer answers" >&2
  fail "$1 did not start"
}
root=$(xwininfo -root | awk '/Window id/{print $4}')
geometry() { # X Y WIDTH HEIGHT of a window as xwininfo reports it
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
outer() { # the outermost window holding a client: the frame a window manager put around it
  local id=$1 parent
  while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id/{print $4}') &&
        [ "$(printf '%d' "$parent")" != "$(printf '%d' "$root")" ]; do id=$parent; done
  geometry "$id"
}
at_centre() { # whether the window's outer rectangle is centred on the 1280 x 800 screen; sets x y w h
  read -r x y w h < <(outer "$1")
  [ "$x" -eq $((640 - w / 2)) ] && [ "$y" -eq $((400 - h / 2)) ]
}
centred() { # waits until the window's outer rectangle is centred on the screen
  local x y w h
  within 5 at_centre "$2" || fail "$1 is ${w}x$h at $x,$y, not centred at $((640 - w / 2)),$((400 - h / 2))"
  echo "$1: ${w}x$h at $x,$y"
}
framed() { # under a window manager a dialog has a frame wider than its client
  [ -z "$manager" ] && return 0
  local cw ow
  read -r _ _ cw _ < <(geometry "$1"); read -r _ _ ow _ < <(outer "$1")
  [ "$ow" -gt "$cw" ] || fail "no frame around window $1"
}
