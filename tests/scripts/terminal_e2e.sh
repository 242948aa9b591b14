#!/usr/bin/env bash
# The terminal frontend end to end, in detached tmux panes on a private tmux server: the picture
# appears as 24-bit coloured half blocks, its colours move, a key, a mouse move, Ctrl+C, SIGTERM,
# a crash signal, SIGQUIT and SIGUSR1 end the run with 0, 0, 130, 143, 139, 131 and 138, and each
# time the pane's terminal is left as it was found (same stty settings, normal screen, mouse
# reporting off, cursor shown); a run stopped and brought back with `fg` goes on and ends with 0.
# Usage: terminal_e2e.sh BUILD_DIR
set -u

build=${1:?usage: terminal_e2e.sh BUILD_DIR}
halvo=$build/halvo
if ! command -v tmux >/dev/null; then
  echo "FAIL: tmux is needed for this test (apt-get install tmux)"
  exit 1
fi
if [ ! -x "$halvo" ]; then
  echo "FAIL: $halvo is not built"
  exit 1
fi

work=$(mktemp -d)
socket="halvo-e2e-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local condition=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    if eval "$condition"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Starts halvo in a new 160x50 pane named $1. The pane's shell records `stty -a` before and after,
# halvo's pid and exit status, then stays open so that the pane's modes can be read.
start_run() {
  local name=$1 dir=$work/$1
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<SCRIPT
stty -a > '$dir/before'
sh -c 'echo \$\$ > "$dir/pid"; exec env COLORTERM=truecolor HALVO_FRONTEND=terminal "$halvo"' 2> '$dir/stderr'
echo \$? > '$dir/status.part' && mv '$dir/status.part' '$dir/status'
stty -a > '$dir/after'
exec sleep 600
SCRIPT
  tm new-session -d -x 160 -y 50 -s "$name" "sh '$dir/run.sh'"
}

capture() { tm capture-pane -e -p -t "$1"; }

# True when the pane shows half blocks in 24-bit colours other than black.
shows_picture() {
  local screen
  screen=$(capture "$1")
  [[ $screen == *"▀"* ]] && grep -qE '38;2;[0-9]+;[0-9]+;[0-9]+' <<<"$screen" &&
    grep -oE '[34]8;2;[0-9]+;[0-9]+;[0-9]+' <<<"$screen" | grep -vqE ';0;0;0$'
}

pane_modes() { tm display-message -p -t "$1" '#{alternate_on} #{mouse_any_flag} #{cursor_flag}'; }

# Waits for the picture of run $1; checks that the terminal was taken over meanwhile.
expect_picture() {
  local name=$1 dir=$work/$1
  wait_for "shows_picture $name || [ -f '$dir/status' ]" 60
  if ! shows_picture "$name"; then
    if [ -f "$dir/status" ]; then
      fail "$name: halvo ended with status $(cat "$dir/status") before showing a picture: $(head -c 400 "$dir/stderr")"
    else
      fail "$name: no picture of coloured half blocks appeared within 60 s"
    fi
    capture "$name" | head -5
    return 1
  fi
  local modes
  modes=$(pane_modes "$name")
  [ "$modes" = "1 1 0" ] ||
    fail "$name: during the run expected alternate screen, mouse reporting, hidden cursor (1 1 0), got '$modes'"
  return 0
}

# Waits for run $1 to end and checks its status ($2) and the terminal it left behind.
expect_end() {
  local name=$1 expected=$2 dir=$work/$1
  if ! wait_for "[ -f '$dir/after' ]" 20; then
    fail "$name: halvo did not end"
    return
  fi
  local status
  status=$(cat "$dir/status")
  [ "$status" = "$expected" ] || fail "$name: exit status $status, expected $expected"
  cmp -s "$dir/before" "$dir/after" || {
    fail "$name: terminal settings differ after the run"
    diff "$dir/before" "$dir/after"
  }
  local modes
  modes=$(pane_modes "$name")
  [ "$modes" = "0 0 1" ] ||
    fail "$name: after the run expected normal screen, no mouse reporting, cursor shown (0 0 1), got '$modes'"
  # Nothing of the picture stays on the normal screen.
  ! capture "$name" | grep -q "▀" || fail "$name: half blocks left on the normal screen"
}

# A key ends the animation with status 0; the colours move before that.
start_run key
if expect_picture key; then
  first=$(capture key)
  sleep 0.6
  second=$(capture key)
  [ "$first" != "$second" ] || fail "key: the colours did not change between two captures 0.6 s apart"
  [[ $second == *"▀"* ]] || fail "key: the second capture has no half blocks"
  tm send-keys -t key x
fi
expect_end key 0
if [ "$failures" -ne 0 ]; then
  echo "terminal end-to-end: the first run failed; the others are skipped"
  exit 1
fi

# A mouse move across many cells ends it too (the terminal's SGR reports, typed into the pane).
start_run mouse
if expect_picture mouse; then
  tm send-keys -t mouse -l $'\e[<35;80;25M'
  sleep 0.3
  tm send-keys -t mouse -l $'\e[<35;120;40M'
fi
expect_end mouse 0

# Ctrl+C restores the terminal and ends with 130.
start_run interrupt
expect_picture interrupt && tm send-keys -t interrupt C-c
expect_end interrupt 130

# A termination request does the same with 143.
start_run terminate
expect_picture terminate && kill -TERM "$(cat "$work/terminate/pid")"
expect_end terminate 143

# A crash restores the terminal before the default action of the signal ends the process
# (the shell reports death by SIGSEGV as 128 + 11); SIGQUIT and SIGUSR1 do the same.
start_run crash
expect_picture crash && kill -SEGV "$(cat "$work/crash/pid")"
expect_end crash 139
start_run quit
expect_picture quit && kill -QUIT "$(cat "$work/quit/pid")"
expect_end quit 131
start_run user1
expect_picture user1 && kill -USR1 "$(cat "$work/user1/pid")"
expect_end user1 138

# Stopped and continued in an interactive shell with job control: SIGTSTP from outside, then
# Ctrl+Z, each followed by `fg`. While stopped the shell has the terminal as it was (normal
# screen, no mouse reporting, cursor shown) and runs commands; after `fg` the picture is drawn
# anew in raw mode, the colours move again, and a key (which cooked mode would hold back for a
# line end) ends the run with 0.
suspend=$work/suspend
mkdir -p "$suspend"
tm new-session -d -x 160 -y 50 -s suspend "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
typed() { tm send-keys -t suspend -l "$1"; tm send-keys -t suspend Enter; }
process_state() { awk '{print $3}' "/proc/$(cat "$suspend/pid")/stat" 2>/dev/null; }
typed "cd '$suspend' && stty -a > before"
typed "sh -c 'echo \$\$ > pid; exec env COLORTERM=truecolor HALVO_FRONTEND=terminal \"$(realpath "$halvo")\"' 2> stderr"
# Stops the run by $1, checks the shell has the terminal, then brings the run back with `fg`.
stop_and_continue() {
  local how=$1 modes
  if [ "$how" = signal ]; then kill -TSTP "$(cat "$suspend/pid")"; else tm send-keys -t suspend C-z; fi
  wait_for '[ "$(process_state)" = T ]' 10 || fail "suspend ($how): halvo did not stop"
  wait_for '[ "$(pane_modes suspend)" = "0 0 1" ]' 10 ||
    fail "suspend ($how): while stopped expected normal screen, no mouse reporting, cursor shown (0 0 1), got '$(pane_modes suspend)'"
  typed "stty -a > stopped-$how; echo usable-\$((6 * 7))"
  wait_for 'capture suspend | grep -q "^usable-42"' 10 || fail "suspend ($how): the shell did not run a command while halvo was stopped"
  cmp -s "$suspend/before" "$suspend/stopped-$how" || fail "suspend ($how): terminal settings while stopped differ from before the run"
  ! capture suspend | grep -q "▀" || fail "suspend ($how): half blocks left on the shell's screen"
  typed fg
  wait_for 'shows_picture suspend' 20 || fail "suspend ($how): no picture after fg"
  modes=$(pane_modes suspend)
  [ "$modes" = "1 1 0" ] || fail "suspend ($how): after fg expected alternate screen, mouse reporting, hidden cursor (1 1 0), got '$modes'"
  local first second
  first=$(capture suspend)
  sleep 0.6
  second=$(capture suspend)
  [ "$first" != "$second" ] || fail "suspend ($how): the colours did not move after fg"
}
if expect_picture suspend; then
  stop_and_continue signal
  stop_and_continue ctrl-z
  tm send-keys -t suspend x
  wait_for '[ ! -e "/proc/$(cat "$suspend/pid")" ]' 20 || fail "suspend: a key did not end the run after fg"
  typed "echo \$? > status.part && mv status.part status; stty -a > after"
  if wait_for "[ -f '$suspend/status' ] && [ -s '$suspend/after' ]" 10; then
    [ "$(cat "$suspend/status")" = 0 ] || fail "suspend: exit status $(cat "$suspend/status"), expected 0: $(head -c 400 "$suspend/stderr")"
    cmp -s "$suspend/before" "$suspend/after" || fail "suspend: terminal settings differ after the run"
    [ "$(pane_modes suspend)" = "0 0 1" ] || fail "suspend: after the run expected 0 0 1, got '$(pane_modes suspend)'"
  else
    fail "suspend: the shell did not record the exit status"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "terminal end-to-end: $failures failure(s)"
  exit 1
fi
echo "terminal end-to-end: all checks passed"
