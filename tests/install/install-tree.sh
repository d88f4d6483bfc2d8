#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what arrived there.
# Usage: install-tree.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
bash "$(dirname "$0")/check-tree.sh" "$prefix"
echo "1 passed, 0 failed"
