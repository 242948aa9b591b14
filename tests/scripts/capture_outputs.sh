#!/usr/bin/env bash
# Output files end to end: devices are written and never replaced, a full device is named as
# the cause, a run that never starts leaves HALVO_TRACE's file as it was, endless or far-off
# input is refused at once, and no signal that ends a capture leaves a temporary behind.
set -uo pipefail
build=${1:?usage: capture_outputs.sh BUILD_DIR}
capture="$build/halvo-capture"
halvo="$build/halvo"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
ulimit -c 0  # SIGQUIT ends with a core dump otherwise

# A device is written to as it is. As root a node of our own stands in for /dev/null and
# /dev/full, so that a fault here could never replace the real ones.
null=/dev/null full=/dev/full
if [[ $(id -u) -eq 0 ]]; then
  null=$scratch/null full=$scratch/full
  mknod "$null" c 1 3 && mknod "$full" c 1 7 || fail "mknod failed as root"
fi
expect 0 '^$' -- "$capture" --start-time 0 --png "$null" --gif "$null" --trace "$null"
[[ -c $null ]] || fail "--png $null left $(stat -c %F "$null") there, not the device"
expect 2 "^halvo-capture: cannot write $full: no space left on the device" -- \
  "$capture" --start-time 0 --trace "$full"
[[ -c $full ]] || fail "--trace $full left $(stat -c %F "$full") there, not the device"

# A run that never starts (no display, no terminal) leaves the trace file as it was.
printf 'keep me\n' >"$scratch/keep.txt"
expect 1 'no display to show the picture on' -- \
  env -u DISPLAY -u WAYLAND_DISPLAY HALVO_TRACE="$scratch/keep.txt" "$halvo"
[[ $(cat "$scratch/keep.txt") == 'keep me' ]] || fail "a run that never started changed keep.txt"

# Input without end, or events far past any run, are refused before anything runs.
expect 2 '^halvo-capture: --input: /dev/zero is longer than a script may be, 1 MiB' -- \
  "$capture" --input /dev/zero --png "$scratch/zero.png"
printf '1e300 key a\n' >"$scratch/far.txt"
expect 2 "far.txt:1: the time 1e300 is later than the longest run, 604800 emulated seconds" -- \
  "$capture" --input "$scratch/far.txt" --png "$scratch/far.png"
[[ -e $scratch/zero.png || -e $scratch/far.png ]] && fail "a refused run wrote a picture"

# Each signal that ends a capture leaves none of its files, not even half-written temporaries;
# the capture ends as that signal ends a process. (Job control on, so that the background
# capture does not start with SIGINT and SIGQUIT ignored, which it would respect.)
printf '0.5 move 1 0\n' >"$scratch/still.txt"  # stays in one cell: the run goes on
set -m
for signal in INT TERM HUP QUIT USR1 USR2; do
  out=$scratch/stopped-$signal
  mkdir -p "$out"
  "$capture" --start-time 0 --input "$scratch/still.txt" --limit 3000 \
    --gif "$out/a.gif" --trace "$out/a.jsonl" </dev/null >/dev/null 2>&1 &
  stopped=$!
  for _ in $(seq 100); do
    [[ -n $(ls -A "$out") ]] && break
    sleep 0.05
  done
  [[ -n $(ls -A "$out") ]] || fail "SIG$signal: the capture never opened its temporaries"
  kill -"$signal" "$stopped"
  wait "$stopped"
  status=$?
  want=$((128 + $(kill -l "$signal")))
  [[ $status -eq $want ]] || fail "a capture stopped by SIG$signal ended with $status, wanted $want"
  [[ -z $(ls -A "$out") ]] || fail "a capture stopped by SIG$signal left $(ls -A "$out")"
done 2>/dev/null  # the shell's own "Hangup", "Quit" ... lines
set +m

# A reader that goes away ends the capture with SIGPIPE (or, where SIGPIPE was set to be
# ignored before the capture started, with status 2 and the cause), and its other outputs go too.
mkdir -p "$scratch/piped"
"$capture" --start-time 0 --input "$scratch/still.txt" --limit 3000 --trace /dev/stdout \
  --gif "$scratch/piped/a.gif" </dev/null 2>"$scratch/piped.err" | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
if [[ $status -ne 141 ]] && ! { [[ $status -eq 2 ]] && grep -q 'the program reading from it has stopped' "$scratch/piped.err"; }; then
  fail "a capture whose reader went away ended with $status, wanted 141 (SIGPIPE): $(cat "$scratch/piped.err")"
fi
[[ -z $(ls -A "$scratch/piped") ]] || fail "a capture ended by SIGPIPE left $(ls -A "$scratch/piped")"

[[ $failures -eq 0 ]] && echo "output files, devices, refused input and signals: all checks passed"
exit $((failures > 0))
