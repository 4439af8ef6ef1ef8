#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as .clang-format says
# (clang-format 14, Debian's). `clang-format -i FILE` lays one out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh clang-format
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "every C++ file is formatted"
