#!/usr/bin/env bash
# Runs every fuzz target for a while, each on a working copy of its seed
# corpus, and prints how many inputs each one ran. Exits non-zero on the
# first finding (the input is saved in the build directory).
#
#   fuzz/run_fuzzers.sh [SECONDS_PER_TARGET] [PARALLEL_JOBS]
set -euo pipefail
seconds=${1:-60}
jobs=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${FUZZ_TARGETS:-"format_fuzzer user_row_fuzzer config_lookup_fuzzer whole_run_fuzzer template_fuzzer"}

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DMOLTNRAY_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $targets >/dev/null

# The whole-run target writes files on every input: keep them in memory.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

for target in $targets; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  cp -n "$root/fuzz/corpus/$target/"* "$work/" 2>/dev/null || true
  log="$build/$target.log"
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
  status=0
  "$build/$target" "${parallel[@]}" -close_fd_mask=3 -max_total_time="$seconds" \
    -artifact_prefix="$build/$target-" "$work" >"$log" 2>&1 || status=$?
  runs=$(grep -oE '^(Done [0-9]+ runs|#[0-9]+)' "$log" | tail -n 1 | grep -oE '[0-9]+' || echo 0)
  echo "$target: $runs inputs in ${seconds}s, exit $status"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    exit "$status"
  fi
done
