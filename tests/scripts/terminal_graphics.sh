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

work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/xvfb.sh"
xterm_pid=""
cleanup() {
  [[ -n "$xterm_pid" ]] && kill "$xterm_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" 800x600x24 || exit 1

# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

# The pointer rests outside the window: moving into it would end the run.
xdotool mousemove 790 590
cat >"$work/run.sh" <<SCRIPT
stty -a > '$work/before'
'$halvo' --frontend terminal --scaling integer --trace '$work/run.jsonl' 2> '$work/stderr'
echo \$? > '$work/status.part' && mv '$work/status.part' '$work/status'
stty -a > '$work/after'
exec sleep 600
SCRIPT
# 110 x 40 cells of the 6 x 13 "fixed" font: 660 x 520 pixels, the last row kept free, so the
# 640 x 480 picture stands in them at its own size (whole multiples: once).
xterm -ti vt340 -geometry 110x40+0+0 -fn fixed -bg black -fg white -e bash "$work/run.sh" &
xterm_pid=$!

# Counts the picture's pixels in a screenshot: prints "lit colours" (pixels not black; distinct
# colours with at least 200 pixels), or with a second screenshot "lit_a lit_b same_shape recoloured".
cat >"$work/look.py" <<'PY'
import struct, sys
def pixels(path):
    d = open(path, 'rb').read()
    h = struct.unpack('>25I', d[:100])
    size, w, hgt, order, bpl, ncolors = h[0], h[4], h[5], h[7], h[12], h[19]
    off = size + ncolors * 12
    out = []
    for y in range(min(hgt, 540)):
        row = d[off + y * bpl: off + y * bpl + 4 * min(w, 670)]
        out.append([tuple(row[i:i + 3]) for i in range(0, len(row), 4)])
    return out
a = pixels(sys.argv[1])
lit = lambda p: p != (0, 0, 0)
if len(sys.argv) == 2:
    counts = {}
    for row in a:
        for p in row:
            if lit(p): counts[p] = counts.get(p, 0) + 1
    print(sum(counts.values()), sum(1 for c in counts.values() if c >= 200))
else:
    b = pixels(sys.argv[2])
    la = lb = same = recoloured = 0
    for ra, rb in zip(a, b):
        for pa, pb in zip(ra, rb):
            la += lit(pa); lb += lit(pb)
            same += lit(pa) == lit(pb)
            recoloured += lit(pa) and lit(pb) and pa != pb
    total = sum(len(r) for r in a)
    print(la, lb, same * 1000 // total, recoloured)
PY

shot() { xwd -root -silent >"$1" 2>/dev/null; }
shows_ring() {
  shot "$work/a.xwd" || return 1
  read -r lit colours < <(python3 "$work/look.py" "$work/a.xwd")
  [[ ${lit:-0} -ge 40000 && ${colours:-0} -ge 6 ]]
}
if ! wait_for shows_ring 60; then
  fail "no sixel picture of the ring in xterm (lit pixels, colours: $(python3 "$work/look.py" "$work/a.xwd"))"
  cat "$work/stderr" 2>/dev/null
fi
# A moment later: the same ring (the lit pixels in the same places), its colours moved.
# A busy xterm may still be drawing a step when a screenshot is taken: then the next pair of
# screenshots is compared.
moved() {
  shot "$work/b.xwd" || return 1
  read -r _ _ same recoloured < <(python3 "$work/look.py" "$work/a.xwd" "$work/b.xwd")
  [[ ${same:-0} -ge 990 && ${recoloured:-0} -ge 10000 ]] && return 0
  cp "$work/b.xwd" "$work/a.xwd"
  return 1
}
wait_for moved 60 ||
  fail "the palette did not move the picture's colours: $(python3 "$work/look.py" "$work/a.xwd" "$work/b.xwd")"

# The shown pixels against halvo-capture's picture of the same ring: the lit parts lined up by
# their bounding boxes, each attribute shown in one colour (a step being drawn may leave a few
# pixels behind), and the background black.
"$build/halvo-capture" --adapter vga --start-time 0 --seconds 1 --png "$work/capture.png" ||
  fail "halvo-capture did not make the picture to compare with"
shot "$work/c.xwd"
found=$(python3 - "$work/c.xwd" "$work/capture.png" <<PY
import sys
$(cat "$(dirname "$0")/support/pictures.py")
shown = read_xwd(sys.argv[1], 670, 540)
width, height, attributes, palette = read_png(sys.argv[2])
def box(lit):
    points = [(x, y) for y, row in enumerate(lit) for x, v in enumerate(row) if v]
    if not points: fail("nothing lit to line up")
    return min(p[0] for p in points), min(p[1] for p in points)
sx, sy = box([[p != (0, 0, 0) for p in row] for row in shown])
cx, cy = box([[palette[a] != (0, 0, 0) for a in row] for row in attributes])
dx, dy = sx - cx, sy - cy
seen = {}
for y in range(height):
    for x in range(width):
        if 0 <= y + dy < len(shown) and 0 <= x + dx < len(shown[y + dy]):
            colours = seen.setdefault(attributes[y][x], {})
            colour = shown[y + dy][x + dx]
            colours[colour] = colours.get(colour, 0) + 1
total = sum(sum(c.values()) for c in seen.values())
if total < width * height * 9 // 10: fail(f"the picture is not all on the screen ({total} pixels)")
pure = sum(max(c.values()) for c in seen.values())
if pure * 1000 < total * 995: fail(f"only {pure} of {total} pixels show their attribute's one colour")
if max(seen[0], key=seen[0].get) != (0, 0, 0): fail("the background is not black")
# (Two attributes may show one colour at a moment: the rotation's list of colours can hold one
# twice.)
shown_attributes = sum(1 for c in seen.values() if sum(c.values()) >= 100)
print(f"{pure} of {total} pixels in their attribute's colour, {shown_attributes} attributes")
PY
) || fail "the xterm picture does not match halvo-capture's: $found"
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
