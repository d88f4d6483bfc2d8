#!/usr/bin/env bash
# scripts/check-skips.sh RESULTS EXPECTED: fails when a test case that ctest's JUnit results
# (ctest --output-junit RESULTS) report as skipped is not in EXPECTED, a file of one case a line:
# its name (a parameter's printout after the name left out) and, after blanks, why it may skip.
# '#' starts a comment line. A skip hides a fault as well as a missing server does, so each one
# is named.
set -euo pipefail
results=$1 expected=$2
# The case names that may skip; a line without its reason is itself a fault.
allowed=$(grep -v '^[[:space:]]*\(#\|$\)' "$expected" | while read -r name reason; do
  [ -n "$reason" ] || { echo "check-skips: $expected names $name without a reason" >&2; exit 1; }
  echo "$name"
done)
# ctest writes each case's line, then its <skipped> on the next when a case skipped.
skipped=$(awk '/<testcase /{ sub(/.*<testcase name="/, ""); sub(/".*/, ""); sub(/  # GetParam\(\).*/, ""); name = $0 }
               /<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/ { print name }' "$results")
unexpected=$(comm -23 <(sort -u <<<"$skipped") <(sort -u <<<"$allowed"))
if [ -n "$unexpected" ]; then
  echo "These test cases skipped, and $expected does not name them:" >&2
  sed 's/^/  /' <<<"$unexpected" >&2
  exit 1
fi
