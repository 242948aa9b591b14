#!/usr/bin/env bash
# The terminal frontend's cost in a real sixel terminal: `xterm -ti vt340` under Xvfb runs
# `halvo --frontend terminal --scaling integer` (the vga picture at its own size, 640 x 480) and,
# after a second's start, the processor time halvo and xterm take over SECONDS seconds of the
# animation is read from /proc, as a share of one core.
# Usage: bench/terminal_perf.sh BUILD_DIR [SECONDS]   (a Release build gives the figures)
set -euo pipefail
build=$(realpath "${1:?usage: terminal_perf.sh BUILD_DIR [SECONDS]}")
seconds=${2:-10}
# shellcheck source=tests/scripts/support/display.sh
source "$(dirname "$0")/../tests/scripts/support/display.sh"
# shellcheck source=scripts/terminals.sh
source "$(dirname "$0")/../scripts/terminals.sh"
at_exit stop_terminal
need Xvfb xterm xdotool
start_display 800x600x24
xdotool mousemove 790 590  # outside the xterm: a move over it would end the run
cat >"$work/run.sh" <<SCRIPT
exec '$build/halvo' --frontend terminal --scaling integer 2>'$work/stderr'
SCRIPT
start_xterm "$work" "$work/run.sh" || die "xterm did not run halvo"  # inside_pid: halvo's process
sleep 1
pid=$inside_pid
# Processor ticks (user and system) of a process so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
halvo_before=$(ticks "$pid") xterm_before=$(ticks "$terminal_pid")
sleep "$seconds"
halvo_after=$(ticks "$pid") xterm_after=$(ticks "$terminal_pid")
hz=$(getconf CLK_TCK)
share() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / (hz * s) }'; }
echo "halvo: $(share $((halvo_after - halvo_before))) % of a core; xterm: $(share $((xterm_after - xterm_before))) % ($seconds s of the vga animation in sixel)"
kill "$pid" 2>/dev/null || true
