#!/usr/bin/env bash
# The two-colour redraws under a virtual X server: a Hercules card in a 1280 x 960 window
# alternates between two pictures, and the window shows exactly the same two whether a step was
# drawn through SDL (the whole picture after an exposure, and the two steps after it) or copied
# by the X server from the pixmaps it keeps of both (every later step). Screenshots of the window
# are matched to the step they were taken within by the window's timing lines.
# Usage: window_redraws.sh BUILD_DIR
set -euo pipefail

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
window_setup "${1:?usage: window_redraws.sh BUILD_DIR}" xwd xrefresh
start_display 1280x1024x24

mkdir -p "$work/home" "$work/shots"
# The instant pace: the redraws are checked over whole steps, which on the period's pace each
# take about a second of presented partial redraws.
HOME="$work/home" XDG_CONFIG_HOME= HALVO_FRONTEND=window HALVO_ADAPTER=hercules HALVO_PERF=1 \
  HALVO_PACE=instant "$halvo" 2>"$work/stderr" &
run=$!
window=$(timeout 30 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) ||
  die "no window named Halvo appeared"
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 960

# Draws of the picture whole at 1280 x 960 in graphics mode: after the new size, and after each
# exposure.
whole_draws() {
  grep -cE '^halvo-perf: draw [0-9]+ at [0-9.]+ mode [1-9] .* place 0 0 1280 960 .* in 1 areas' \
    "$work/stderr" || true
}
for _ in $(seq 600); do
  (( $(whole_draws) >= 1 )) && break
  kill -0 "$run" 2>/dev/null || die "halvo ended before its animation"
  sleep 0.05
done
(( $(whole_draws) >= 1 )) || die "the picture was never drawn whole at 1280 x 960 within 30 seconds"

# Screenshots, each with the times it began and ended; now and then an exposure makes the window
# be drawn whole again through SDL. Until shots of the steps after exposures and of later steps
# show both pictures (checked as they come), at most 60 seconds (a loaded machine catches few
# shots within one step).
shot=0
next_exposure=0
deadline=$((SECONDS + 60))
status=2
while ((SECONDS < deadline)); do
  kill -0 "$run" 2>/dev/null || die "halvo ended during the redraws"
  # An exposure every 0.6 s, whatever the pace of the shots: the steps after it are drawn
  # through SDL, those from the fourth on (until the next) through the server.
  now=$(date +%s%3N)
  if (( now >= next_exposure )); then
    xrefresh -display "$DISPLAY"
    next_exposure=$((now + 600))
  fi
  name=$(printf 'shot%03d' "$shot")
  began=$(date +%s.%N)
  xwd -id "$window" -silent >"$work/shots/$name.xwd"
  echo "$began $(date +%s.%N)" >"$work/shots/$name.times"
  shot=$((shot + 1))
  if (( shot % 8 == 0 )); then
    status=0
    window_checks redraws "$work/stderr" "$work/shots" || status=$?
    (( status == 2 )) || break
  fi
done
case $status in
  0) ;;
  2) die "in 60 seconds the shots did not catch both phases through SDL and through the server" ;;
  *) die "the window showed other pictures than SDL draws" ;;
esac
xdotool key --window "$window" x
wait_end "a key" 5
((status == 0)) || die "halvo ended with status $status on a key"
