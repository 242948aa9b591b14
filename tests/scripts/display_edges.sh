#!/usr/bin/env bash
# The window's display at its edges, and the messages that say why nothing can be shown: the X
# server killed under a run ends it with status 1, "the display closed" and the trace whole; a
# display socket that accepts and never speaks is given up on within seconds, and the automatic
# choice then runs in the terminal, saying after the run which display failed and why (as for a
# display where no X server listens, and not when none is named); an 8-bit screen is refused with a clear message; standard
# input redirected in a terminal and /dev/tty without a controlling terminal are named as such.
# Usage: display_edges.sh BUILD_DIR
set -euo pipefail

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
window_setup "${1:?usage: display_edges.sh BUILD_DIR}" script setsid
capture="$build/halvo-capture"
[[ -x "$capture" ]] || die "no halvo-capture in $build"
listener=""
at_exit 'if [[ -n "$listener" ]]; then kill "$listener"; wait "$listener"; fi'

# 1. The X server killed under a run: once the window is up, and during the animation.
for when in window animation; do
  start_display 1024x768x24
  : >"$work/stderr"
  rm -f "$work/trace.jsonl"
  HALVO_PERF=1 "$halvo" --frontend window --trace "$work/trace.jsonl" 2>"$work/stderr" &
  run=$!
  timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' >/dev/null ||
    die "no window named Halvo appeared"
  if [[ $when == animation ]]; then
    for _ in $(seq 200); do
      (($(grep -cE '^halvo-perf: draw .* mode [1-9]' "$work/stderr" || true) >= 5)) && break
      sleep 0.05
    done
  fi
  kill_display
  wait_end "the X server was killed ($when)" 10
  ((status == 1)) || die "the X server killed ($when) ended halvo with status $status, wanted 1"
  grep -q '^halvo: the display closed' "$work/stderr" ||
    die "the X server killed ($when): no 'the display closed' message"
  grep -q '"event":"exit","status":1' "$work/trace.jsonl" ||
    die "the X server killed ($when): the trace is not whole with the exit status 1"
  [[ -z "$(find "$work" -maxdepth 1 -name '.trace.jsonl.*')" ]] ||
    die "the X server killed ($when): a temporary was left beside the trace"
  echo "ok: the X server killed ($when) ends the run with status 1, 'the display closed', the trace whole"
done

# 2. A display socket that accepts connections and never answers (an abstract X socket of a free
# display number, as Xlib tries first).
# The program itself in the background, so that killing $listener ends it.
python3 "$(dirname "$0")/support/window_checks.py" silent-display >"$work/silent" &
listener=$!
for _ in $(seq 100); do
  [[ -s "$work/silent" ]] && break
  sleep 0.05
done
[[ -s "$work/silent" ]] || die "the silent display socket could not be set up"
silent=":$(head -n1 "$work/silent")"

# Asked for the window: refused within seconds, naming the display.
: >"$work/stderr"
DISPLAY=$silent "$halvo" --frontend window </dev/null >/dev/null 2>"$work/stderr" &
run=$!
wait_end "asking the silent display $silent for a window" 20
((status == 1)) || die "a window on the silent display ended with status $status, wanted 1"
grep -q "cannot open a window: the display DISPLAY=$silent did not answer within" "$work/stderr" ||
  die "a window on the silent display: no message that it did not answer"
echo "ok: a window on a silent display is refused within seconds with status 1"

# Automatic, with no terminal: nowhere to show, the silent display named.
: >"$work/stderr"
DISPLAY=$silent "$halvo" </dev/null >/dev/null 2>"$work/stderr" &
run=$!
wait_end "the automatic choice on the silent display" 20
((status == 1)) || die "the automatic choice on a silent display, no terminal: status $status"
grep -q "no display to show the picture on (the display DISPLAY=$silent did not answer" \
  "$work/stderr" || die "the automatic choice on a silent display: the message does not say why"
echo "ok: the automatic choice on a silent display with no terminal says so, status 1"

# Runs halvo with the automatic choice in a terminal (script's), with the variables given (env's
# arguments); the key that ends it is the end of script's input. Its trace goes to
# $work/trace.jsonl, its standard error to $work/stderr.
run_in_terminal() {
  rm -f "$work/trace.jsonl"
  : >"$work/stderr"
  env "$@" TERM=xterm script -qec \
    "$(printf '%q ' "$halvo" --trace "$work/trace.jsonl") 2>$(printf '%q' "$work/stderr")" \
    /dev/null </dev/null >"$work/terminal" &
  run=$!
  wait_end "the automatic choice in a terminal ($*)" 30
  grep -q '"event":"exit"' "$work/trace.jsonl" 2>/dev/null ||
    die "the automatic choice in a terminal ($*) did not run there"
}
fell_back="halvo: the picture was drawn in the terminal because no window could open: "

# Automatic, in a terminal: the run goes on in the terminal, its trace whole, and one line after
# it says which display failed and why.
run_in_terminal -u WAYLAND_DISPLAY DISPLAY="$silent"
grep -q '"event":"text"' "$work/trace.jsonl" || die "the terminal run left no text screen in its trace"
grep -qx "${fell_back}the display DISPLAY=$silent did not answer within 4 seconds.*" "$work/stderr" &&
  [[ $(wc -l <"$work/stderr") -eq 1 ]] ||
  die "the automatic choice on a silent display in a terminal did not say why in one line: $(cat "$work/stderr")"
echo "ok: the automatic choice on a silent display runs in the terminal and says why after the run"
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
listener=""

# A display where no X server listens (no socket): named in the line after the run; with no
# display named at all the terminal is the plain choice and nothing is said.
dead=:7919
[[ ! -e /tmp/.X11-unix/X${dead#:} ]] || die "an X server listens at $dead, which the test takes for dead"
run_in_terminal -u WAYLAND_DISPLAY DISPLAY=$dead
grep -qx "${fell_back}the display DISPLAY=$dead refused a connection: no X server listens there.*" "$work/stderr" &&
  [[ $(wc -l <"$work/stderr") -eq 1 ]] ||
  die "the automatic choice on a dead display in a terminal did not say why in one line: $(cat "$work/stderr")"
run_in_terminal -u WAYLAND_DISPLAY -u DISPLAY
[[ ! -s $work/stderr ]] || die "the automatic choice with no display named said: $(cat "$work/stderr")"
echo "ok: a dead display is named after the terminal run; with none named nothing is said"

# 3. A screen of 8 bits a pixel, whose colours SDL cannot draw in.
start_display 640x480x8
: >"$work/stderr"
"$halvo" --frontend window </dev/null >/dev/null 2>"$work/stderr" &
run=$!
wait_end "opening a window on an 8-bit screen" 20
((status == 1)) || die "a window on an 8-bit screen ended with status $status, wanted 1"
grep -q 'cannot open a window: .*colours SDL cannot draw in.*24-bit colour' "$work/stderr" ||
  die "a window on an 8-bit screen: no message saying the screen's colours are the cause"
echo "ok: a window on an 8-bit screen is refused with a clear message, status 1"
stop_display

# 4. The messages that say why no terminal: standard input redirected in a terminal, and
# /dev/tty without a controlling terminal.
script -qec "env -u DISPLAY -u WAYLAND_DISPLAY $(printf '%q' "$halvo") </dev/null" /dev/null \
  </dev/null >"$work/redirected" 2>&1 || true
grep -q 'standard input is /dev/null' "$work/redirected" ||
  die "halvo </dev/null in a terminal does not say standard input is /dev/null: $(cat "$work/redirected")"
grep -q 'run halvo in a terminal' "$work/redirected" &&
  die "halvo </dev/null in a terminal is told to run halvo in a terminal"
echo "ok: halvo </dev/null in a terminal is told its standard input is /dev/null"

status=0
setsid -w "$capture" --start-time 0 --png /dev/tty </dev/null >/dev/null 2>"$work/tty" || status=$?
((status == 2)) || die "--png /dev/tty without a controlling terminal: status $status, wanted 2"
grep -q 'cannot write /dev/tty: the program has no controlling terminal' "$work/tty" ||
  die "--png /dev/tty without a controlling terminal: $(cat "$work/tty")"
echo "ok: --png /dev/tty without a controlling terminal says so"

echo "display edges: all checks passed"
