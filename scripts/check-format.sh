#!/usr/bin/env bash
# Checks that every C++ file in the repository is laid out as .clang-format says, with clang-format
# 14; prints each difference. Mend a file with `clang-format-14 -i FILE`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" test
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror
