# shellcheck shell=bash
# A virtual X server for the window's tests and benchmarks, and a window manager on it. The
# scripts take them through tests/scripts/support/display.sh, which sources this file and stops
# both at the script's end.

xvfb_pid=""
openbox_pid=""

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

# start_openbox FOLDER: starts the openbox window manager on DISPLAY with its default settings
# (none of the user's), its log in FOLDER/openbox.log, and waits up to 10 seconds until it manages
# windows (it names itself on the root window). Returns 1, with the log, when it does not.
start_openbox() {
  local folder=$1
  mkdir -p "$folder/openbox-config"
  XDG_CONFIG_HOME="$folder/openbox-config" openbox --sm-disable >"$folder/openbox.log" 2>&1 &
  openbox_pid=$!
  local _
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start:"
  cat "$folder/openbox.log"
  return 1
}

# Ends the window manager if it runs; it leaves its mark on the root window behind, which no
# later test looks at.
stop_openbox() {
  if [[ -n "$openbox_pid" ]]; then
    kill "$openbox_pid" 2>/dev/null || true
    wait "$openbox_pid" 2>/dev/null || true
  fi
  openbox_pid=""
}
