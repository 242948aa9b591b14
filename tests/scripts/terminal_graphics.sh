#!/usr/bin/env bash
# The terminal frontend in real pixels, in a real xterm: `xterm -ti vt340` under Xvfb runs
# `halvo --frontend terminal`, which finds sixel by asking the terminal; screenshots of the xterm
# window show the ring in many colours, the same shape in other colours a moment later (the
# palette moves), every pure pixel of it in its attribute's colour (the attributes from
# halvo-capture's PNG of the same picture), and a key ends the run with status 0, nothing on
# standard error, the trace written and the terminal's settings as they were.
# Usage: terminal_graphics.sh BUILD_DIR
set -u

build=${1:?usage: terminal_graphics.sh BUILD_DIR}
halvo=$(realpath "$build/halvo")
for tool in Xvfb xterm xdotool xwd python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is needed for this test (scripts/deps.sh test installs it)"
    exit 1
  fi
done

here=$(dirname "$0")
work=$(mktemp -d)
source "$here/../../scripts/xvfb.sh"
source "$here/../../scripts/terminals.sh"
cleanup() {
  stop_terminal
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" 800x600x24 || exit 1

# shellcheck source=support/checks.sh
source "$here/support/checks.sh"
shots() { python3 "$here/support/terminal_shots.py" "$@"; }

# The pointer rests outside the window: moving into it would end the run.
xdotool mousemove 790 590
cat >"$work/run.sh" <<SCRIPT
stty -a > '$work/before'
'$halvo' --frontend terminal --scaling integer --trace '$work/run.jsonl' 2> '$work/stderr'
echo \$? > '$work/status.part' && mv '$work/status.part' '$work/status'
stty -a > '$work/after'
exec sleep 600
SCRIPT
start_xterm "$work" "$work/run.sh" || exit 1

shot() { xwd -id "$terminal_window" -silent >"$1" 2>/dev/null; }
shows_ring() {
  shot "$work/a.xwd" || return 1
  read -r lit colours < <(shots lit "$work/a.xwd")
  [[ ${lit:-0} -ge 40000 && ${colours:-0} -ge 6 ]]
}
if ! wait_for shows_ring 60; then
  fail "no sixel picture of the ring in xterm (lit pixels, colours: $(shots lit "$work/a.xwd"))"
  cat "$work/stderr" 2>/dev/null
fi
# A moment later: the same ring (the lit pixels in the same places), its colours moved.
# A busy xterm may still be drawing a step when a screenshot is taken: then the next pair of
# screenshots is compared.
moved() {
  shot "$work/b.xwd" || return 1
  read -r _ _ same recoloured < <(shots moved "$work/a.xwd" "$work/b.xwd")
  [[ ${same:-0} -ge 990 && ${recoloured:-0} -ge 10000 ]] && return 0
  cp "$work/b.xwd" "$work/a.xwd"
  return 1
}
wait_for moved 60 ||
  fail "the palette did not move the picture's colours: $(shots moved "$work/a.xwd" "$work/b.xwd")"

# The shown pixels against halvo-capture's picture of the same ring.
"$build/halvo-capture" --adapter vga --start-time 0 --seconds 1 --png "$work/capture.png" ||
  fail "halvo-capture did not make the picture to compare with"
shot "$work/c.xwd"
found=$(shots match "$work/c.xwd" "$work/capture.png") ||
  fail "the xterm picture does not match halvo-capture's: $found"
echo "xterm against halvo-capture: $found"

xdotool mousemove 300 260 2>/dev/null  # focus follows the pointer without a window manager...
sleep 0.2
xdotool key space 2>/dev/null  # ...but the move alone may already end the run: both end it with 0
wait_for "[ -f '$work/status' ]" 30 || fail "a key did not end the run"
[[ -f "$work/status" && $(cat "$work/status") == 0 ]] || fail "status $(cat "$work/status" 2>/dev/null), not 0"
[[ -s "$work/stderr" ]] && fail "standard error: $(cat "$work/stderr")"
[[ -s "$work/run.jsonl" ]] || fail "no trace written"
wait_for "[ -f '$work/after' ]" 10
cmp -s "$work/before" "$work/after" || fail "the terminal's settings were not put back: $(diff "$work/before" "$work/after")"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok: sixel picture in xterm, palette moving, ended with 0 and the terminal restored"
