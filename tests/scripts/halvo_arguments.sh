#!/usr/bin/env bash
# The halvo executable: --help and --version answer, anything else and every bad HALVO_ setting
# is refused with one clear line and status 2, before anything runs.
set -uo pipefail
build=${1:?usage: halvo_arguments.sh BUILD_DIR}
halvo="$build/halvo"
failures=0

expect() {  # expect STATUS PATTERN -- command...
  local want=$1 pattern=$2
  shift 3
  local out status
  out=$("$@" 2>&1 </dev/null)
  status=$?
  if [[ $status -ne $want ]] || ! tr "\n" " " <<<"$out" | grep -qE "$pattern"; then
    echo "FAIL: $* gave status $status (wanted $want) and said: $out"
    failures=$((failures + 1))
  fi
}

expect 0 '^Usage: halvo' -- "$halvo" --help
expect 0 '^halvo [0-9]+\.[0-9]+\.[0-9]+ ?$' -- "$halvo" --version
expect 2 "unknown argument '--fast'.*--help" -- "$halvo" --fast
expect 2 "too many arguments.*--help" -- "$halvo" --help extra
expect 1 "HALVO_FRONTEND=terminal needs a terminal.*leave HALVO_FRONTEND unset" -- env HALVO_FRONTEND=terminal "$halvo"
expect 2 "HALVO_ADAPTER: unknown adapter 'svga'; valid values are vga, mcga" -- env HALVO_ADAPTER=svga "$halvo"
expect 2 "HALVO_TEXT_ROWS: '50' text rows cannot be shown on the ega adapter; valid values are 25, 43" -- \
  env HALVO_ADAPTER=ega HALVO_TEXT_ROWS=50 "$halvo"
expect 2 "HALVO_MEMORY: '-5' is not a memory size" -- env HALVO_MEMORY=-5 "$halvo"
expect 2 "HALVO_MOUSE: 'maybe' is not valid; use on or off" -- env HALVO_MOUSE=maybe "$halvo"
expect 2 "HALVO_FRONTEND: unknown frontend 'web'; valid values are window, terminal" -- env HALVO_FRONTEND=web "$halvo"
# Without a display or a terminal there is nothing to show the picture on: say how to get one.
expect 1 'no display to show the picture on.*halvo-capture' -- env -u DISPLAY -u WAYLAND_DISPLAY "$halvo"

# A refused setting leaves no trace file behind: nothing ran.
trace=$(mktemp -d)/trace.jsonl
expect 2 'HALVO_ADAPTER' -- env HALVO_ADAPTER=x HALVO_TRACE="$trace" "$halvo"
if [[ -e $trace ]]; then echo "FAIL: a refused run wrote $trace"; failures=$((failures + 1)); fi

[[ $failures -eq 0 ]] && echo "halvo arguments and settings: all checks passed"
exit $((failures > 0))
