#!/usr/bin/env bash
# Nothing keeps a run from ending or slips into its outputs: both programs started with standard
# descriptors closed write outputs that parse and end; a trace fifo whose reader quits, or holds
# it without reading, gives status 2 and the cause; an X server stopped (SIGSTOP) under a run
# ends it with status 1, "the display stopped answering" and the trace whole, and a stop request
# then still ends it at once (the time is measured and printed; the failure bound is a generous
# hang bound); and a screen smaller than the picture gets a window that fits it.
# Usage: run_endings.sh BUILD_DIR
set -euo pipefail

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
window_setup "$(realpath "${1:?usage: run_endings.sh BUILD_DIR}")"
capture="$build/halvo-capture"
[[ -x "$capture" ]] || die "no halvo-capture in $build"
reader=""
# A stopped server is let go on first, so that nothing waits on it.
at_exit 'if [[ -n "$xvfb_pid" ]]; then kill -CONT "$xvfb_pid"; fi
  for pid in "$run" "$reader"; do if [[ -n "$pid" ]]; then kill -KILL "$pid"; fi; done'
outputs_check() { python3 "$(dirname "$0")/support/outputs.py" "$@"; }

# A whole trace: every line a JSON object, the last the end with status $2.
expect_trace() {
  local what=$1 status=$2 file=$3 found
  found=$(outputs_check trace "$file" "$status") || die "$what: the trace is not whole: $found"
}

# A whole PNG: its signature first and its end chunk last.
expect_png() {
  local found
  found=$(outputs_check png "$1") || die "$2: the PNG is not whole: $found"
}

# Starts halvo in a window with its standard error in $work/stderr and the arguments given, and
# waits for its window ($window).
start_window_run() {
  : >"$work/stderr"
  HALVO_PERF=1 "$halvo" --frontend window "$@" 2>"$work/stderr" </dev/null &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) ||
    die "no window named Halvo appeared"
}

wait_for_animation() {
  for _ in $(seq 200); do
    (($(grep -cE '^halvo-perf: draw .* mode [1-9]' "$work/stderr" || true) >= 3)) && return 0
    sleep 0.05
  done
  die "the animation did not start"
}

start_display 1024x768x24

# 1. Closed standard descriptors: the run's failure report ("Out of memory ..." with --memory 1)
# must not land in a file that took descriptor 2, nor in the X connection. Each row: the
# program, then the descriptors closed.
while read -r program closed; do
  name="$program with $closed closed"
  redirections=""
  for descriptor in $closed; do redirections+=" $descriptor>&-"; done
  rm -f "$work/t.jsonl" "$work/p.png"
  if [[ $program == halvo-capture ]]; then
    status=0
    eval "\"\$capture\" --start-time 0 --memory 1 --trace \"\$work/t.jsonl\" --png \"\$work/p.png\" >\"\$work/out\" $redirections" ||
      status=$?
    expect_png "$work/p.png" "$name"
  else
    # The window shows the report and waits for a key.
    eval "\"\$halvo\" --frontend window --memory 1 --trace \"\$work/t.jsonl\" >\"\$work/out\" $redirections &"
    run=$!
    window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) ||
      die "$name: no window named Halvo appeared"
    for _ in $(seq 100); do
      [[ $(xdotool getwindowname "$window" 2>/dev/null || true) == *"press a key"* ]] && break
      sleep 0.05
    done
    xdotool key --window "$window" space 2>/dev/null || xdotool key space
    wait_end "$name: a key" 10
  fi
  ((status == 255)) || die "$name: ended with status $status, wanted 255 (the program's failure)"
  expect_trace "$name" 255 "$work/t.jsonl"
  echo "ok: $name: the outputs parse and the run ends"
done <<'EOF'
halvo-capture 2
halvo-capture 0 1 2
halvo 2
halvo 0 1 2
EOF

# A message during the run with descriptor 2 closed: a screenshot that no folder takes (the
# pictures folder cannot be made in /proc, nor a file in the working folder, /proc) is said on
# standard error while the window runs, where the X connection would have taken descriptor 2.
for closed in 2 "0 1 2"; do
  name="halvo with $closed closed saying 'no screenshot'"
  redirections=""
  for descriptor in $closed; do redirections+=" $descriptor>&-"; done
  rm -f "$work/t.jsonl"
  eval "(cd /proc && exec env -u HOME XDG_PICTURES_DIR=/proc/no-such-folder \"\$halvo\" --frontend window --trace \"\$work/t.jsonl\" >\"\$work/out\" $redirections) &"
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) ||
    die "$name: no window named Halvo appeared"
  xdotool key --window "$window" ctrl+F5 2>/dev/null || xdotool key ctrl+F5
  for _ in $(seq 100); do
    [[ $(xdotool getwindowname "$window" 2>/dev/null || true) == *"no screenshot"* ]] && break
    sleep 0.05
  done
  [[ $(xdotool getwindowname "$window" 2>/dev/null || true) == *"no screenshot"* ]] ||
    die "$name: the title never said 'no screenshot'"
  xdotool key --window "$window" space 2>/dev/null || xdotool key space
  wait_end "$name: a key" 10
  ((status == 0)) || die "$name: ended with status $status, wanted 0"
  expect_trace "$name" 0 "$work/t.jsonl"
  echo "ok: $name: the run ends on a key, its trace whole"
done

# 2. A trace fifo whose reader quits: status 2 and the cause, not SIGPIPE.
mkfifo "$work/trace.fifo"
head -c 100 "$work/trace.fifo" >/dev/null &
reader=$!
# halvo refuses a fifo nobody reads: the reader is waiting in its open first.
for _ in $(seq 200); do
  [[ $(cat "/proc/$reader/comm" 2>/dev/null) == head &&
    $(awk '{print $3}' "/proc/$reader/stat" 2>/dev/null) == S ]] && break
  sleep 0.01
done
start_window_run --trace "$work/trace.fifo"
wait_for_animation
xdotool key --window "$window" space 2>/dev/null || xdotool key space
wait_end "a key" 10
wait "$reader" 2>/dev/null || true
reader=""
((status == 2)) || die "a trace fifo whose reader quit: halvo ended with status $status, wanted 2"
grep -qF "halvo: cannot write $work/trace.fifo: the program reading from it has stopped" "$work/stderr" ||
  die "a trace fifo whose reader quit: no message saying so"
echo "ok: a trace fifo whose reader quits ends halvo with status 2 and the cause"

# A trace fifo whose reader holds it open and reads nothing: once the pipe is full the run waits
# on it, and a stop request still ends it, with status 2 and the cause (mcga's trace fills the
# pipe within a second).
mkfifo "$work/stalled.fifo"
exec 7<>"$work/stalled.fifo"
start_window_run --adapter mcga --trace "$work/stalled.fifo" 7<&-
for _ in $(seq 100); do
  [[ $(awk '{print $3}' "/proc/$run/stat" 2>/dev/null) == S &&
    $(cat "/proc/$run/wchan" 2>/dev/null) == *pipe_write ]] && break
  sleep 0.05
done
[[ $(cat "/proc/$run/wchan" 2>/dev/null) == *pipe_write ]] ||
  die "halvo never waited on the full trace fifo ($(cat "/proc/$run/wchan" 2>/dev/null))"
since=$(date +%s.%N)
kill -TERM "$run"
wait_end "SIGTERM with the trace fifo full" 5 "$since"
exec 7<&-
((status == 2)) || die "a trace fifo nobody reads: halvo ended with status $status, wanted 2"
grep -qF "halvo: cannot write $work/stalled.fifo: the program reading from it took nothing more" "$work/stderr" ||
  die "a trace fifo nobody reads: no message saying so"
echo "ok: a trace fifo nobody reads keeps no run from ending: status 2 ${took}s after SIGTERM"

# 3. The X server stopped under the animation: by itself the run ends once the server has been
# silent for 4 seconds; a SIGTERM ends it at once. Each row: the case, the signal sent a second
# after the stop (or none), the status wanted, the longest time it may take (a hang bound, not
# the target), and what standard error must say.
while read -r name signal want bound said; do
  rm -f "$work/trace.jsonl"
  start_window_run --trace "$work/trace.jsonl"
  wait_for_animation
  kill -STOP "$xvfb_pid"
  since=$(date +%s.%N)
  if [[ $signal != none ]]; then
    sleep 1
    since=$(date +%s.%N)
    kill -"$signal" "$run"
  fi
  wait_end "the X server was stopped ($name)" "$bound" "$since"
  kill -CONT "$xvfb_pid"
  ((status == want)) || die "$name: halvo ended with status $status, wanted $want"
  expect_trace "$name" "$want" "$work/trace.jsonl"
  if [[ $said != - ]]; then
    grep -q "^halvo: ${said//_/ }" "$work/stderr" || die "$name: no '${said//_/ }' message"
  fi
  what="the server's stop"
  [[ $signal != none ]] && what="SIG$signal"
  echo "ok: the X server stopped ($name): status $status ${took}s after $what, the trace whole"
done <<'EOF'
silent none 1 15 the_display_stopped_answering
sigterm TERM 143 5 -
EOF

# 4. A screen smaller than the picture: the window fits on it whole.
stop_display
start_display 320x200x24
start_window_run
eval "$(xdotool getwindowgeometry --shell "$window")"
((X >= 0 && Y >= 0 && X + WIDTH <= 320 && Y + HEIGHT <= 200)) ||
  die "on a 320x200 screen the window is ${WIDTH}x${HEIGHT} at ($X, $Y)"
kill -TERM "$run"
wait_end "SIGTERM" 10
echo "ok: on a 320x200 screen the window is ${WIDTH}x${HEIGHT} at ($X, $Y)"

finish "Run endings: all checks passed"
