#!/usr/bin/env bash
# Halvo under a real xscreensaver daemon on a virtual X server, with halvo (its installed hack)
# the only program, run as an unprivileged user (xscreensaver launches no hack as root): xscreensaver-command -activate
# shows the ring on the screen, 4:3 between black bars, and its palette moves; -deactivate, and a
# key (on which the daemon wakes), each leave no halvo process within 2 seconds. As root the
# daemon runs as user nobody (setpriv); where that cannot be, the test says so and is skipped.
# Usage: screensaver.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: screensaver.sh BUILD_DIR}")
for tool in Xvfb xdotool xwd python3 xscreensaver xscreensaver-command; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: the screensaver test needs $tool, which is not installed: run make test (scripts/deps.sh installs it)"
    exit 1
  fi
done
[[ -x $build/halvo ]] || { echo "FAIL: no halvo executable in $build"; exit 1; }

# The user the daemon runs as: this one, or nobody when this is root.
as_user=()
owner=$(id -u)
if [[ $owner -eq 0 ]]; then
  if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
    echo "note: xscreensaver launches no program as root, and setpriv or user nobody is missing to run it as another user; skipped"
    exit 0
  fi
  owner=$(id -u nobody)
  as_user=(setpriv --reuid="$owner" --regid="$(id -g nobody)" --clear-groups)
fi

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
daemon=""
cleanup() {
  if [[ -n "$daemon" ]]; then kill "$daemon" 2>/dev/null || true; fi
  stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- xscreensaver's log (halvo's standard error is in it):"
  tail -40 "$work/home/xscreensaver.log" 2>/dev/null
  exit 1
}

start_xvfb "$work" 1280x1024x24 || { echo "FAIL: no X server to test on"; exit 1; }

# The user's home: its ~/.xscreensaver names halvo as the one program, with no fading, locking
# or splash screen in the way. Halvo is installed as it is packaged, and xscreensaver finds it
# through the link in the installation's folder of hacks, put on PATH as Debian's folder is.
mkdir -p "$work/home"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { echo "FAIL: cmake --install failed: $(cat "$work/install.log")"; exit 1; }
hacks="$work/prefix/libexec/xscreensaver"
[[ -x $hacks/halvo ]] || { echo "FAIL: the installation has no hack $hacks/halvo"; exit 1; }
cat >"$work/home/.xscreensaver" <<'SETTINGS'
timeout: 0:30:00
mode: one
selected: 0
lock: False
fade: False
unfade: False
splash: False
programs: halvo --root \n
SETTINGS
chmod 0755 "$work"
chmod -R a+rX "$work/prefix"
[[ ${#as_user[@]} -eq 0 ]] || chown -R "$owner" "$work/home"
as_user() {
  "${as_user[@]}" env -i DISPLAY="$DISPLAY" HOME="$work/home" PATH="$hacks:/usr/bin:/bin" "$@"
}
as_user xscreensaver -no-splash -verbose >"$work/home/xscreensaver.log" 2>&1 &
daemon=$!

# The daemon is ready once it answers a command.
ready=""
for _ in $(seq 50); do
  if as_user xscreensaver-command -version >/dev/null 2>&1; then ready=yes; break; fi
  kill -0 "$daemon" 2>/dev/null || fail "xscreensaver ended at start"
  sleep 0.1
done
[[ -n $ready ]] || fail "xscreensaver did not answer within 5 s"

# The halvo processes of that user, by process ID.
halvos() { pgrep -u "$owner" -x halvo || true; }

# Waits up to 2 seconds until no halvo runs.
expect_no_halvo() {
  local _
  for _ in $(seq 20); do
    [[ -z $(halvos) ]] && { echo "ok: no halvo runs within 2 s after $1"; return 0; }
    sleep 0.1
  done
  fail "halvo still runs 2 s after $1: $(halvos | tr '\n' ' ')"
}

# Checks a screenshot of the screen: the ring in its colours fills the 1280 x 960 picture centred
# between black bars 32 rows high; prints the colours of the picture's centre row.
screen_shows_ring() {
  xwd -root -silent >"$work/shot.xwd"
  python3 - "$(dirname "$0")/support/pictures.py" "$work/shot.xwd" <<'PYTHON'
import sys
exec(open(sys.argv[1]).read())
rows = read_xwd(sys.argv[2])
black = (0, 0, 0)
if any(p != black for y in list(range(0, 32)) + list(range(992, 1024)) for p in rows[y][::4]):
    fail("the bars above and below the 1280 x 960 picture are not black")
colours = {p for row in rows[32:992:4] for p in row[::4]} - {black}
if len(colours) < 8:
    fail(f"the screen shows {len(colours)} colours besides black, not the ring")
lit = [x for x in range(0, 1280, 2) if rows[512][x] != black]
if not lit or max(lit) - min(lit) < 640:
    fail("the ring does not span the middle of the screen")
print(sorted(set(rows[512])))
PYTHON
}

activate() {
  as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
  local _
  for _ in $(seq 50); do
    [[ -n $(halvos) ]] && break
    sleep 0.1
  done
  [[ -n $(halvos) ]] || fail "xscreensaver-command -activate started no halvo within 5 s"
}

# 1. Activated, the screen shows the ring, and its palette moves.
activate
shown=""
for _ in $(seq 100); do
  if first=$(screen_shows_ring 2>/dev/null); then shown=yes; break; fi
  sleep 0.1
done
[[ -n $shown ]] || fail "no ring on the screen 10 s after activation: $(screen_shows_ring)"
sleep 0.5
second=$(screen_shows_ring) || fail "$second"
[[ $first != "$second" ]] || fail "two screenshots 0.5 s apart show the same colours: the palette does not move"
echo "ok: xscreensaver-command -activate shows the ring between black bars, and its palette moves"

# 2. Deactivated, halvo goes.
as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
expect_no_halvo "xscreensaver-command -deactivate"

# 3. A key wakes the daemon, which ends halvo. (The daemon takes no notice of input in the first
# seconds after it blanks the screen.)
activate
sleep 3
xdotool key space
expect_no_halvo "a key woke the screen"

grep -q '^halvo: ' "$work/home/xscreensaver.log" && fail "halvo reported a problem: $(grep '^halvo: ' "$work/home/xscreensaver.log")"
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
echo "screensaver: all checks passed"
