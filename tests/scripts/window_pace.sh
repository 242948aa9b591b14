#!/usr/bin/env bash
# The window at the period's pace (the default, ega: an AT), under a virtual X server: it shows
# the text screen with its status line, then the ring partly painted, then the animation; halvo
# is seldom runnable while it waits out the painting (a busy wait would always be); closing the
# window during the painting ends the run there with status 0 and the trace whole; SIGTERM and
# SIGINT during the computation end it with 143 and 130; a key pressed during the computation
# ends the animation after its first step. The phases' times, the time a close takes to end the
# run and the CPU halvo used while painting are printed as figures, not checked against a speed.
# Usage: window_pace.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: window_pace.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/window.sh
source "$here/support/window.sh"
window_setup "$build" xwd
start_display 1280x1024x24
phases="$here/support/paced_run.py"

# A shell leaves SIGINT ignored for a job it starts in the background, and halvo keeps it so:
# this puts it back as a terminal's Ctrl+C finds it, then runs the command in its place.
interruptible='import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])'

# Starts halvo at the default pace (whatever the caller's HALVO_PACE) with ega, its timing lines
# on standard error; sets $run and $window.
start_paced() {
  : >"$work/stderr"
  rm -rf "$work/traces"
  mkdir -p "$work/traces" "$work/home"
  env -u HALVO_PACE HOME="$work/home" XDG_CONFIG_HOME= HALVO_FRONTEND=window HALVO_PERF=1 \
    HALVO_TRACE="$work/traces/trace.jsonl" python3 -c "$interruptible" "$halvo" --adapter ega \
    2>"$work/stderr" &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) || die "no window named Halvo appeared"
  [[ -n "$window" ]] || die "no window named Halvo appeared"
}

# The latest draw's mode and colours version ("MODE COLOURS"), or nothing before the first.
latest_draw() {
  grep -E '^halvo-perf: draw ' "$work/stderr" | tail -n1 | awk '{print $7, $9}'
}

# wait_for_draw SECONDS CONDITION WHAT: waits until the command CONDITION holds, failing when
# halvo ends first or SECONDS pass (by the clock) without it.
wait_for_draw() {
  local deadline=$((SECONDS + $1)) condition=$2 what=$3
  until "$condition"; do
    kill -0 "$run" 2>/dev/null || die "halvo ended before $what"
    ((SECONDS < deadline)) || die "no $what within $1 seconds"
    sleep 0.02
  done
}
# A draw in text mode whose area reaches the status line's rows (the first draws show the blank
# screen): draw N at T mode 0 ... place X Y W H ... written X Y W H, reaching below 4/5 of the
# picture's place.
status_line_drawn() {
  grep -E '^halvo-perf: draw .* mode 0 ' "$work/stderr" |
    awk '{ if ($25 + $27 > $17 + $19 * 4 / 5) found = 1 } END { exit !found }'
}
# The latest draw is of a graphics mode.
painting_drawn() {
  local mode
  mode=$(latest_draw | awk '{print $1}')
  [[ -n "$mode" && "$mode" != 0 ]]
}
# The graphics palette has moved twice since the painting began.
animation_drawn() {
  grep -E '^halvo-perf: draw .* mode [1-9]' "$work/stderr" |
    awk 'NR == 1 { first = $9 } $9 != first { moved[$9] = 1 } END { exit length(moved) < 2 }'
}
wait_for_status_line() { wait_for_draw 30 status_line_drawn "a draw of the status line"; }
wait_for_painting() { wait_for_draw 30 painting_drawn "a draw of the painting"; }
wait_for_animation() { wait_for_draw 60 animation_drawn "a draw of the animation"; }

# Waits up to 20 seconds for halvo to end; checks its status and that the trace is whole and
# alone in its folder. Sets $ended to the seconds it took (from $1, an EPOCHREALTIME reading).
expect_end() {
  local from=$1 what=$2 want=$3
  for _ in $(seq 4000); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.005
  done
  ended=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$from" "$EPOCHREALTIME")
  kill -0 "$run" 2>/dev/null && die "halvo still runs 20 seconds after $what"
  local status=0
  wait "$run" || status=$?
  run=""
  (( status == want )) || die "halvo ended with status $status after $what, wanted $want"
  [[ "$(ls -A "$work/traces")" == trace.jsonl ]] || die "after $what the trace's folder holds: $(ls -A "$work/traces")"
  grep -q "\"event\":\"exit\",\"status\":$want" "$work/traces/trace.jsonl" ||
    die "after $what the trace has no exit event with status $want"
}

# The window's place on the screen: X Y WIDTH HEIGHT.
window_area() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# shot NAME: a screenshot (grab) of the window's area; prints (lit_in) its lit (non-black) pixels above 4/5 of its
# height, in the status line's band (the 23rd and 24th of 25 rows) and in all.
lit='
import sys
sys.path.insert(0, sys.argv[1])
from pictures import read_xwd
x, y, w, h = map(int, sys.argv[3:7])
rows = read_xwd(sys.argv[2], x + w, y + h)
above = band = total = 0
for row in range(y, y + h):
    count = sum(1 for pixel in rows[row][x:x + w] if pixel != (0, 0, 0))
    total += count
    if row - y < h * 4 // 5: above += count
    if h * 22 // 25 <= row - y < h * 24 // 25: band += count
print(above, band, total)
'
grab() { xwd -root -silent >"$work/$1.xwd"; }
# Stops halvo (continue it with SIGCONT), waits until it has stopped, then grabs.
frozen_grab() {
  kill -STOP "$run"
  for _ in $(seq 500); do
    [[ "$(awk '{print $3}' "/proc/$run/stat")" == T ]] && break
    sleep 0.01
  done
  grab "$1"
}
lit_in() {
  # shellcheck disable=SC2046
  python3 -c "$lit" "$here/support" "$work/$1.xwd" $(window_area)
}
shot() {
  grab "$1"
  lit_in "$1"
}

# Threads' time on a processor and waiting for one, in nanoseconds: what the process was runnable.
runnable_ns() {
  cat /proc/"$run"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 + $2 } END { print sum + 0 }'
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$run/stat"; }

# 1. The text screen with its status line, the ring partly painted, then the animation. The text
# screen lasts about 0.6 s and the painting about 4.5 s, which a loaded machine may be too slow to
# shoot: halvo is stopped (SIGSTOP) while each screenshot is taken, so that the window holds still,
# and the run is tried again when the phase had ended all the same, up to three times.

# Shoots the text screen and the painting half a second in; says which came too late (status 1).
shoot_phases() {
  wait_for_status_line
  frozen_grab text
  local shown
  shown=$(latest_draw)
  kill -CONT "$run"
  [[ "$shown" == "0 "* ]] || { echo "note: the painting had begun before the text screen's screenshot"; return 1; }
  wait_for_painting
  sleep 0.5
  local colours
  colours=$(grep -E '^halvo-perf: draw .* mode [1-9]' "$work/stderr" | head -n1 | awk '{print $9}')
  frozen_grab partial
  shown=$(latest_draw)
  kill -CONT "$run"
  [[ "$shown" == "9 $colours" ]] ||
    { echo "note: the animation had begun before the painting's screenshot ('$shown', painting in $colours)"; return 1; }
}
shot_all=""
for _ in 1 2 3; do
  start_paced
  if shoot_phases; then shot_all=yes; break; fi
  kill -TERM "$run"
  expect_end "$EPOCHREALTIME" "SIGTERM" 143
done
[[ -n "$shot_all" ]] || die "three runs went on before their text screen and painting could be shot"
read -r above band _ <<<"$(lit_in text)"
(( band > 0 )) || die "the text screen's status line rows show nothing"
(( above == 0 )) || die "the text screen shows $above lit pixels above its status line, wanted none"
echo "ok: the window shows the text screen with its status line ($band lit pixels there, none above)"
read -r _ _ partial <<<"$(lit_in partial)"
ticks_before=$(cpu_ticks) runnable_before=$(runnable_ns) measured_from=$EPOCHREALTIME
sleep 1.5
ticks_after=$(cpu_ticks) runnable_after=$(runnable_ns) measured_to=$EPOCHREALTIME
read -r cpu runnable <<<"$(python3 -c '
import os, sys
t0, t1, r0, r1, a, b = map(float, sys.argv[1:7])
wall, per_second = b - a, os.sysconf("SC_CLK_TCK")
print(f"{(t1 - t0) / per_second / wall * 100:.1f} {(r1 - r0) / 1e9 / wall * 100:.1f}")
' "$ticks_before" "$ticks_after" "$runnable_before" "$runnable_after" "$measured_from" "$measured_to")"
wait_for_animation
read -r _ _ finished <<<"$(shot finished)"
(( partial > 0 )) || die "the screenshot half a second into the painting shows nothing"
(( partial * 10 < finished * 9 )) ||
  die "half a second into the painting the window shows $partial lit pixels, the finished ring $finished: not partly painted"
echo "ok: the window shows the ring partly painted ($partial lit pixels), then finished ($finished) and animated"
# A busy wait keeps halvo runnable the whole time, on a processor or queued for one (however
# loaded the machine); waiting out the painting, it is runnable for its drawing only.
[[ "$runnable" =~ ^[0-9.]+$ ]] || die "no measure of halvo's time on a processor: '$runnable'"
awk -v r="$runnable" 'BEGIN { exit !(r < 50) }' ||
  die "halvo was runnable ${runnable}% of 1.5 s of painting: it does not sleep while it waits"
echo "figure: while painting, halvo used ${cpu}% of a processor and was runnable ${runnable}% of the time"
kill -TERM "$run"
expect_end "$EPOCHREALTIME" "SIGTERM" 143
read -r -a found <<<"$(python3 "$phases" "$work/traces/trace.jsonl" "$work/stderr")"
echo "figure: ega at the default pace (halvo stopped for each screenshot): ${found[*]}"
# The trace says when the status line said "Calculating" and "Sorting"; the window drew the text
# screen in each of those phases, and the phases came in that order.
python3 -c 'import sys; c, s, p = map(float, sys.argv[1:4]); sys.exit(not c < s < p)' \
  "${found[1]}" "${found[3]}" "${found[5]}" ||
  die "the phases did not come in order (calculating, sorting, painting): ${found[*]}"
(( found[17] > 0 && found[18] > 0 )) ||
  die "the window drew the text screen ${found[17]} times while calculating and ${found[18]} while sorting, wanted some in each"
echo "ok: the window drew the status line ${found[17]} times while calculating and ${found[18]} while sorting"

# 2. Closing the window during the painting ends the run there: status 0, the trace whole, and
# no step of the animation in it.
start_paced
wait_for_painting
sleep 0.5
from=$EPOCHREALTIME
xdotool windowclose "$window"
expect_end "$from" "closing the window during the painting" 0
steps=$(python3 "$phases" "$work/traces/trace.jsonl" | awk '{print $12}')
(( steps == 0 )) || die "the run closed during its painting went on to $steps steps of the animation"
echo "ok: closing the window during the painting ends the run with status 0, the trace whole"
echo "figure: closing the window during the painting ended the run in $ended s"

# 3. SIGTERM and SIGINT (Ctrl+C) during the computation end the run before the painting.
for signal in TERM INT; do
  start_paced
  wait_for_status_line
  from=$EPOCHREALTIME
  kill -"$signal" "$run"
  want=$((128 + $(kill -l "$signal")))
  expect_end "$from" "SIG$signal during the computation" "$want"
  painting=$(python3 "$phases" "$work/traces/trace.jsonl" | awk '{print $6}')
  [[ "$painting" == - ]] || die "the run stopped by SIG$signal during the computation went on to paint"
  echo "ok: SIG$signal during the computation ends the run with $want, the trace whole"
  echo "figure: SIG$signal during the computation ended the run in $ended s"
done

# 4. A key pressed during the computation waits: the ring is painted, the animation takes one
# step and the run ends with 0.
start_paced
wait_for_status_line
xdotool key --window "$window" space 2>/dev/null || xdotool key space
from=$EPOCHREALTIME
expect_end "$from" "a key pressed during the computation" 0
read -r -a found <<<"$(python3 "$phases" "$work/traces/trace.jsonl")"
[[ "${found[5]}" != - ]] || die "the run with a key pressed during its computation never painted: ${found[*]}"
(( found[11] == 1 )) || die "a key pressed during the computation: ${found[11]} steps of the animation, wanted 1"
echo "ok: a key pressed during the computation ends the run after the painting and one step"

exit 0
