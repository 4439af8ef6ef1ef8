#!/usr/bin/env bash
# Installs the Debian packages a build needs (only those missing) and builds it
# with one of the presets of CMakePresets.json, each in its own folder.
# Run from anywhere; uses sudo when not root.
#
#   scripts/setup.sh run     # hoofmark, hoofmark-cli and hoofmark-gameserver, in build-run/
#   scripts/setup.sh dev     # everything, in build/
#   scripts/setup.sh ci      # everything, warnings as errors, in build-ci/
#   scripts/setup.sh asan    # the tests with AddressSanitizer, in build-asan/
#   scripts/setup.sh tsan    # the tests with ThreadSanitizer, in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}

# What the three programs need to build and run.
programs=(g++ cmake make pkg-config qt6-base-dev libgl-dev
  libcpp-httplib-dev libcurl4-openssl-dev zlib1g-dev libcli11-dev libicu-dev
  fonts-liberation2)
# What the tests, benchmarks and the package check add.
tests=(libgtest-dev libbenchmark-dev dpkg-dev desktop-file-utils appstream man-db groff-base
  libfaketime)

if [ "$preset" = run ]; then
  scripts/install-packages.sh "${programs[@]}"
else
  scripts/install-packages.sh "${programs[@]}" "${tests[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
