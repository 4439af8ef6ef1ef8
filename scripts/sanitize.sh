#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs them (window tests on the offscreen platform). A read or
# write outside memory, a leak, or undefined behaviour fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh asan
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --preset asan
