#!/usr/bin/env bash
# Halvo in a window another client gives it (--window-id), under a virtual X server: it fills
# the window with the picture, 4:3 between black bars, and the palette moves; keys, pointer moves
# and clicks end nothing; a resize of the window lays the picture out again; destroying the
# window ends halvo with status 0, and so do SIGTERM and SIGINT, which leave the window shown; a
# run that ends by itself (mda's message) is followed by another, and an out-of-memory screen's
# wait for a key is answered, so that the animation comes; an ID of no window, or a malformed
# one, is refused with status 2. Beside them, --geometry opens the ordinary window at its size
# and place.
# Usage: window_given.sh BUILD_DIR
set -euo pipefail

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
window_setup "${1:?usage: window_given.sh BUILD_DIR}" xwd xwininfo
given_window="$build/given_window"
[[ -x $given_window ]] || die "no given_window executable in $build"
owner=""
at_exit 'exec 7>&-; if [[ -n "$owner" ]]; then kill "$owner"; wait "$owner"; fi'
start_display 1280x1024x24

# Opens the owner's window at WIDTH x HEIGHT; sets $owner, $window, and descriptor 7 to its
# commands.
open_window() {
  rm -f "$work/commands" "$work/id"
  mkfifo "$work/commands"
  "$given_window" "$1" "$2" <"$work/commands" >"$work/id" &
  owner=$!
  exec 7>"$work/commands"
  local _
  for _ in $(seq 100); do
    [[ -s "$work/id" ]] && break
    sleep 0.05
  done
  window=$(head -n1 "$work/id")
  [[ $window =~ ^0x[0-9a-f]+$ ]] || die "the owner's window did not open"
}

# Starts halvo in the owner's window, with the timing lines; sets $run.
start_halvo() {
  : >"$work/stderr"
  HALVO_PERF=1 "$halvo" --window-id "$window" "$@" 2>"$work/stderr" &
  run=$!
}

# Waits up to SECONDS until the timing lines count COUNT draws of a graphics mode.
wait_for_graphics() {
  local seconds=$1 count=$2 _
  for _ in $(seq $((seconds * 10))); do
    (($(grep -c '^halvo-perf: draw .* mode [1-9]' "$work/stderr" || true) >= count)) && return 0
    kill -0 "$run" 2>/dev/null || die "halvo ended before its animation"
    sleep 0.1
  done
  die "no animation within $seconds seconds"
}

# Waits up to 2 seconds for halvo to end, then requires status STATUS.
expect_exit() {
  local what=$1 want=$2
  wait_end "$what" 2
  [[ $status -eq $want ]] || die "halvo ended with status $status after $what, not $want"
  echo "ok: $what ends halvo with status $want"
}

# Checks a screenshot of the owner's window at WIDTH x HEIGHT: the picture fills the largest 4:3
# area centred in it, with black bars round it; prints the picture's colours of its centre row.
picture_fills() {
  xwd -id "$window" -silent >"$work/shot.xwd"
  window_checks fills "$work/shot.xwd" "$1" "$2"
}

# 1. The picture fills the window; its palette moves; the owner's input ends nothing.
open_window 800 600
start_halvo
wait_for_graphics 15 3
first=$(picture_fills 800 600) || die "$first"
sleep 0.5
second=$(picture_fills 800 600) || die "$second"
[[ $first != "$second" ]] || die "two screenshots 0.5 s apart show the same colours: the palette does not move"
echo "ok: the picture fills the given 800 x 600 window between black bars, and its palette moves"
xdotool mousemove 400 300 sleep 0.2 mousemove 700 500 click 1 key a key Escape key space
# Longer than the wait after which a key nobody can press is pressed for the program: the
# animation's own polls of the keyboard are no such wait.
sleep 5
kill -0 "$run" 2>/dev/null || die "a key, a pointer move or a click ended halvo in a window it was given"
# Nor the animation: a run that ended would be followed by another, from its text screen.
sed -n '/^halvo-perf: draw .* mode [1-9]/,$p' "$work/stderr" | grep -q '^halvo-perf: draw .* mode 0 ' &&
  die "the animation ended after the owner's input: a text screen was drawn"
echo "ok: keys, pointer moves and clicks in the window end nothing"

# 2. A resize lays the picture out again, for the new size.
draws=$(grep -c '^halvo-perf: draw' "$work/stderr" || true)
echo "size 1000 500" >&7
sleep 1
out=$(picture_fills 1000 500) || die "after a resize to 1000 x 500: $out"
grep -q '^halvo-perf: draw' <(tail -n +"$((draws + 1))" "$work/stderr") || die "no draw after the resize"
echo "ok: a resize of the window to 1000 x 500 lays the picture out again"

# 3. The window's destruction ends halvo with status 0.
echo close >&7
exec 7>&-
expect_exit "the window's destruction" 0
wait "$owner" || true
owner=""

# 4. SIGTERM ends it with status 0 (it is how a screensaver is stopped), and SIGINT too. (Job
# control on, so that halvo does not start with SIGINT ignored, which it would respect.)
for signal in TERM INT; do
  open_window 640 480
  set -m
  start_halvo
  set +m
  wait_for_graphics 15 1
  kill -"$signal" "$run"
  expect_exit "SIG$signal" 0
  # The window stays as its owner has it.
  xwininfo -id "$window" | grep -q 'Map State: IsViewable' ||
    die "after SIG$signal the owner's window is no longer shown: $(xwininfo -id "$window" | grep 'Map State')"
  exec 7>&-
  wait "$owner" || true
  owner=""
done

# 5. mda ends its run with a message: another run follows a few seconds later. The runs are
# counted by the trace's exit events, written when halvo ends.
open_window 640 480
: >"$work/stderr"
"$halvo" --window-id "$window" --adapter mda --trace "$work/mda.jsonl" 2>"$work/stderr" &
run=$!
sleep 10
kill -0 "$run" 2>/dev/null || die "halvo ended after mda's message instead of running again"
kill -TERM "$run"
expect_exit "SIGTERM after mda's runs" 0
runs=$(grep -c '"event":"exit"' "$work/mda.jsonl" || true)
((runs >= 2)) || die "mda's run was followed by no other within 10 s (the trace has $runs exits)"
grep -q 'Graphics not available' "$work/mda.jsonl" || die "mda's runs showed no message"
echo "ok: mda's run, ending with its message, is followed by another ($runs runs in 10 s)"

# 6. The out-of-memory screens wait for a key nobody presses here: each wait is answered a few
# seconds later, and the animation comes (4000 bytes hold the tiles after two lowerings).
start_halvo --memory 4000
wait_for_graphics 20 3
echo "ok: the out-of-memory screens are answered and the animation comes"
kill -TERM "$run"
expect_exit "SIGTERM" 0
exec 7>&-
wait "$owner" || true
owner=""

# 7. Refusals: an ID of no window, a malformed one, and a terminal to draw a window in.
out=$("$halvo" --window-id 0x1fffff0 2>&1) && die "a window ID of no window was taken"
status=$?
[[ $status -eq 2 && $out == *"--window-id 0x1fffff0"*"has no window 0x1fffff0"* ]] ||
  die "a window ID of no window gave status $status and said: $out"
out=$(XSCREENSAVER_WINDOW=33554416 "$halvo" 2>&1) && die "XSCREENSAVER_WINDOW naming no window was taken"
status=$?
[[ $status -eq 2 && $out == *"XSCREENSAVER_WINDOW=33554416"*"has no window 0x1fffff0"* ]] ||
  die "XSCREENSAVER_WINDOW naming no window gave status $status and said: $out"
out=$("$halvo" --window-id 0xg 2>&1) && die "a malformed window ID was taken"
status=$?
[[ $status -eq 2 && $out == *"is not an X window ID"* ]] || die "a malformed window ID gave status $status and said: $out"
out=$("$halvo" --root --frontend terminal 2>&1) && die "--root with the terminal frontend was taken"
status=$?
[[ $status -eq 2 && $out == *"--root draws into an X window"* ]] ||
  die "--root with the terminal frontend gave status $status and said: $out"
echo "ok: a window that does not exist, a malformed ID and the terminal frontend are refused with status 2"
# 8. The ordinary window opens at --geometry's size and place (no window manager moves it here),
# a negative offset counting from the screen's far edge.
for geometry in "700x500+30+40 30 40" "700x500-30-40 550 484"; do
  read -r asked want_x want_y <<<"$geometry"
  : >"$work/stderr"
  HALVO_FRONTEND=window "$halvo" --geometry "$asked" 2>"$work/stderr" &
  run=$!
  own=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) || die "no window opened with --geometry $asked"
  sleep 0.3
  place=$(xdotool getwindowgeometry "$own")
  [[ $place == *"Position: $want_x,$want_y "* && $place == *"Geometry: 700x500"* ]] ||
    die "--geometry $asked opened the window as: $place"
  kill -TERM "$run"
  wait "$run" || true
  run=""
  echo "ok: --geometry $asked opens a 700 x 500 window at $want_x,$want_y"
done
echo "window_given: all checks passed"
