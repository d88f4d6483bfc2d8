#!/usr/bin/env bash
# Installs what is missing, builds VEDRUN and starts it. Without a display it starts on a
# virtual one (Xvfb), so the command also works on a bare server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build
"$root/scripts/build.sh" -DVEDRUN_TESTS=OFF
program=${VEDRUN_BUILD_DIR:-$root/build}/app/vedrun
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
"$root/scripts/install-deps.sh" test
echo "No display: starting VEDRUN on a virtual screen (Xvfb)."
exec xvfb-run -a -s '-screen 0 1280x800x24 -nolisten tcp' "$program"
