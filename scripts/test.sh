#!/usr/bin/env bash
# Installs what is missing, builds VEDRUN with its tests and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEDRUN_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh" -DVEDRUN_TESTS=ON "$@"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
# The end-to-end tests start their own virtual screens; everything else runs offscreen.
# VEDRUN_TESTS_MATCHING, a ctest -R pattern, picks some of the tests. VEDRUN_EXPECTED_SKIPS names
# the file of the cases that may skip (CI's .ci/expected-skips.txt): another that skips fails.
results=${VEDRUN_EXPECTED_SKIPS:+$runtime/results.xml}
cd "$build" && ctest --output-on-failure -j "$(nproc)" ${VEDRUN_TESTS_MATCHING:+-R "$VEDRUN_TESTS_MATCHING"} \
  ${results:+--output-junit "$results"}
[ -z "$results" ] || "$root/scripts/check-skips.sh" "$results" "$VEDRUN_EXPECTED_SKIPS"
