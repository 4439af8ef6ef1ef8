#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (window tests on the
# offscreen platform); then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the loader's and page client's tests built with
# ThreadSanitizer, and each fuzz target for a minute.
#
#   scripts/test.sh           # all of it, as CI runs it
#   scripts/test.sh --quick   # the tests of the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build -DHOOFMARK_WERROR=ON
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
if [ "${1:-}" != "--quick" ]; then
  scripts/sanitize.sh
  scripts/tsan.sh
  scripts/fuzz.sh 60
fi
[ "${1:-}" = "--quick" ] || scripts/test-windows.sh
