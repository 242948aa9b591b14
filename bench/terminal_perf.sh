#!/usr/bin/env bash
# The terminal frontend's cost in a real sixel terminal, a step of the animation at two sizes: `xterm -ti vt340`
# under Xvfb at 110 x 40 cells of the "fixed" font (660 x 520 pixels: the vga picture at its own
# size) and at 184 x 60 (1104 x 780 pixels: the picture scaled up, within xterm's largest sixel
# image of 1000 x 1000), each running `halvo --frontend terminal`. After a second's start, over
# SECONDS seconds: the sixel images halvo sent (xterm's own log of what it read), their bytes,
# and the processor time of halvo and of xterm, per image and as a share of one core.
# Usage: bench/terminal_perf.sh BUILD_DIR [SECONDS]   (a Release build gives the figures)
set -euo pipefail
build=$(realpath "${1:?usage: terminal_perf.sh BUILD_DIR [SECONDS]}")
seconds=${2:-10}
# shellcheck source=tests/scripts/support/display.sh
source "$(dirname "$0")/../tests/scripts/support/display.sh"
# shellcheck source=scripts/terminals.sh
source "$(dirname "$0")/../scripts/terminals.sh"
at_exit stop_terminal
need Xvfb xterm xdotool python3
start_display 1280x900x24
xdotool mousemove 1270 890  # outside the xterm: a move over it would end the run

# Processor ticks (user and system) of a process so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The sixel images and bytes in xterm's log from byte $2 on.
images() { python3 -c 'import sys; d = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]; print(d.count(b"\x1bP"), len(d))' "$1" "$2"; }
log_size() { stat -c %s "$1"; }

# measure NAME CELLS SCALING: one run at CELLS (COLUMNSxROWS), its figures printed.
measure() {
  local name=$1 cells=$2 scaling=$3 log=$work/$1.log
  cat >"$work/run.sh" <<SCRIPT
exec '$build/halvo' --frontend terminal --scaling $scaling 2>'$work/stderr'
SCRIPT
  _terminal_inside "$work" "$work/run.sh"
  xterm -ti vt340 -geometry "$cells+0+0" -fn fixed -bg black -fg white -l -lf "$log" \
    -e bash "$work/inside.sh" >"$work/xterm.log" 2>&1 &
  terminal_pid=$!
  _terminal_started "$work" xterm
  sleep 1
  local pid=$inside_pid hz
  hz=$(getconf CLK_TCK)
  local halvo_before xterm_before offset
  halvo_before=$(ticks "$pid") xterm_before=$(ticks "$terminal_pid") offset=$(log_size "$log")
  sleep "$seconds"
  local halvo_after xterm_after count bytes
  halvo_after=$(ticks "$pid") xterm_after=$(ticks "$terminal_pid")
  read -r count bytes < <(images "$log" "$offset")
  kill "$pid" 2>/dev/null || true
  stop_terminal
  awk -v name="$name" -v n="$count" -v b="$bytes" -v h=$((halvo_after - halvo_before)) \
    -v x=$((xterm_after - xterm_before)) -v hz="$hz" -v s="$seconds" 'BEGIN {
      steps = n > 0 ? n : 1
      printf "%s: %d images in %d s (%.1f a second), %.0f bytes an image; halvo %.2f ms an image (%.2f %% of a core), xterm %.2f ms an image (%.2f %%)\n",
        name, n, s, n / s, b / steps, 1000 * h / hz / steps, 100 * h / (hz * s),
        1000 * x / hz / steps, 100 * x / (hz * s)
    }'
}

measure "xterm 660 px" 110x40 integer
measure "xterm 1104 px" 184x60 sharp
