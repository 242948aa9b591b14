#!/usr/bin/env bash
# The terminal at the period's pace (the default, cga: a PC/XT), in a detached tmux pane: the pane
# shows the status line as text, "Calculating . . .", then "Sorting . . .", then the picture in
# coloured half blocks; a key then ends the run with 0.
# Usage: terminal_pace.sh BUILD_DIR
set -u

build=${1:?usage: terminal_pace.sh BUILD_DIR}
halvo=$build/halvo
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
[ -x "$halvo" ] || die "$halvo is not built"
# shellcheck source=support/tmux.sh
source "$(dirname "$0")/support/tmux.sh" "halvo-pace-$$"

# halvo in a 160x50 pane at the default pace whatever the caller's HALVO_PACE; the pane's shell
# records its exit status and stays open.
# Its trace goes to $work/run.jsonl; $work/ended holds the time (EPOCHREALTIME) it ended.
start_run() {
  rm -f "$work/status" "$work/seen" "$work/run.jsonl"
  cat >"$work/run.sh" <<SCRIPT
env -u HALVO_PACE COLORTERM=truecolor HALVO_FRONTEND=terminal HALVO_TRACE='$work/run.jsonl' '$halvo' --adapter cga 2>'$work/stderr'
status=\$?
bash -c 'echo \$EPOCHREALTIME' >'$work/ended'
echo \$status >'$work/status.part' && mv '$work/status.part' '$work/status'
exec sleep 600
SCRIPT
  tm new-session -d -x 160 -y 50 -s "$1" "sh '$work/run.sh'"
}
start_run pace

# Captures the pane into $work/pane.N (N counting up) and its text into $work/text.N, and appends
# what its status line says, one line a capture, to $work/seen; fails once halvo has ended.
captures=0
look() {
  captures=$((captures + 1))
  tm capture-pane -e -p -t pace >"$work/pane.$captures"
  # The text alone, without the escapes of its colours.
  tm capture-pane -p -t pace >"$work/text.$captures"
  { grep -oE '(Calculating|Sorting) \. \. \.' "$work/text.$captures" | tr '\n' ' '
    grep -oE 'Tile +[0-9]+ +[0-9]+' "$work/text.$captures" | tr -s ' '
    echo; } >>"$work/seen"
  [ ! -f "$work/status" ]
}
# Whether the latest capture shows half blocks in 24-bit colours other than black.
picture_shown() {
  grep -q "▀" "$work/pane.$captures" &&
    grep -oE '[34]8;2;[0-9]+;[0-9]+;[0-9]+' "$work/pane.$captures" | grep -vqE ';0;0;0$'
}

if wait_for "look && picture_shown" 120; then
  echo "ok: the picture appears in the pane"
else
  fail "no picture appeared in the pane within 120 s (status: $(cat "$work/status" 2>/dev/null || echo running)): $(head -c 400 "$work/stderr")"
fi
# What the pane's status line said, in the order seen, each once.
said=$(grep -oE '^(Calculating|Sorting)' "$work/seen" | uniq | tr '\n' ' ')
# The tile numbers change within a tick or two: a loaded machine's captures may see few of them,
# so they are counted, not required.
counts=$(grep -oE 'Tile [0-9]+ [0-9]+' "$work/seen" | sort -u | wc -l)
if [ "$said" = "Calculating Sorting " ]; then
  echo "ok: the pane shows the status line, 'Calculating . . .' then 'Sorting . . .' ($captures captures, $counts tile counts)"
else
  fail "the pane's status line said '$said' before the picture, wanted 'Calculating' then 'Sorting'"
fi

tm send-keys -t pace x
if wait_for "[ -f '$work/status' ]" 30; then
  [ "$(cat "$work/status")" = 0 ] || fail "a key ended the run with status $(cat "$work/status"), wanted 0"
  echo "ok: a key ends the run with status 0"
else
  fail "halvo did not end within 30 s of a key"
fi

# Ctrl+C while the status line says "Calculating": the run ends there, its trace whole.
start_run interrupted
calculating() {
  tm capture-pane -p -t interrupted | grep -q 'Calculating' || { [ ! -f "$work/status" ] && false; }
}
if wait_for "calculating" 60; then
  from=$EPOCHREALTIME
  tm send-keys -t interrupted C-c
  if wait_for "[ -f '$work/status' ]" 30; then
    took=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$from" "$(cat "$work/ended")")
    [ "$(cat "$work/status")" = 130 ] || fail "Ctrl+C while calculating ended the run with $(cat "$work/status"), wanted 130"
    grep -q '"event":"exit","status":130' "$work/run.jsonl" || fail "the run that Ctrl+C ended has no whole trace"
    [ "$(python3 "$(dirname "$0")/support/paced_run.py" "$work/run.jsonl" | awk '{print $6}')" = - ] ||
      fail "the run that Ctrl+C ended while calculating went on to paint"
    echo "ok: Ctrl+C while calculating ends the run with 130, the trace whole"
    echo "figure: Ctrl+C while calculating ended the run in $took s"
  else
    fail "halvo did not end within 30 s of Ctrl+C"
  fi
else
  fail "the second run showed no 'Calculating' within 60 s: $(head -c 400 "$work/stderr")"
fi

exit $((failures > 0))
