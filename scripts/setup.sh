#!/usr/bin/env bash
# Installs the Debian packages Hoofmark needs (only those missing) and builds it
# into build/. Run from anywhere; uses sudo when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh g++ cmake make pkg-config qt6-base-dev libgl-dev libgtest-dev \
  libbenchmark-dev libcpp-httplib-dev fonts-liberation2

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
