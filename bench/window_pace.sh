#!/usr/bin/env bash
# The window at the period's pace (the default, each adapter on its own PC) under a virtual X
# server: for each adapter, the real time at which calculating, sorting, painting and the
# animation began (from the trace, whose emulated time a paced run keeps level with the clock,
# and the window's draws), the share of a processor halvo used and the share of the time it was
# runnable (on a processor or queued for one) over the whole run, and for a redrawn animation
# (hercules, egamono) the time of one step. Not part of make test.
# Usage: bench/window_pace.sh [BUILD_DIR] [SECONDS] [ADAPTERS...]   (default: ega vga hercules)
set -euo pipefail

build=${1:-build}
seconds=${2:-16}
shift $(( $# >= 2 ? 2 : $# ))
adapters=("$@")
(( ${#adapters[@]} > 0 )) || adapters=(ega vga hercules)
halvo="$build/halvo"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/scripts/support/display.sh
source "$here/../tests/scripts/support/display.sh"
need Xvfb xdotool python3
[[ -x "$halvo" ]] || die "no halvo executable in $build"
start_display 1280x1024x24
support="$here/../tests/scripts/support"

runnable_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 + $2 } END { print sum + 0 }'; }

for adapter in "${adapters[@]}"; do
  rm -rf "$work/traces" && mkdir -p "$work/traces" "$work/home"
  env -u HALVO_PACE HOME="$work/home" XDG_CONFIG_HOME= HALVO_FRONTEND=window HALVO_PERF=1 \
    HALVO_TRACE="$work/traces/trace.jsonl" "$halvo" --adapter "$adapter" 2>"$work/stderr" &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1)
  from=$EPOCHREALTIME runnable_from=$(runnable_ns "$run")
  sleep "$seconds"
  runnable_to=$(runnable_ns "$run") to=$EPOCHREALTIME
  ticks=$(awk '{ print $14 + $15 }' "/proc/$run/stat")
  xdotool windowclose "$window"
  wait "$run" || true
  [[ -n "${WINDOW_PACE_KEEP:-}" ]] && cp "$work/stderr" "$WINDOW_PACE_KEEP-$adapter.stderr"
  python3 - "$support" "$adapter" "$work/traces/trace.jsonl" "$work/stderr" "$from" "$to" \
    "$runnable_from" "$runnable_to" "$ticks" "$seconds" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import paced_run
adapter, trace, stderr = sys.argv[2:5]
start, end, r0, r1, ticks, seconds = map(float, sys.argv[5:11])
found = paced_run.phases(trace)
picture, animation = paced_run.draw_phases(stderr)
def shown(value): return "-" if value is None else f"{value:.2f}"
calc, sort, paint, anim = (found[k] for k in ("calculating", "sorting", "painting", "animation"))
print(f"{adapter}: calculating {shown(sort - calc if sort and calc is not None else None)} s, "
      f"sorting {shown(paint - sort if paint and sort else None)} s, "
      f"painting {shown(anim - paint if anim and paint else None)} s "
      f"(trace: phases begin at {shown(calc)} / {shown(sort)} / {shown(paint)} / {shown(anim)} s; "
      f"window draws: picture at {shown(picture)} s, new palette at {shown(animation)} s)")
wall = end - start
print(f"  cpu {ticks / os.sysconf('SC_CLK_TCK') / wall * 100:.1f}% of a processor, "
      f"runnable {(r1 - r0) / 1e9 / wall * 100:.1f}% of {wall:.1f} s")
if anim is None:
    period, begun = paced_run.redraw_steps(stderr, seconds / 2)
    if period:
        print(f"  redrawn steps from {shown(begun)} s (painting about {shown(begun - picture if begun and picture else None)} s): "
              f"one every {period:.2f} s ({1 / period:.2f} a second)")
PY
done
