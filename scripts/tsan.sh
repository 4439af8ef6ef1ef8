#!/usr/bin/env bash
# Builds the loader's tests and the page client's tests with ThreadSanitizer into
# build-tsan/ and runs them: the loader hands each week's results file to a side
# thread, and the tests of the page client run real servers on threads of their
# own. A data race fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh g++ cmake make pkg-config libgtest-dev libcpp-httplib-dev \
  libcurl4-openssl-dev zlib1g-dev libcli11-dev libicu-dev
cmake --preset tsan >/dev/null
cmake --build --preset tsan
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/tests/loader_tests
build-tsan/tests/net_tests
