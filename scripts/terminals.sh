# shellcheck shell=bash
# Real terminals on the virtual X server (scripts/xvfb.sh) running a script of the caller's:
# `xterm -ti vt340` and mlterm for sixel, kitty for the kitty graphics protocol. Sourced by
# tests/scripts/support/terminal_picture.sh and bench/terminal_perf.sh, which have
# stop_terminal run at the script's end (at_exit, tests/scripts/support/checks.sh).
#
# Inside the terminal the script runs as `bash SCRIPT`, once the terminal answers queries and
# after a line that writes its process id and the terminal's window (WINDOWID, which both
# terminals set) to FOLDER/inside: a script that ends with `exec` of a program leaves that
# program's process id there.

terminal_pid=""     # the terminal's process
terminal_window=""  # its X window, for screenshots (xwd -id) of it alone
inside_pid=""       # the script's process inside it

# The script the terminal runs: notes where it runs, then becomes the caller's script. With
# terminal_cold=1 it does so at once, while the terminal may still be starting up (its answers
# to a program's questions late); else only once the terminal has answered the device
# attributes query, its settings put back as they were.
terminal_cold=0
_terminal_inside() {
  local folder=$1 script=$2
  rm -f "$folder/inside"  # a terminal started before in the folder left its own
  {
    if [[ $terminal_cold != 1 ]]; then
      cat <<'WARM'
settings=$(stty -g)
stty raw -echo
printf '\033[c'
IFS= read -r -s -d c -t 60 _
stty "$settings"
WARM
    fi
    cat <<SCRIPT
echo "\$\$ \${WINDOWID:-}" > '$folder/inside.part' && mv '$folder/inside.part' '$folder/inside'
exec bash '$script'
SCRIPT
  } >"$folder/inside.sh"
}

# Waits up to 60 seconds (a terminal drawing with a software renderer on a busy machine starts
# slowly) until the script inside has started; returns 1, with the terminal's log, when it
# does not.
_terminal_started() {
  local folder=$1 name=$2 _
  for _ in $(seq 600); do
    if [[ -s "$folder/inside" ]]; then
      read -r inside_pid terminal_window <"$folder/inside"
      [[ -n "$terminal_window" ]] && return 0
      echo "$name started the script, but without WINDOWID: no window to take screenshots of"
      return 1
    fi
    kill -0 "$terminal_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$name did not start the script inside it:"
  cat "$folder/$name.log" 2>/dev/null
  return 1
}

# start_xterm FOLDER SCRIPT [CELLS]: `xterm -ti vt340` (a sixel terminal) at the screen's top
# left, CELLS (default 110x40) cells of the 6 x 13 "fixed" font (110 x 40: 660 x 520 pixels, so
# that a 640 x 480 picture stands in them at its own size with the last row kept free), white on
# black, with xterm's own limits (its largest sixel image 1000 x 1000 pixels), running SCRIPT;
# its messages in FOLDER/xterm.log. Sets terminal_pid, terminal_window and inside_pid once the
# script runs; returns 1 when it does not.
start_xterm() {
  local folder=$1 script=$2 cells=${3:-110x40}
  _terminal_inside "$folder" "$script"
  xterm -ti vt340 -geometry "$cells+0+0" -fn fixed -bg black -fg white \
    -e bash "$folder/inside.sh" >"$folder/xterm.log" 2>&1 &
  terminal_pid=$!
  _terminal_started "$folder" xterm
}

# start_kitty FOLDER SCRIPT [KITTY_ARGUMENT...]: kitty (the kitty graphics protocol) at the
# screen's top left, a window of 720 x 560 pixels (a 640 x 480 picture stands in it at its own
# size with the last row kept free, for cells up to 27 pixels high), black, running SCRIPT. None
# of the user's settings count: no configuration file (--config NONE), only the options below;
# no shell integration or remote control; its cache in FOLDER/kitty-cache. Its standard output
# (where --dump-commands writes) in FOLDER/kitty.out, its messages in FOLDER/kitty.log. It
# draws with OpenGL 3.3: without a graphics card, Mesa's software renderer (llvmpipe) does.
# Sets terminal_pid, terminal_window and inside_pid once the script runs; returns 1 when it does
# not.
start_kitty() {
  local folder=$1 script=$2
  shift 2
  _terminal_inside "$folder" "$script"
  mkdir -p "$folder/kitty-cache"
  XDG_CACHE_HOME="$folder/kitty-cache" LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE \
    -o shell_integration=disabled -o allow_remote_control=no -o remember_window_size=no \
    -o initial_window_width=720 -o initial_window_height=560 -o placement_strategy=top-left \
    -o window_padding_width=0 -o font_size=10 -o background=#000000 -o foreground=#ffffff \
    -o enable_audio_bell=no -o confirm_os_window_close=0 \
    "$@" bash "$folder/inside.sh" >"$folder/kitty.out" 2>"$folder/kitty.log" &
  terminal_pid=$!
  _terminal_started "$folder" kitty
}

# start_mlterm FOLDER SCRIPT: mlterm (a sixel terminal that answers the reset of its colour
# registers) at the screen's top left, 80 x 24 cells of 10 x 22 pixels (800 x 528), white on
# black, running SCRIPT; its messages in FOLDER/mlterm.log. Sets terminal_pid, terminal_window
# and inside_pid once the script runs; returns 1 when it does not.
start_mlterm() {
  local folder=$1 script=$2
  _terminal_inside "$folder" "$script"
  mlterm -g 80x24+0+0 -b black -f white -e bash "$folder/inside.sh" >"$folder/mlterm.log" 2>&1 &
  terminal_pid=$!
  _terminal_started "$folder" mlterm
}

# Ends the terminal if it runs; every step may fail (it may be gone already).
stop_terminal() {
  if [[ -n "$terminal_pid" ]]; then
    kill "$terminal_pid" 2>/dev/null || true
    wait "$terminal_pid" 2>/dev/null || true
  fi
  terminal_pid=""
}
