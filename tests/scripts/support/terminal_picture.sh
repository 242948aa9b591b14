# shellcheck shell=bash
# What the tests of halvo in a real terminal share (tests/scripts/terminal_graphics.sh with
# xterm's sixel, tests/scripts/terminal_kitty.sh with kitty's graphics): the virtual X server,
# the script the terminal runs, and the checks of its picture. Sourced by those scripts (it
# sources support/checks.sh and support/display.sh), which start their terminal with
# scripts/terminals.sh between terminal_setup and terminal_checks, and end with finish.
#
#   terminal_setup BUILD_DIR TOOL...   dies unless each TOOL is installed; sets build and halvo,
#                                      starts an X server of terminal_screen (800x600 unless set
#                                      before) with the pointer in its far corner, outside the
#                                      terminal (a move over it would end the run); the terminal
#                                      and the server end with the script
#   terminal_script HALVO_ARGUMENT...  writes $work/run.sh, what the terminal runs
#   terminal_checks NAME LOG...        the checks of the picture and of the run's end
#   shot FILE, shots SUBCOMMAND ...    a screenshot of the terminal's window, and its checks
#                                      (support/terminal_shots.py)

here=$(dirname "${BASH_SOURCE[0]}")/..
# shellcheck source=display.sh
source "$here/support/display.sh"
# shellcheck source=../../../scripts/terminals.sh
source "$here/../../scripts/terminals.sh"
at_exit stop_terminal
shots() { python3 "$here/support/terminal_shots.py" "$@"; }

# The X server's screen, WIDTHxHEIGHT (terminal_setup's; 800x600 unless the script sets it).
terminal_screen=${terminal_screen:-800x600}
terminal_setup() {
  build=$1
  shift
  halvo=$(realpath "$build/halvo")
  need Xvfb xdotool xwd python3 "$@"
  start_display "${terminal_screen}x24"
  xdotool mousemove $((${terminal_screen%x*} - 10)) $((${terminal_screen#*x} - 10))
}

# terminal_script HALVO_ARGUMENT...: writes $work/run.sh, the terminal's script: halvo on the
# terminal with the arguments, its status, standard error, trace and the terminal's settings
# before and after noted in $work, and what the shell would read next in $work/stray; then it
# waits, so that the screen after the run can be seen.
terminal_script() {
  {
    echo "stty -a > '$work/before'"
    # At the instant pace, as the window's picture tests run: the checks look at the finished
    # ring, and a painting still under way when the machine is loaded would only delay them.
    printf "'%s' --frontend terminal --pace instant" "$halvo"
    printf " %q" "$@"
    printf " --trace '%s' 2> '%s'\n" "$work/run.jsonl" "$work/stderr"
    echo "echo \$? > '$work/status.part' && mv '$work/status.part' '$work/status'"
    echo "stty -a > '$work/after'"
    # What the shell would read next: a reply left behind lands there as typed input.
    echo "settings=\$(stty -g); stty raw -echo"
    echo "IFS= read -r -s -t 1 -d '' stray; stty \"\$settings\""
    echo "printf '%s' \"\$stray\" > '$work/stray.part' && mv '$work/stray.part' '$work/stray'"
    echo "exec sleep 600"
  } >"$work/run.sh"
}

# A screenshot of the terminal's window alone (xwd of the root mixes up the pixels of a window
# whose visual is not the root's, as kitty's OpenGL one is not).
shot() { xwd -id "$terminal_window" -silent >"$1" 2>/dev/null; }

# terminal_checks NAME LOG...: the picture NAME's window shows from halvo (the LOGs shown when
# there is none): the ring in many colours; a moment later the same ring in moved colours; every
# pure pixel in its attribute's colour, against halvo-capture's picture of the same ring at its
# own size (--scaling integer); then a key ends the run with status 0, nothing on standard
# error, the trace written, the terminal's settings as they were and nothing left for the shell
# to read.
terminal_checks() {
  local name=$1
  shift
  shows_ring() {
    shot "$work/a.xwd" || return 1
    read -r lit colours < <(shots lit "$work/a.xwd")
    [[ ${lit:-0} -ge 40000 && ${colours:-0} -ge 6 ]]
  }
  if ! wait_for shows_ring 60; then
    fail "no picture of the ring in $name (lit pixels, colours: $(shots lit "$work/a.xwd"))"
    cat "$@" 2>/dev/null
  fi
  # A busy terminal may show a step half drawn: then the next pair of screenshots is compared.
  moved() {
    shot "$work/b.xwd" || return 1
    read -r _ _ same recoloured < <(shots moved "$work/a.xwd" "$work/b.xwd")
    [[ ${same:-0} -ge 990 && ${recoloured:-0} -ge 10000 ]] && return 0
    cp "$work/b.xwd" "$work/a.xwd"
    return 1
  }
  wait_for moved 60 ||
    fail "the palette did not move the picture's colours: $(shots moved "$work/a.xwd" "$work/b.xwd")"

  "$build/halvo-capture" --adapter vga --start-time 0 --seconds 1 --png "$work/capture.png" ||
    fail "halvo-capture did not make the picture to compare with"
  # A screenshot that catches a step half drawn shows a few attributes in two colours: then the
  # next one is compared, for up to 20 seconds.
  local found
  matches() {
    shot "$work/c.xwd" || return 1
    found=$(shots match "$work/c.xwd" "$work/capture.png")
  }
  wait_for matches 20 || fail "the $name picture does not match halvo-capture's: $found"
  echo "$name against halvo-capture: $found"

  xdotool mousemove 300 260 2>/dev/null  # focus follows the pointer without a window manager...
  sleep 0.2
  xdotool key space 2>/dev/null  # ...but the move alone may already end the run: both end it with 0
  wait_for "[ -f '$work/status' ]" 30 || fail "a key did not end the run"
  [[ -f "$work/status" && $(cat "$work/status") == 0 ]] || fail "status $(cat "$work/status" 2>/dev/null), not 0"
  [[ -s "$work/stderr" ]] && fail "standard error: $(cat "$work/stderr")"
  [[ -s "$work/run.jsonl" ]] || fail "no trace written"
  wait_for "[ -f '$work/after' ]" 10
  cmp -s "$work/before" "$work/after" || fail "the terminal's settings were not put back: $(diff "$work/before" "$work/after")"
  wait_for "[ -f '$work/stray' ]" 10
  [[ -s "$work/stray" ]] && fail "the shell's next line would read: $(od -c "$work/stray" | head -3)"
}
