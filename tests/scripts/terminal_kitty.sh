#!/usr/bin/env bash
# The terminal frontend in real pixels, in a real kitty: kitty under Xvfb (drawing with Mesa's
# software renderer, none of the user's settings, a cache of its own) runs `halvo --frontend
# terminal` as soon as it starts, cold (its answers late while it is still starting up), and
# halvo finds the kitty graphics protocol by asking the terminal, on the first try. kitty itself reports (--dump-commands) the
# images it was given under halvo's id, and nothing halvo sent that it could not take;
# screenshots of its window show the ring in many colours, the same shape in other colours a
# moment later (the palette moves), every pure pixel of it in its attribute's colour (the
# attributes from halvo-capture's PNG of the same picture); a key ends the run with status 0,
# nothing on standard error, the trace written, the terminal's settings as they were and the
# picture gone from the screen.
# Usage: terminal_kitty.sh BUILD_DIR
set -u
# shellcheck source=support/terminal_picture.sh
source "$(dirname "$0")/support/terminal_picture.sh"

terminal_setup "${1:?usage: terminal_kitty.sh BUILD_DIR}" kitty
terminal_cold=1
# The drawing chosen by asking (auto), whatever HALVO_TERMINAL_GRAPHICS the caller has.
terminal_script --terminal-graphics auto --scaling integer
start_kitty "$work" "$work/run.sh" --dump-commands ||
  die "kitty did not run here (it needs OpenGL 3.3: Mesa's libgl1-mesa-dri, libegl1)"
terminal_checks kitty "$work/stderr" "$work/kitty.log"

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

finish "ok: kitty graphics picture in kitty, palette moving, ended with 0 and the terminal restored"
