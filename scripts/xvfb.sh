# shellcheck shell=bash
# A virtual X server for the window's tests and benchmarks; sourced by tests/scripts/window_e2e.sh
# and bench/window_perf.sh, which call stop_xvfb from their own clean-up.

xvfb_pid=""

# start_xvfb FOLDER SCREEN: starts Xvfb with one screen of SCREEN (WIDTHxHEIGHTxDEPTH), its log
# in FOLDER/xvfb.log, waits up to 5 seconds until it takes clients and points DISPLAY at it;
# sets xvfb_pid. Prints the log and returns 1 when it does not start.
start_xvfb() {
  local folder=$1 screen=$2
  # Xvfb picks a free display number itself and writes it to descriptor 3 once it takes
  # clients. -noreset: the server would otherwise reset whenever its last client ends, and the
  # next xdotool could find no display.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$folder/display" \
    2>"$folder/xvfb.log" &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do
    [[ -s "$folder/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break  # it ended without taking clients
    sleep 0.05
  done
  if [[ ! -s "$folder/display" ]]; then
    echo "Xvfb did not start:"
    cat "$folder/xvfb.log"
    return 1
  fi
  DISPLAY=":$(head -n1 "$folder/display")"
  export DISPLAY
  # The window frontend goes to this server, whatever the caller's desktop is.
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Ends the server if it runs; every step may fail (it may be gone already).
stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=""
}
