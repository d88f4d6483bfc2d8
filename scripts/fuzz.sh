#!/usr/bin/env bash
# Fuzzes the SQL scanner and the alias-file parser with libFuzzer for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target, default 60]. Crashing inputs land in fuzz/crashes/;
# keep each one as a case in the tests once it is fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz
"$root/scripts/install-deps.sh" build
command -v clang++ >/dev/null || { [ "$(id -u)" -eq 0 ] && apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev || sudo apt-get install -y -q clang libclang-rt-14-dev; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEDRUN_FUZZ=ON -DVEDRUN_TESTS=OFF >/dev/null
cmake --build "$build" --target SqlScanFuzz AliasFileFuzz
mkdir -p "$root/fuzz/crashes"
for target in SqlScanFuzz AliasFileFuzz; do
  corpus=$build/corpus-$target
  mkdir -p "$corpus"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$root/fuzz/crashes/$target-" "$corpus"
done
