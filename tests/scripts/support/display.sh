# shellcheck shell=bash
# A virtual X server (and a window manager on it, where a test wants one) for the scripts that
# show something in a window, started and cleaned up here once for all of them. Sourcing it
# sources support/checks.sh and makes the scratch folder `work` if the script has none yet.
#
#   start_display SCREEN  starts Xvfb with one screen of SCREEN (WIDTHxHEIGHTxDEPTH) and points
#                         DISPLAY at it (dies when it does not start); the server ends with the
#                         script. Called again, it starts a new server (stop the last first)
#   stop_display          ends the server now (every step may fail: it may be gone already)
#   kill_display          kills the server with SIGKILL, as a crash would, and waits for it
#   start_window_manager  starts openbox on the display with none of the user's settings
#                         (dies when it does not); it ends with the script
#   stop_window_manager   ends it now
# xvfb_pid is the server's process while it runs.

[[ -n ${_display_sourced:-} ]] && return 0
_display_sourced=1
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
# shellcheck source=../../../scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/xvfb.sh"
scratch_folder
at_exit stop_xvfb
at_exit stop_openbox

start_display() {
  rm -f "$work/display"  # start_xvfb reads the new server's number from it
  start_xvfb "$work" "$1" || die "no X server ($1) to show the window on"
}

stop_display() { stop_xvfb; }

kill_display() {
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

start_window_manager() { start_openbox "$work" || die "openbox did not start"; }

stop_window_manager() { stop_openbox; }
