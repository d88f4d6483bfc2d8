#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the program's own sources (not the tests:
# they would double the time, 20 s of CPU a file), a file per core, from the compile database of
# a finished build (build-clang/, or $VEDRUN_BUILD_DIR; Qt's generated files must exist). Any
# finding fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEDRUN_BUILD_DIR:-$root/build-clang}
"$root/scripts/install-deps.sh" test
if [ ! -f "$build/compile_commands.json" ]; then
  echo "No compile database in $build: build there first (VEDRUN_BUILD_DIR=$build scripts/test.sh)" >&2
  exit 1
fi
own="$root/(app|connection|console|dialogs|platform|query)/"
run-clang-tidy-14 -quiet -p "$build" -j "$(nproc)" -header-filter="^$own" "^$own.*\.cpp$"
