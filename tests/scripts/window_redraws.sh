#!/usr/bin/env bash
# The two-colour redraws under a virtual X server: a Hercules card in a 1280 x 960 window
# alternates between two pictures, and the window shows exactly the same two whether a step was
# drawn through SDL (the whole picture after an exposure, and the two steps after it) or copied
# by the X server from the pixmaps it keeps of both (every later step). Screenshots of the window
# are matched to the step they were taken within by the window's timing lines.
# Usage: window_redraws.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: window_redraws.sh BUILD_DIR}
halvo="$build/halvo"
for tool in Xvfb xdotool xwd xrefresh python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: the window redraws test needs $tool, which is not installed: run make test (scripts/deps.sh installs it)"
    exit 1
  fi
done
[[ -x "$halvo" ]] || { echo "FAIL: no halvo executable in $build"; exit 1; }

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
run=""
cleanup() {
  if [[ -n "$run" ]]; then kill "$run" 2>/dev/null || true; fi
  stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1280x1024x24 || { echo "FAIL: no X server to test the window on"; exit 1; }
# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"

mkdir -p "$work/home" "$work/shots"
# The instant pace: the redraws are checked over whole steps, which on the period's pace each
# take about a second of presented partial redraws.
HOME="$work/home" XDG_CONFIG_HOME= HALVO_FRONTEND=window HALVO_ADAPTER=hercules HALVO_PERF=1 \
  HALVO_PACE=instant "$halvo" 2>"$work/stderr" &
run=$!
window=$(timeout 30 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) ||
  fail "no window named Halvo appeared"
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 960

# Draws of the picture whole at 1280 x 960 in graphics mode: after the new size, and after each
# exposure.
whole_draws() {
  grep -cE '^halvo-perf: draw [0-9]+ at [0-9.]+ mode [1-9] .* place 0 0 1280 960 .* in 1 areas' \
    "$work/stderr" || true
}
for _ in $(seq 600); do
  (( $(whole_draws) >= 1 )) && break
  kill -0 "$run" 2>/dev/null || fail "halvo ended before its animation"
  sleep 0.05
done
(( $(whole_draws) >= 1 )) || fail "the picture was never drawn whole at 1280 x 960 within 30 seconds"

# Screenshots, each with the times it began and ended; now and then an exposure makes the window
# be drawn whole again through SDL. Until shots of the steps after exposures and of later steps
# show both pictures (checked as they come), at most 60 seconds (a loaded machine catches few
# shots within one step).
shot=0
next_exposure=0
check() {
  python3 - "$work/stderr" "$work/shots" <<'EOF'
import hashlib, os, re, struct, sys

stderr, shots = sys.argv[1], sys.argv[2]
draw = re.compile(r"^halvo-perf: draw (\d+) at ([0-9.]+) mode (\d+) colours \d+ pixels (\d+) "
                  r"took (\d+) us place (\d+ \d+ \d+ \d+) .* in (\d+) areas")
draws = []
for line in open(stderr):
    m = draw.match(line)
    if m and int(m[3]) != 0 and m[6] == "0 0 1280 960":
        draws.append({"at": float(m[2]), "took": int(m[5]) / 1e6, "pixels": int(m[4]),
                      "whole": m[7] == "1"})
# The steps drawn through SDL: a whole draw and the next one (the pair goes to the server at the
# third at the earliest); those from the fourth after it on until the next whole draw: the server.
kind, since = [], None
for i, d in enumerate(draws):
    if d["whole"]:
        since = 0
    elif since is not None:
        since += 1
    kind.append("sdl" if since is not None and since <= 1 else
                "server" if since is not None and since >= 4 else None)
pictures, seen = {}, {}
for name in sorted(os.listdir(shots)):
    if not name.endswith(".times"):
        continue
    began, ended = map(float, open(os.path.join(shots, name)).read().split())
    # The step shown throughout the shot: drawn (and sent) before it began, the next not before
    # it ended; a shot across a step tells nothing.
    within = [i for i, d in enumerate(draws)
              if d["at"] + d["took"] + 0.005 < began and
              (i + 1 == len(draws) or draws[i + 1]["at"] > ended)]
    if not within or kind[within[-1]] is None:
        continue
    i = within[-1]
    data = open(os.path.join(shots, name[:-6] + ".xwd"), "rb").read()
    header = struct.unpack(">25I", data[:100])
    if (header[4], header[5], header[3]) != (1280, 960, 24):
        print(f"FAIL: {name[:-6]} is {header[4]} x {header[5]} at depth {header[3]}, "
              "not the 1280 x 960 window of 24 bits")
        sys.exit(1)
    picture = hashlib.sha1(data[header[0] + header[19] * 12:]).hexdigest()  # the pixels
    phase = draws[i]["pixels"] % 2
    pictures.setdefault(picture, name[:-6])
    seen.setdefault((kind[i], phase), set()).add(picture)
for (k, phase), found in sorted(seen.items()):
    if len(found) > 1:
        print(f"FAIL: the {k} steps of phase {phase} show {len(found)} different pictures: "
              + ", ".join(pictures[p] for p in found))
        sys.exit(1)
need = [("sdl", 0), ("sdl", 1), ("server", 0), ("server", 1)]
if any(key not in seen for key in need):
    sys.exit(2)  # not all seen yet
for phase in (0, 1):
    if seen[("sdl", phase)] != seen[("server", phase)]:
        sdl, server = (pictures[next(iter(seen[(k, phase)]))] for k in ("sdl", "server"))
        print(f"FAIL: in phase {phase} the server's copy ({server}) differs from SDL's ({sdl})")
        sys.exit(1)
if seen[("sdl", 0)] == seen[("sdl", 1)]:
    print("FAIL: the two phases show the same picture: the redraws do not alternate")
    sys.exit(1)
print(f"window_redraws: both phases alike through SDL and through the server "
      f"({sum(1 for n in os.listdir(shots) if n.endswith('.xwd'))} shots)")
EOF
}
deadline=$((SECONDS + 60))
status=2
while ((SECONDS < deadline)); do
  kill -0 "$run" 2>/dev/null || fail "halvo ended during the redraws"
  # An exposure every 0.6 s, whatever the pace of the shots: the steps after it are drawn
  # through SDL, those from the fourth on (until the next) through the server.
  now=$(date +%s%3N)
  if (( now >= next_exposure )); then
    xrefresh -display "$DISPLAY"
    next_exposure=$((now + 600))
  fi
  name=$(printf 'shot%03d' "$shot")
  began=$(date +%s.%N)
  xwd -id "$window" -silent >"$work/shots/$name.xwd"
  echo "$began $(date +%s.%N)" >"$work/shots/$name.times"
  shot=$((shot + 1))
  if (( shot % 8 == 0 )); then
    status=0
    check || status=$?
    (( status == 2 )) || break
  fi
done
case $status in
  0) ;;
  2) fail "in 60 seconds the shots did not catch both phases through SDL and through the server" ;;
  *) fail "the window showed other pictures than SDL draws" ;;
esac
xdotool key --window "$window" x
for _ in $(seq 100); do
  kill -0 "$run" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$run" 2>/dev/null && fail "halvo did not end on a key"
wait "$run" || fail "halvo ended with status $? on a key"
run=""
