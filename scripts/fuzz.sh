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
# One target a core: two run at a time.
fuzz_one() {
  local target=$1
  # The corpus grows in the build folder; the repository keeps only the seeds.
  local corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=131072 -timeout=10 \
    -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=1 "$corpus" \
    >"build-fuzz/$target.log" 2>&1 || true
  echo "== $target for $seconds s"
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' \
    "build-fuzz/$target.log" || true
}
targets=(field_reader_fuzz week_load_fuzz search_fuzz credentials_fuzz)
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  fuzz_one "${targets[i]}" &
  [ -z "${targets[i + 1]:-}" ] || fuzz_one "${targets[i + 1]}"
  wait
done
# libFuzzer leaves a crash-, leak- or timeout- file behind on a failure.
if compgen -G "build-fuzz/artifacts/*" >/dev/null; then
  echo "a fuzz target failed: see build-fuzz/artifacts/ and build-fuzz/*.log" >&2
  exit 1
fi
