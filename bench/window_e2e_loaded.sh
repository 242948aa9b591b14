#!/usr/bin/env bash
# Runs the window end-to-end test N times in a row while every core is kept busy by a loop of
# its own, and reports how many runs passed; the exit status is 0 only when all of them did.
# Not part of make test (it takes minutes). Usage: bench/window_e2e_loaded.sh [BUILD_DIR] [N]
set -euo pipefail

build=${1:-build}
runs=${2:-50}
here=$(cd "$(dirname "$0")" && pwd)
test_script="$here/../tests/scripts/window_e2e.sh"
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "window_e2e_loaded: N must be a positive whole number, not '$runs'" >&2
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
echo "window_e2e_loaded: ${#busy[@]} busy loops, $runs runs of the window end-to-end test"

passed=0
for run in $(seq "$runs"); do
  if bash "$test_script" "$build" >"$log" 2>&1; then
    passed=$((passed + 1))
  else
    echo "run $run FAILED:"
    sed 's/^/  /' "$log"
  fi
done
echo "window_e2e_loaded: $passed of $runs runs passed"
(( passed == runs ))
