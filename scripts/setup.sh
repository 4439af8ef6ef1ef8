#!/usr/bin/env bash
# Installs the Debian packages Hoofmark needs (only those missing) and builds it.
# Run from anywhere; uses sudo when not root.
#
#   scripts/setup.sh                        # a release build with debug info in build/
#   scripts/setup.sh DIR [CMAKE_OPTION...]  # another build folder, with more options
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift $(($# > 0 ? 1 : 0))

scripts/install-packages.sh g++ cmake make pkg-config qt6-base-dev libgl-dev qt6-charts-dev \
  libqt6opengl6-dev qt6-svg-dev libgtest-dev \
  libbenchmark-dev libcpp-httplib-dev libcurl4-openssl-dev libcli11-dev libicu-dev fonts-liberation2 \
  dpkg-dev desktop-file-utils appstream man-db groff-base

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" -j2
