#!/usr/bin/env bash
# The terminal frontend in real pixels, in a real xterm: `xterm -ti vt340` under Xvfb runs
# `halvo --frontend terminal`, which finds sixel by asking the terminal; screenshots of the xterm
# window show the ring in many colours, the same shape in other colours a moment later (the
# palette moves), and a key ends the run with status 0, nothing on standard error, the trace
# written and the terminal's settings as they were.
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

# The pointer rests outside the window: moving into it would end the run.
xdotool mousemove 790 590
cat >"$work/run.sh" <<SCRIPT
stty -a > '$work/before'
'$halvo' --frontend terminal --trace '$work/run.jsonl' 2> '$work/stderr'
echo \$? > '$work/status.part' && mv '$work/status.part' '$work/status'
stty -a > '$work/after'
exec sleep 600
SCRIPT
# 100 x 40 cells of the 6 x 13 "fixed" font: 600 x 520 pixels, the picture 600 x 450 in them.
xterm -ti vt340 -geometry 100x40+0+0 -fn fixed -bg black -fg white -e bash "$work/run.sh" &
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
        row = d[off + y * bpl: off + y * bpl + 4 * min(w, 620)]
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
moved() {
  shot "$work/b.xwd" || return 1
  read -r _ _ same recoloured < <(python3 "$work/look.py" "$work/a.xwd" "$work/b.xwd")
  [[ ${same:-0} -ge 990 && ${recoloured:-0} -ge 10000 ]]
}
wait_for moved 20 ||
  fail "the palette did not move the picture's colours: $(python3 "$work/look.py" "$work/a.xwd" "$work/b.xwd")"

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
