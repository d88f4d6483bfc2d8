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
window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
visible() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }
gone() { for _ in $(seq 100); do visible "$1" || return 0; sleep 0.1; done; fail "window '$1' stayed open"; }
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
# Starts a window manager on the virtual screen and waits until it manages windows. One that
# ends before it does is started again, twice at most, half a second later; if it never does,
# what it said is shown, and whether the screen still answers.
start_manager() {
  local log=$work/${1##*/}.log
  for attempt in 1 2 3; do
    "$1" >>"$log" 2>&1 & wm=$!
    for _ in $(seq 300); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$wm" 2>/dev/null && break
    [ "$attempt" -eq 3 ] && break
    echo "$1 ended before it managed the screen; starting it again" >&2
    sleep 0.5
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
centred() { # waits until the window's outer rectangle is centred on the 1280 x 800 screen
  local x y w h
  for _ in $(seq 50); do
    read -r x y w h < <(outer "$2")
    [ "$x" -eq $((640 - w / 2)) ] && [ "$y" -eq $((400 - h / 2)) ] && { echo "$1: ${w}x$h at $x,$y"; return 0; }
    sleep 0.1
  done
  fail "$1 is ${w}x$h at $x,$y, not centred at $((640 - w / 2)),$((400 - h / 2))"
}
framed() { # under a window manager a dialog has a frame wider than its client
  [ -z "$manager" ] && return 0
  local cw ow
  read -r _ _ cw _ < <(geometry "$1"); read -r _ _ ow _ < <(outer "$1")
  [ "$ow" -gt "$cw" ] || fail "no frame around window $1"
}
