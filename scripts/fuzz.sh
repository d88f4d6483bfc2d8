#!/usr/bin/env bash
# Fuzzes the SQL scanner and the alias-file parser with libFuzzer for a bounded time, starting
# from the inputs kept in fuzz/corpus/<target>/. Usage: scripts/fuzz.sh [seconds per target,
# default 60]. What a run finds new lands in build-fuzz/corpus-<target>/; crashing inputs land in
# fuzz/crashes/. Keep a crashing input, once fixed, and any small new one worth having in
# fuzz/corpus/<target>/: the tests feed every file there to the target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz
"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEDRUN_FUZZ=ON -DVEDRUN_TESTS=OFF >/dev/null
cmake --build "$build" --target SqlScanFuzz AliasFileFuzz
mkdir -p "$root/fuzz/crashes"
for target in SqlScanFuzz AliasFileFuzz; do
  found=$build/corpus-$target
  mkdir -p "$found"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$root/fuzz/crashes/$target-" "$found" "$root/fuzz/corpus/$target"
done
