#!/usr/bin/env bash
# Nothing keeps a run from ending or slips into its outputs: both programs started with standard
# descriptors closed write outputs that parse and end; a trace fifo whose reader quits, or holds
# it without reading, gives status 2 and the cause; an X server stopped (SIGSTOP) under a run
# ends it with status 1, "the display stopped answering" and the trace whole, and a stop request
# then still ends it at once (the time is measured and printed; the failure bound is a generous
# hang bound); and a screen smaller than the picture gets a window that fits it.
# Usage: run_endings.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: run_endings.sh BUILD_DIR}")
halvo="$build/halvo"
capture="$build/halvo-capture"
for tool in Xvfb xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: the run endings test needs $tool, which is not installed: run make test (scripts/deps.sh installs it)"
    exit 1
  fi
done
[[ -x "$halvo" && -x "$capture" ]] || { echo "FAIL: no halvo or halvo-capture in $build"; exit 1; }

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
run="" reader=""
cleanup() {
  for pid in "$run" "$reader"; do
    if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
  done
  if [[ -n "$xvfb_pid" ]]; then kill -CONT "$xvfb_pid" 2>/dev/null || true; fi
  stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"

# A whole trace: every line a JSON object, the last the end with status $2.
expect_trace() {
  local what=$1 status=$2 file=$3
  python3 - "$file" "$status" <<'EOF' || fail "$what: the trace is not whole"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
events = [json.loads(line) for line in lines]  # a stray line fails here
assert events and events[0]["event"] == "mode", lines[:1]
assert events[-1] == {"event": "exit", "status": int(sys.argv[2]), "t": events[-1]["t"]}, lines[-1]
EOF
}

# A whole PNG: its signature first and its end chunk last.
expect_png() {
  python3 - "$1" <<'EOF' || fail "$2: the PNG is not whole"
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\x89PNG\r\n\x1a\n") and data.endswith(b"IEND\xaeB`\x82")
EOF
}

# Waits up to $2 seconds for process $run to end; sets $status and $took, the seconds since $3
# (a time from `date +%s.%N`, now when not given).
wait_end() {
  local what=$1 seconds=$2 start=${3:-$(date +%s.%N)}
  for _ in $(seq $((seconds * 100))); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.01
  done
  took=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.2f}')" \
    "$start" "$(date +%s.%N)")
  kill -0 "$run" 2>/dev/null && fail "halvo still runs $seconds seconds after $what"
  status=0
  wait "$run" || status=$?
  run=""
}

# Starts halvo in a window with its standard error in $work/stderr and the arguments given, and
# waits for its window ($window).
start_window_run() {
  : >"$work/stderr"
  HALVO_PERF=1 "$halvo" --frontend window "$@" 2>"$work/stderr" </dev/null &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) ||
    fail "no window named Halvo appeared"
}

wait_for_animation() {
  for _ in $(seq 200); do
    (($(grep -cE '^halvo-perf: draw .* mode [1-9]' "$work/stderr" || true) >= 3)) && return 0
    sleep 0.05
  done
  fail "the animation did not start"
}

start_xvfb "$work" 1024x768x24 || fail "no X server to test the window on"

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
      fail "$name: no window named Halvo appeared"
    for _ in $(seq 100); do
      [[ $(xdotool getwindowname "$window" 2>/dev/null || true) == *"press a key"* ]] && break
      sleep 0.05
    done
    xdotool key --window "$window" space 2>/dev/null || xdotool key space
    wait_end "$name: a key" 10
  fi
  ((status == 255)) || fail "$name: ended with status $status, wanted 255 (the program's failure)"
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
    fail "$name: no window named Halvo appeared"
  xdotool key --window "$window" ctrl+F5 2>/dev/null || xdotool key ctrl+F5
  for _ in $(seq 100); do
    [[ $(xdotool getwindowname "$window" 2>/dev/null || true) == *"no screenshot"* ]] && break
    sleep 0.05
  done
  [[ $(xdotool getwindowname "$window" 2>/dev/null || true) == *"no screenshot"* ]] ||
    fail "$name: the title never said 'no screenshot'"
  xdotool key --window "$window" space 2>/dev/null || xdotool key space
  wait_end "$name: a key" 10
  ((status == 0)) || fail "$name: ended with status $status, wanted 0"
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
((status == 2)) || fail "a trace fifo whose reader quit: halvo ended with status $status, wanted 2"
grep -qF "halvo: cannot write $work/trace.fifo: the program reading from it has stopped" "$work/stderr" ||
  fail "a trace fifo whose reader quit: no message saying so"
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
  fail "halvo never waited on the full trace fifo ($(cat "/proc/$run/wchan" 2>/dev/null))"
since=$(date +%s.%N)
kill -TERM "$run"
wait_end "SIGTERM with the trace fifo full" 5 "$since"
exec 7<&-
((status == 2)) || fail "a trace fifo nobody reads: halvo ended with status $status, wanted 2"
grep -qF "halvo: cannot write $work/stalled.fifo: the program reading from it took nothing more" "$work/stderr" ||
  fail "a trace fifo nobody reads: no message saying so"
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
  ((status == want)) || fail "$name: halvo ended with status $status, wanted $want"
  expect_trace "$name" "$want" "$work/trace.jsonl"
  if [[ $said != - ]]; then
    grep -q "^halvo: ${said//_/ }" "$work/stderr" || fail "$name: no '${said//_/ }' message"
  fi
  what="the server's stop"
  [[ $signal != none ]] && what="SIG$signal"
  echo "ok: the X server stopped ($name): status $status ${took}s after $what, the trace whole"
done <<'EOF'
silent none 1 15 the_display_stopped_answering
sigterm TERM 143 5 -
EOF

# 4. A screen smaller than the picture: the window fits on it whole.
stop_xvfb
rm -f "$work/display"
start_xvfb "$work" 320x200x24 || fail "no 320x200 X server"
start_window_run
eval "$(xdotool getwindowgeometry --shell "$window")"
((X >= 0 && Y >= 0 && X + WIDTH <= 320 && Y + HEIGHT <= 200)) ||
  fail "on a 320x200 screen the window is ${WIDTH}x${HEIGHT} at ($X, $Y)"
kill -TERM "$run"
wait_end "SIGTERM" 10
echo "ok: on a 320x200 screen the window is ${WIDTH}x${HEIGHT} at ($X, $Y)"

echo "Run endings: all checks passed"
