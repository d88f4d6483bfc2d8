#!/usr/bin/env bash
# Runs a test program as an ordinary user: root passes every permission check, so faults such
# as a read-only file can only be seen without it. The program is copied where that user can
# reach it, since the build tree may lie in a folder only root may enter.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
chmod 755 "$copy"
program=$copy/$(basename "$1")
install -m 755 "$1" "$program"
shift
runuser -u nobody -- env HOME=/nonexistent "$program" "$@"
