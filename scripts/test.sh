#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (window tests on the
# offscreen platform) in build-ci/, with warnings as errors; checks the formatting
# of every source file and the Debian package; then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests built with
# ThreadSanitizer, each fuzz target for half a minute, and the Windows build under
# wine. Says at the end how long each step took.
#
#   scripts/test.sh           # all of it, as CI runs it
#   scripts/test.sh --quick   # the tests of the ci build only
set -euo pipefail
cd "$(dirname "$0")/.."

took=()
step() {
  local started=$SECONDS
  "$@"
  took+=("$(printf '%5d s  %s' $((SECONDS - started)) "$*")")
}
trap 'if ((${#took[@]})); then echo "Steps done:"; printf "%s\n" "${took[@]}"; fi' EXIT

step scripts/setup.sh ci
step ctest --preset ci
if [ "${1:-}" != "--quick" ]; then
  step scripts/check-format.sh
  step scripts/check-package.sh build-ci
  step scripts/sanitize.sh
  step scripts/tsan.sh
  step scripts/fuzz.sh 30
  step scripts/test-windows.sh
fi
