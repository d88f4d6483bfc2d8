#!/usr/bin/env bash
# Builds the benchmark harness (Release) into build-bench/ (or $VEDRUN_BUILD_DIR) and runs it:
# every figure beside a plain loop over the engine's own C library, measured in the same run.
# The benchmark tables are made once, under build-bench/data, and kept. See bench/README.md.
# --short runs every figure once on small data (under build-bench/data-short), as CI does, to
# see that the whole suite runs through; its figures mean nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEDRUN_BUILD_DIR:-$root/build-bench}
case ${1:-} in
  "") data=$build/data results=$build/bench-results.txt ;;
  --short) data=$build/data-short results=$build/bench-results-short.txt ;;
  *) echo "usage: scripts/bench.sh [--short]" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEDRUN_BENCH=ON \
  -DVEDRUN_TESTS=OFF >/dev/null
cmake --build "$build" --target vedrun_bench -j "$(nproc)"
"$build/bench/vedrun_bench" --data "$data" "$@" | tee "$results"
