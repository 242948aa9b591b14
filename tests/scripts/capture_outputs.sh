#!/usr/bin/env bash
# Output files end to end: devices are written and never replaced, a full device is named as
# the cause, a run that never starts leaves HALVO_TRACE's file as it was, endless or far-off
# input is refused at once, no signal that ends a capture (SIGKILL too) leaves a temporary
# behind, and what cannot be written (a full standard output, a fifo nobody reads, a
# write-protected file) ends with the status that says so.
set -uo pipefail
build=${1:?usage: capture_outputs.sh BUILD_DIR}
capture="$build/halvo-capture"
halvo="$build/halvo"
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
scratch_folder
ulimit -c 0  # SIGQUIT ends with a core dump otherwise

# A device is written to as it is. As root a node of our own stands in for /dev/null and
# /dev/full, so that a fault here could never replace the real ones.
null=/dev/null full=/dev/full
if [[ $(id -u) -eq 0 ]]; then
  null=$work/null full=$work/full
  mknod "$null" c 1 3 && mknod "$full" c 1 7 || fail "mknod failed as root"
fi
expect 0 '^$' -- "$capture" --start-time 0 --png "$null" --gif "$null" --trace "$null"
[[ -c $null ]] || fail "--png $null left $(stat -c %F "$null") there, not the device"
expect 2 "^halvo-capture: cannot write $full: no space left on the device" -- \
  "$capture" --start-time 0 --trace "$full"
[[ -c $full ]] || fail "--trace $full left $(stat -c %F "$full") there, not the device"

# A run that never starts (no display, no terminal) leaves the trace file as it was.
printf 'keep me\n' >"$work/keep.txt"
expect 1 'no display to show the picture on' -- \
  env -u DISPLAY -u WAYLAND_DISPLAY HALVO_TRACE="$work/keep.txt" "$halvo"
[[ $(cat "$work/keep.txt") == 'keep me' ]] || fail "a run that never started changed keep.txt"

# Input without end, or events far past any run, are refused before anything runs.
expect 2 '^halvo-capture: --input: /dev/zero is longer than a script may be, 1 MiB' -- \
  "$capture" --input /dev/zero --png "$work/zero.png"
printf '1e300 key a\n' >"$work/far.txt"
expect 2 "far.txt:1: the time 1e300 is later than the longest run, 604800 emulated seconds" -- \
  "$capture" --input "$work/far.txt" --png "$work/far.png"
[[ -e $work/zero.png || -e $work/far.png ]] && fail "a refused run wrote a picture"

# Each signal that ends a capture leaves none of its files, not even half-written temporaries;
# the capture ends as that signal ends a process. While it runs, its outputs are unnamed files
# in their folder (listed, the folder is empty), so even SIGKILL leaves nothing. (Job control
# on, so that the background capture does not start with SIGINT and SIGQUIT ignored, which it
# would respect.)
printf '0.5 move 1 0\n' >"$work/still.txt"  # stays in one cell: the run goes on
# How many files process $1 has open in folder $2.
open_in() { find "/proc/$1/fd" -lname "$2/*" 2>/dev/null | wc -l; }
set -m
for signal in INT TERM HUP QUIT USR1 USR2 KILL; do
  out=$work/stopped-$signal
  mkdir -p "$out"
  out=$(realpath "$out")
  "$capture" --start-time 0 --input "$work/still.txt" --limit 3000 \
    --gif "$out/a.gif" --trace "$out/a.jsonl" </dev/null >/dev/null 2>&1 &
  stopped=$!
  for _ in $(seq 200); do
    [[ $(open_in "$stopped" "$out") -eq 2 ]] && break
    sleep 0.05
  done
  [[ $(open_in "$stopped" "$out") -eq 2 ]] || fail "SIG$signal: the capture never opened its outputs"
  [[ -z $(ls -A "$out") ]] || fail "SIG$signal: during the run its outputs' folder lists $(ls -A "$out")"
  kill -"$signal" "$stopped"
  wait "$stopped"
  status=$?
  want=$((128 + $(kill -l "$signal")))
  [[ $status -eq $want ]] || fail "a capture stopped by SIG$signal ended with $status, wanted $want"
  [[ -z $(ls -A "$out") ]] || fail "a capture stopped by SIG$signal left $(ls -A "$out")"
done 2>/dev/null  # the shell's own "Hangup", "Quit" ... lines
set +m

# A reader that goes away is a failed output, not a signal: the capture ends with status 2 and
# the cause, and its other outputs are whole.
mkdir -p "$work/piped"
"$capture" --start-time 0 --input "$work/still.txt" --limit 3000 --trace /dev/stdout \
  --gif "$work/piped/a.gif" </dev/null 2>"$work/piped.err" | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
[[ $status -eq 2 ]] && grep -q '^halvo-capture: cannot write /dev/stdout: the program reading from it has stopped$' "$work/piped.err" ||
  fail "a capture whose reader went away ended with $status and said: $(cat "$work/piped.err")"
[[ $(ls -A "$work/piped") == a.gif && $(head -c 6 "$work/piped/a.gif") == GIF89a &&
  $(tail -c 1 "$work/piped/a.gif" | od -An -tx1 | tr -d ' ') == 3b ]] ||
  fail "a capture whose trace's reader went away left $(ls -A "$work/piped"), not the GIF whole"

# Outputs that cannot be written tell it in the status: --help and --version into a full device
# end with 1 and the cause; a fifo nobody reads is refused before the run, with 2.
for option in --help --version; do
  out=$("$capture" "$option" 2>&1 >"$full")
  status=$?
  [[ $status -eq 1 && $out == "halvo-capture: cannot write to standard output: no space left on the device" ]] ||
    fail "halvo-capture $option >$full ended with $status and said: $out"
done
mkfifo "$work/unread"
expect 2 "^halvo-capture: cannot write $work/unread: no program is reading from it; start the reader first" -- \
  "$capture" --start-time 0 --png "$work/unread"
[[ -p $work/unread ]] || fail "a refused fifo was replaced by $(stat -c %F "$work/unread")"

# As the shell's `>` refuses them: as user nobody, another user's file in a folder anyone may
# write (no sticky bit), an own file of mode 0444, and a new file in a folder that user nobody
# may not write to, each refused before the run and left as it was.
if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null; then
  echo "note: the write-protected cases need root and setpriv (to run as user nobody); skipped"
else
  shared=$work/shared
  mkdir -p "$shared/closed" && chmod 0755 "$work" && chmod 0777 "$shared" && chmod 0755 "$shared/closed"
  printf 'root\n' >"$shared/root.png" && chmod 0644 "$shared/root.png"
  printf 'own\n' >"$shared/own.png" && chmod 0444 "$shared/own.png" && chown 65534:65534 "$shared/own.png"
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  expect 2 "^halvo-capture: cannot write $shared/root.png: it is write-protected" -- \
    "${as_nobody[@]}" "$capture" --start-time 0 --png "$shared/root.png"
  expect 2 "^halvo-capture: cannot write $shared/own.png: it is write-protected" -- \
    "${as_nobody[@]}" "$capture" --start-time 0 --png "$shared/own.png"
  expect 2 "^halvo-capture: cannot write $shared/closed/new.png: its folder $(realpath "$shared/closed") is not writable by you" -- \
    "${as_nobody[@]}" "$capture" --start-time 0 --png "$shared/closed/new.png"
  expect 2 "^halvo: cannot write $shared/root.png: it is write-protected" -- \
    "${as_nobody[@]}" "$halvo" --trace "$shared/root.png"
  [[ $(cat "$shared/root.png") == root && $(cat "$shared/own.png") == own ]] ||
    fail "a write-protected file was changed"
  [[ $(ls -A "$shared/closed") == "" ]] || fail "the closed folder holds $(ls -A "$shared/closed")"
fi

finish "output files, devices, refused input and signals: all checks passed"
