#!/usr/bin/env bash
# Runs a test program as an ordinary user: root passes every permission check, so faults such
# as a read-only file can only be seen without it.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
exec runuser -u nobody -- env HOME=/nonexistent "$@"
