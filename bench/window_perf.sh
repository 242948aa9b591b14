#!/usr/bin/env bash
# The window frontend's costs under a virtual X server, over 10 seconds of animation at each of
# three window sizes (640 x 480, 1280 x 960, 1920 x 1080): the CPU time of halvo and of the X
# server as shares of one core (goals: halvo at most 0.6% at 640 x 480 and 1.0% at 1920 x 1080,
# the X server at most 0.5%), the time from start to the first presented picture (goal below
# 150 ms) and the spacing of palette steps (goal 54.9 ms apart, within 2 ms).
# Usage: bench/window_perf.sh [BUILD_DIR] [SECONDS] [SIZES...]   (sizes as WIDTHxHEIGHT)
# Extra machine settings pass through the environment (e.g. HALVO_ADAPTER=ega). With
# WINDOW_PERF_ROOT=1 halvo draws on the root window as a screensaver does (--root; goal: at most
# 1% of a core on a 1280 x 1024 screen), each size then being the screen's, and SIGTERM ends it.
set -euo pipefail

build=${1:-build}
seconds=${2:-10}
shift $(( $# >= 2 ? 2 : $# ))
sizes=("$@")
(( ${#sizes[@]} > 0 )) || sizes=(640x480 1280x960 1920x1080)
halvo="$build/halvo"
# shellcheck source=tests/scripts/support/display.sh
source "$(dirname "$0")/../tests/scripts/support/display.sh"
# The scratch folder kept where WINDOW_PERF_KEEP says, before it is removed.
at_exit 'if [[ -n "${WINDOW_PERF_KEEP:-}" ]]; then cp -r "$work" "$WINDOW_PERF_KEEP"; fi'
need Xvfb xdotool python3
[[ -x "$halvo" ]] || die "no halvo executable in $build"

root=${WINDOW_PERF_ROOT:-}
[[ -n $root ]] || start_display "${WINDOW_PERF_SCREEN:-2560x1600x24}"

for size in "${sizes[@]}"; do
if ! [[ "$size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]]; then
  echo "window_perf: a size is WIDTHxHEIGHT (e.g. 1280x960), not '$size'"
  exit 2
fi
if [[ -n $root ]]; then
  stop_display
  start_display "${size}x24"
fi
rm -f "$work/trace.jsonl"
ROOT="$root" HALVO="$halvo" SECONDS_OF_ANIMATION="$seconds" TRACE="$work/trace.jsonl" SIZE="$size" XVFB_PID="$xvfb_pid" python3 "$(dirname "$0")/window_perf.py"
done
