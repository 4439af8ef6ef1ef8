#!/usr/bin/env bash
# Builds the loader's, the page client's and the window's tests with
# ThreadSanitizer into build-tsan/ and runs them: the loader hands each week's
# results file to a side thread, the page client's tests run real servers on
# threads of their own, and the window runs each search on a worker thread. A
# data race fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh tsan
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/tests/loader_tests
build-tsan/tests/net_tests
# Qt's own locks are invisible to the checker: tests/tsan-qt.supp leaves out what
# happens inside Qt (and the test servers' HTTP library), not what our code does.
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$PWD/tests/tsan-qt.supp" \
  build-tsan/tests/app_tests
