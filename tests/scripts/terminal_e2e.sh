#!/usr/bin/env bash
# The terminal frontend end to end, in detached tmux panes on a private tmux server: the picture
# appears as 24-bit coloured half blocks, its colours move, a key, a mouse move and Ctrl+C end the
# run with 0, 0 and 130, every kind of signal that ends a process (a request to stop: SIGTERM,
# SIGHUP; a crash; SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE) with 128 + its number, and each
# time the pane's terminal is left as it was found (same stty settings, normal screen, mouse
# reporting off, cursor shown, the pane's title unchanged) with no temporary of the trace left
# behind; a pane closed from tmux
# under an interactive bash keeps the trace. A run
# stopped by SIGTSTP or Ctrl+Z gives the terminal back while stopped; brought back with `fg` it
# draws the picture anew, goes on and ends on a key with 0. With HALVO_TERMINAL_CELLS=sextants the
# pane shows the picture in sextant characters, and a key ends that run with 0 too.
# Usage: terminal_e2e.sh BUILD_DIR
set -u

build=${1:?usage: terminal_e2e.sh BUILD_DIR}
halvo=$build/halvo
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
[ -x "$halvo" ] || die "$halvo is not built"
# shellcheck source=support/tmux.sh
source "$(dirname "$0")/support/tmux.sh" "halvo-e2e-$$"

# Starts halvo in a new 160x50 pane named $1, its trace going to a folder of its own, with the
# variables $2 (e.g. HALVO_TERMINAL_CELLS=sextants) if given. The pane's shell records `stty -a`
# before and after, halvo's pid and exit status, then stays open so that the pane's modes can be
# read.
start_run() {
  local name=$1 variables=${2:-} dir=$work/$1
  mkdir -p "$dir/trace"
  cat >"$dir/run.sh" <<SCRIPT
printf '\033]2;before halvo\033\\\\'
stty -a > '$dir/before'
sh -c 'echo \$\$ > "$dir/pid"; exec env COLORTERM=truecolor HALVO_FRONTEND=terminal $variables HALVO_TRACE="$dir/trace/run.jsonl" "$halvo"' 2> '$dir/stderr'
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

# The distinct sextant characters (U+1FB00-U+1FB3B) pane $1 shows, one a line.
sextants_shown() { capture "$1" | LC_ALL=C grep -oE $'\xf0\x9f\xac[\x80-\xbb]' | sort -u; }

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
  # The pane's title as the shell set it: no query (tmux takes an APC string, the kitty query,
  # for a title) or reply left anything in it.
  local title
  title=$(tm display-message -p -t "$name" '#{pane_title}')
  [ "$title" = "before halvo" ] || fail "$name: the pane's title is now '$title', not 'before halvo'"
  # Nothing of the picture stays on the normal screen.
  ! capture "$name" | grep -q "▀" || fail "$name: half blocks left on the normal screen"
}

# The trace folder of run $1 holds the whole trace ($2 = whole) or nothing at all ($2 = none):
# a run that a signal ends leaves no temporary behind.
expect_trace() {
  local name=$1 expected=$2 files
  files=$(ls -A "$work/$name/trace")
  if [ "$expected" = whole ]; then
    [ "$files" = run.jsonl ] || fail "$name: expected the trace alone in its folder, found '$files'"
  else
    [ -z "$files" ] || fail "$name: the run left '$files' in the trace's folder"
  fi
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
expect_trace key whole
[ "$failures" -eq 0 ] || die "terminal end-to-end: the first run failed; the others are skipped"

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

# The finer cells: the picture in many different sextant characters, ended by a key.
start_run sextants HALVO_TERMINAL_CELLS=sextants
if wait_for "[ \$(sextants_shown sextants | wc -l) -ge 8 ] || [ -f '$work/sextants/status' ]" 60 &&
  [ "$(sextants_shown sextants | wc -l)" -ge 8 ]; then
  [[ $(pane_modes sextants) == "1 1 0" ]] || fail "sextants: the terminal was not taken over"
  capture sextants | grep -oE '[34]8;2;[0-9]+;[0-9]+;[0-9]+' | grep -vqE ';0;0;0$' ||
    fail "sextants: the pane shows no 24-bit colour but black"
  tm send-keys -t sextants x
else
  fail "sextants: fewer than 8 different sextant characters appeared within 60 s ($(sextants_shown sextants | wc -l)): $(head -c 400 "$work/sextants/stderr")"
  capture sextants | head -5
fi
expect_end sextants 0

# Every kind of ending signal, and what the trace's folder holds after it. A request to stop
# (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2) ends the run at its next polling point with 128 +
# the signal's number, the trace whole. Every other one restores the terminal and removes the
# trace's temporary before the signal's default action ends the process (the shell reports death
# by signal n as 128 + n): a crash (SIGSEGV), a timer (SIGALRM), a broken pipe (SIGPIPE).
for case in TERM:whole HUP:whole QUIT:whole USR1:whole USR2:whole SEGV:none ALRM:none PIPE:none; do
  signal=${case%%:*}
  name=sig${signal,,}
  start_run "$name"
  expect_picture "$name" && kill -"$signal" "$(cat "$work/$name/pid")"
  expect_end "$name" $((128 + $(kill -l "$signal")))
  expect_trace "$name" "${case#*:}"
done

process_state() { awk '{print $3}' "/proc/$(cat "$1/pid")/stat" 2>/dev/null; }

# The half blocks run $1's pane shows: one a cell of the picture.
blocks() { capture "$1" | grep -o "▀" | wc -l; }

# Run $1 has been continued: the picture is drawn anew, all $2 cells of it (the terminal was
# cleared when it was taken again), on the alternate screen with mouse reporting and the cursor
# hidden, and its colours move again.
expect_redrawn() {
  local name=$1 cells=$2 modes first second
  wait_for "shows_picture $name" 20 || fail "$name: no picture after fg"
  wait_for "[ \"\$(blocks $name)\" = $cells ]" 5 ||
    fail "$name: after fg $(blocks "$name") cells of the picture are shown, before the stop $cells"
  modes=$(pane_modes "$name")
  [ "$modes" = "1 1 0" ] ||
    fail "$name: after fg expected alternate screen, mouse reporting, hidden cursor (1 1 0), got '$modes'"
  first=$(capture "$name")
  sleep 0.6
  second=$(capture "$name")
  [ "$first" != "$second" ] || fail "$name: the colours did not move after fg"
}

# Run $1 is stopped and its shell has the terminal: normal screen, no mouse reporting, cursor
# shown, none of the picture left.
expect_given_back() {
  local name=$1 dir=$work/$1
  wait_for "[ \"\$(process_state '$dir')\" = T ]" 10 || fail "$name: halvo did not stop"
  wait_for "[ \"\$(pane_modes $name)\" = '0 0 1' ]" 10 ||
    fail "$name: while stopped expected normal screen, no mouse reporting, cursor shown (0 0 1), got '$(pane_modes "$name")'"
  ! capture "$name" | grep -q "▀" || fail "$name: half blocks left on the shell's screen"
}

# SIGTSTP under a script shell with job control (sh -m, which puts back no terminal settings of
# its own): while halvo is stopped the terminal has its settings from before the run (cooked
# mode) and the script goes on; its `fg` brings halvo back, which takes the terminal again and
# draws the picture anew, and a key (which cooked mode would hold back for a line end) ends the
# run with 0.
stopped=$work/stopped
mkdir -p "$stopped"
cat >"$stopped/run.sh" <<SCRIPT
set -m
printf '\033]2;before halvo\033\\\\'
cd '$stopped'
stty -a > before
sh -c 'echo \$\$ > pid; exec env COLORTERM=truecolor HALVO_FRONTEND=terminal "$(realpath "$halvo")"' 2> stderr
stty -a > stopped
echo "\$((6 * 7))" > usable
while [ ! -f resume ]; do sleep 0.1; done
fg >/dev/null
echo \$? > status.part && mv status.part status
stty -a > after
exec sleep 600
SCRIPT
tm new-session -d -x 160 -y 50 -s stopped "sh '$stopped/run.sh'"
if expect_picture stopped; then
  cells=$(blocks stopped)
  kill -TSTP "$(cat "$stopped/pid")"
  expect_given_back stopped
  if wait_for "[ -s '$stopped/usable' ]" 10; then
    cmp -s "$stopped/before" "$stopped/stopped" || {
      fail "stopped: while stopped the terminal settings differ from before the run"
      diff "$stopped/before" "$stopped/stopped"
    }
    [ "$(cat "$stopped/usable")" = 42 ] || fail "stopped: the script did not run on while halvo was stopped"
  else
    fail "stopped: the script did not go on while halvo was stopped"
  fi
  touch "$stopped/resume"
  expect_redrawn stopped "$cells"
  tm send-keys -t stopped x
  expect_end stopped 0
fi

# Ctrl+Z in an interactive shell, as a person does it: the shell takes the terminal and runs
# commands; `fg` brings the picture back, and a key ends the run with 0.
suspend=$work/suspend
mkdir -p "$suspend"
tm new-session -d -x 160 -y 50 -s suspend "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
typed() { tm send-keys -t suspend -l "$1"; tm send-keys -t suspend Enter; }
typed "printf '\\033]2;before halvo\\033\\\\'; cd '$suspend' && stty -a > before"
typed "sh -c 'echo \$\$ > pid; exec env COLORTERM=truecolor HALVO_FRONTEND=terminal \"$(realpath "$halvo")\"' 2> stderr"
if expect_picture suspend; then
  cells=$(blocks suspend)
  tm send-keys -t suspend C-z
  expect_given_back suspend
  typed "echo usable-\$((6 * 7))"
  wait_for 'capture suspend | grep -q "^usable-42"' 10 ||
    fail "suspend: the shell did not run a command while halvo was stopped"
  typed fg
  expect_redrawn suspend "$cells"
  tm send-keys -t suspend x
  wait_for '[ ! -e "/proc/$(cat "$suspend/pid")" ]' 20 || fail "suspend: a key did not end the run after fg"
  typed "echo \$? > status.part && mv status.part status; stty -a > after.part && mv after.part after"
  expect_end suspend 0
fi

# Refused before the run, the terminal untouched: TERM=dumb (or unset), and a trace that is the
# terminal itself (it would be written into the picture).
refusal_case() {
  local name=$1 want=$2 words=$3 dir=$work/$1
  shift 3
  mkdir -p "$dir"
  tm new-session -d -x 100 -y 30 -s "$name" \
    "$* 2> '$dir/stderr'; echo \$? > '$dir/status.part' && mv '$dir/status.part' '$dir/status'; exec sleep 600"
  wait_for "[ -f '$dir/status' ]" 30 || { fail "$name: the run did not end"; return; }
  [[ $(cat "$dir/status") == "$want" ]] || fail "$name: status $(cat "$dir/status"), not $want"
  grep -qF -- "$words" "$dir/stderr" || fail "$name: the message does not say $words: $(cat "$dir/stderr")"
  [[ $(pane_modes "$name") == "0 0 1" ]] || fail "$name: the terminal was taken over"
}
refusal_case dumb 1 "--frontend window" env TERM=dumb "'$(realpath "$halvo")'" --frontend terminal
refusal_case noterm 1 "TERM is not set" env -u TERM "'$(realpath "$halvo")'" --frontend terminal
refusal_case tracetty 2 "is the terminal the picture is drawn on" \
  "'$(realpath "$halvo")'" --frontend terminal --trace /dev/stdout

# The pane closed from tmux under an interactive bash, as a person closes a terminal: the kernel
# hangs up halvo and bash forwards its own SIGHUP too; the one request to stop ends the run with
# the trace whole, and nothing else is left beside it.
closed=$work/closed
mkdir -p "$closed/trace"
tm new-session -d -x 160 -y 50 -s closed "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
tm send-keys -t closed -l "sh -c 'echo \$\$ > \"$closed/pid\"; exec env COLORTERM=truecolor \"$(realpath "$halvo")\" --frontend terminal --trace \"$closed/trace/run.jsonl\"' 2> \"$closed/stderr\""
tm send-keys -t closed Enter
if expect_picture closed; then
  tm kill-pane -t closed
  wait_for '[ ! -e "/proc/$(cat "$closed/pid")" ]' 20 || fail "closed: halvo still runs after its pane was closed"
  expect_trace closed whole
  [ -s "$closed/trace/run.jsonl" ] && tail -n1 "$closed/trace/run.jsonl" | grep -q '"event":"exit"' ||
    fail "closed: the trace is empty or cut short: $(tail -c 200 "$closed/trace/run.jsonl" 2>/dev/null)"
fi

finish "terminal end-to-end: all checks passed"
