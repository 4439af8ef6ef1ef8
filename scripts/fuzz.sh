#!/usr/bin/env bash
# Builds the libFuzzer targets (the field reader, the week load, a week search and
# the addresses shown without credentials)
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/, and
# runs each for a bounded time from the corpus in fuzz/corpus. Inputs that crash
# are kept in build-fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS]     # SECONDS a target, default 60
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-packages.sh clang libclang-rt-14-dev cmake make pkg-config libcpp-httplib-dev \
  libcurl4-openssl-dev zlib1g-dev libcli11-dev libicu-dev

# The fuzz build leaves the window out: it also shows that the command line
# builds without it.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build-fuzz/artifacts
for target in field_reader_fuzz week_load_fuzz search_fuzz credentials_fuzz; do
  # The corpus grows in the build folder; the repository keeps only the seeds.
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  echo "== $target for $seconds s"
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=131072 -timeout=10 \
    -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=1 "$corpus" 2>&1 |
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' || true
  # libFuzzer leaves a crash-, leak- or timeout- file behind on a failure.
  if compgen -G "build-fuzz/artifacts/$target-*" >/dev/null; then
    echo "$target failed: see build-fuzz/artifacts/" >&2
    exit 1
  fi
done
