#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (window tests on the
# offscreen platform) in build-ci/, with warnings as errors; checks the formatting
# of every source file and the Debian package; then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests built with
# ThreadSanitizer, each fuzz target for half a minute, and the Windows build under
# wine.
#
#   scripts/test.sh           # all of it, as CI runs it
#   scripts/test.sh --quick   # the tests of the ci build only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh ci
ctest --preset ci
if [ "${1:-}" != "--quick" ]; then
  scripts/check-format.sh
  scripts/check-package.sh build-ci
  scripts/sanitize.sh
  scripts/tsan.sh
  scripts/fuzz.sh 30
fi
[ "${1:-}" = "--quick" ] || scripts/test-windows.sh
