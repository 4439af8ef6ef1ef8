#!/usr/bin/env bash
# Installs what is missing, builds, and opens Hoofmark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/app/hoofmark "$@"
