#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, JOBS at a time, starting from the
# committed seed corpus (tests/fuzz/corpus/TARGET, never written to; what the run finds goes to
# BUILD/fuzz-corpus/TARGET). Prints each target's executions; fails when any target crashes,
# leaving the input that did it in BUILD/fuzz-artifacts/ and the log beside it.
# With FUZZ_SEED set, the mutations follow that seed, so a short run tries the same inputs on
# every machine (only how far it gets differs): make test sets it, so that it fails only on a
# regression, never on what a new random path happened to find; make fuzz leaves it unset.
# Usage: [FUZZ_SEED=N] run.sh BUILD SECONDS [JOBS]
set -euo pipefail

build=${1:?usage: run.sh BUILD SECONDS [JOBS]}
seconds=${2:?usage: run.sh BUILD SECONDS [JOBS]}
jobs=${3:-4}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/fuzz-artifacts"

run_one() {
  local build=$1 seconds=$2 here=$3 source=$4 name target log
  name=$(basename "$source" _fuzz.cpp)
  target=$build/${name}_fuzz
  log=$build/fuzz-artifacts/$name.log
  if [ ! -x "$target" ]; then
    echo "FAIL: $target is not built (make fuzz builds it)"
    return 1
  fi
  mkdir -p "$build/fuzz-corpus/$name"
  local seed=()
  [ -n "${FUZZ_SEED:-}" ] && seed=(-seed="$FUZZ_SEED")
  if "$target" "${seed[@]}" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$name-" \
      "$build/fuzz-corpus/$name" "$here/corpus/$name" >"$log" 2>&1; then
    echo "$name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') executions in ${seconds} s, no crash"
  else
    echo "FAIL: $name crashed; input in $build/fuzz-artifacts/, log $log:"
    grep -E 'invariant broken|ERROR|SUMMARY' "$log" | head -5
    return 1
  fi
}
export -f run_one

ls "$here"/*_fuzz.cpp | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$build" "$seconds" "$here" {}
