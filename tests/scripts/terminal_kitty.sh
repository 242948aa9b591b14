#!/usr/bin/env bash
# The terminal frontend in real pixels, in a real kitty: kitty under Xvfb (drawing with Mesa's
# software renderer, none of the user's settings) runs `halvo --frontend terminal`, which finds
# the kitty graphics protocol by asking the terminal. kitty itself reports (--dump-commands) the
# images it was given under halvo's id, and nothing halvo sent that it could not take;
# screenshots of its window show the ring in many colours, the same shape in other colours a
# moment later (the palette moves), every pure pixel of it in its attribute's colour (the
# attributes from halvo-capture's PNG of the same picture); a key ends the run with status 0,
# nothing on standard error, the trace written, the terminal's settings as they were and the
# picture gone from the screen.
# Usage: terminal_kitty.sh BUILD_DIR
set -u

build=${1:?usage: terminal_kitty.sh BUILD_DIR}
halvo=$(realpath "$build/halvo")
for tool in Xvfb kitty xdotool xwd python3; do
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
# The drawing chosen by asking (auto), whatever HALVO_TERMINAL_GRAPHICS the caller has.
cat >"$work/run.sh" <<SCRIPT
stty -a > '$work/before'
'$halvo' --frontend terminal --terminal-graphics auto --scaling integer \
  --trace '$work/run.jsonl' 2> '$work/stderr'
echo \$? > '$work/status.part' && mv '$work/status.part' '$work/status'
stty -a > '$work/after'
exec sleep 600
SCRIPT
if ! start_kitty "$work" "$work/run.sh" --dump-commands; then
  echo "FAIL: kitty did not run here (it needs OpenGL 3.3: Mesa's libgl1-mesa-dri, libegl1)"
  exit 1
fi

# xwd of the window itself: a screenshot of the root mixes up the pixels of a window whose
# visual is not the root's, as kitty's OpenGL one is not.
shot() { xwd -id "$terminal_window" -silent >"$1" 2>/dev/null; }
shows_ring() {
  shot "$work/a.xwd" || return 1
  read -r lit colours < <(shots lit "$work/a.xwd")
  [[ ${lit:-0} -ge 40000 && ${colours:-0} -ge 6 ]]
}
if ! wait_for shows_ring 60; then
  fail "no kitty picture of the ring (lit pixels, colours: $(shots lit "$work/a.xwd"))"
  cat "$work/stderr" "$work/kitty.log" 2>/dev/null
fi
# A moment later: the same ring (the lit pixels in the same places), its colours moved. A busy
# kitty may show a step half drawn: then the next pair of screenshots is compared.
moved() {
  shot "$work/b.xwd" || return 1
  read -r _ _ same recoloured < <(shots moved "$work/a.xwd" "$work/b.xwd")
  [[ ${same:-0} -ge 990 && ${recoloured:-0} -ge 10000 ]] && return 0
  cp "$work/b.xwd" "$work/a.xwd"
  return 1
}
wait_for moved 60 ||
  fail "the palette did not move the picture's colours: $(shots moved "$work/a.xwd" "$work/b.xwd")"

# The shown pixels against halvo-capture's picture of the same ring, at its own size: the
# window's text area holds the 640 x 480 picture once (--scaling integer).
"$build/halvo-capture" --adapter vga --start-time 0 --seconds 1 --png "$work/capture.png" ||
  fail "halvo-capture did not make the picture to compare with"
shot "$work/c.xwd"
found=$(shots match "$work/c.xwd" "$work/capture.png") ||
  fail "the kitty picture does not match halvo-capture's: $found"
echo "kitty against halvo-capture: $found"

xdotool mousemove 300 260 2>/dev/null  # focus follows the pointer without a window manager...
sleep 0.2
xdotool key space 2>/dev/null  # ...but the move alone may already end the run: both end it with 0
wait_for "[ -f '$work/status' ]" 30 || fail "a key did not end the run"
[[ -f "$work/status" && $(cat "$work/status") == 0 ]] || fail "status $(cat "$work/status" 2>/dev/null), not 0"
[[ -s "$work/stderr" ]] && fail "standard error: $(cat "$work/stderr")"
[[ -s "$work/run.jsonl" ]] || fail "no trace written"
wait_for "[ -f '$work/after' ]" 10
cmp -s "$work/before" "$work/after" || fail "the terminal's settings were not put back: $(diff "$work/before" "$work/after")"

# Back on the shell's screen nothing of the picture stays (the image was deleted).
gone() {
  shot "$work/d.xwd" || return 1
  read -r lit _ < <(shots lit "$work/d.xwd")
  [[ ${lit:-40000} -lt 2000 ]]
}
wait_for gone 10 || fail "the picture stayed on the screen after the run: $(shots lit "$work/d.xwd") lit, colours"

# What kitty made of it (--dump-commands, one command a line, each named in lower case):
# images transmitted and shown (a=T) under halvo's image id, in the PNG or RGB format; and nothing
# halvo sent that kitty could not take (it reports that on a line of its own, in words).
images=$(grep -c "^graphics_command {'action': b'T'.*'format': \(100\|24\),.*'id': 4242," "$work/kitty.out")
((images >= 2)) || fail "kitty was not sent the picture as images under halvo's id ($images images)"
if grep -qvE '^[a-z_]+( |$)' "$work/kitty.out" || grep -q "ERROR" "$work/kitty.log"; then
  fail "kitty could not take what halvo sent: $(grep -vE '^[a-z_]+( |$)' "$work/kitty.out" | sort | uniq -c) $(grep "ERROR" "$work/kitty.log")"
fi
echo "kitty showed $images images from halvo"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok: kitty graphics picture in kitty, palette moving, ended with 0 and the terminal restored"
