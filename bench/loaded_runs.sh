#!/usr/bin/env bash
# Runs one end-to-end script test N times in a row while every core is kept busy by a loop of
# its own, and reports how many runs passed; the exit status is 0 only when all of them did.
# Not part of make test (it takes minutes).
# Usage: bench/loaded_runs.sh TEST [BUILD_DIR] [N] [ARGUMENT...]
#   TEST: a name in tests/scripts (e.g. window_e2e); the ARGUMENTs go to it after BUILD_DIR.
set -euo pipefail

name=${1:?usage: loaded_runs.sh TEST [BUILD_DIR] [N] [ARGUMENT...]}
build=${2:-build}
runs=${3:-50}
shift $(($# < 3 ? $# : 3))
here=$(cd "$(dirname "$0")" && pwd)
test_script="$here/../tests/scripts/$name.sh"
if [[ ! -f "$test_script" ]]; then
  echo "loaded_runs: no test $name: the tests are $(cd "$here/../tests/scripts" && ls -- *.sh | sed 's/\.sh$//' | tr '\n' ' ')" >&2
  exit 2
fi
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "loaded_runs: N must be a positive whole number, not '$runs'" >&2
  exit 2
fi

busy=()
log=$(mktemp)
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${busy[@]}" 2>/dev/null || true
  rm -f "$log"
}
trap stop_busy EXIT
trap "exit 130" INT TERM
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  busy+=($!)
done
echo "loaded_runs: ${#busy[@]} busy loops, $runs runs of $name $build $*"

passed=0
for run in $(seq "$runs"); do
  if bash "$test_script" "$build" "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run passed ($(tail -n1 "$log"))"
  else
    echo "run $run FAILED:"
    sed 's/^/  /' "$log"
  fi
done
echo "loaded_runs: $passed of $runs runs of $name passed"
(( passed == runs ))
