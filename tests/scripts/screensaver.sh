#!/usr/bin/env bash
# Halvo under a real xscreensaver daemon on a virtual X server, with halvo (its installed hack)
# the only program, run as an unprivileged user (xscreensaver launches no hack as root): xscreensaver-command -activate
# shows the ring on the screen, 4:3 between black bars, and its palette moves; -deactivate, and a
# key (on which the daemon wakes), each leave no halvo process within 2 seconds. As root the
# daemon runs as user nobody (setpriv); where that cannot be, the test says so and is skipped.
# Usage: screensaver.sh BUILD_DIR
set -euo pipefail

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
window_setup "$(realpath "${1:?usage: screensaver.sh BUILD_DIR}")" xwd xscreensaver xscreensaver-command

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

daemon=""
at_exit 'if [[ -n "$daemon" ]]; then kill "$daemon"; wait "$daemon"; fi'
# What die shows: halvo's standard error is in the daemon's log.
failure_details() {
  echo "--- xscreensaver's log (halvo's standard error is in it):"
  tail -40 "$work/home/xscreensaver.log" 2>/dev/null
}
start_display 1280x1024x24

# The user's home: its ~/.xscreensaver names halvo as the one program, with no fading, locking
# or splash screen in the way. Halvo is installed as it is packaged, and xscreensaver finds it
# through the link in the installation's folder of hacks, put on PATH as Debian's folder is.
mkdir -p "$work/home"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  die "cmake --install failed: $(cat "$work/install.log")"
hacks="$work/prefix/libexec/xscreensaver"
[[ -x $hacks/halvo ]] || die "the installation has no hack $hacks/halvo"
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
  kill -0 "$daemon" 2>/dev/null || die "xscreensaver ended at start"
  sleep 0.1
done
[[ -n $ready ]] || die "xscreensaver did not answer within 5 s"

# The halvo processes of that user, by process ID.
halvos() { pgrep -u "$owner" -x halvo || true; }

# Waits up to 2 seconds until no halvo runs.
expect_no_halvo() {
  local _
  for _ in $(seq 20); do
    [[ -z $(halvos) ]] && { echo "ok: no halvo runs within 2 s after $1"; return 0; }
    sleep 0.1
  done
  die "halvo still runs 2 s after $1: $(halvos | tr '\n' ' ')"
}

# Checks a screenshot of the screen: the ring in its colours fills the 1280 x 960 picture centred
# between black bars 32 rows high; prints the colours of the picture's centre row.
screen_shows_ring() {
  xwd -root -silent >"$work/shot.xwd"
  window_checks screen "$work/shot.xwd"
}

activate() {
  as_user xscreensaver-command -activate >/dev/null || die "xscreensaver-command -activate failed"
  local _
  for _ in $(seq 50); do
    [[ -n $(halvos) ]] && break
    sleep 0.1
  done
  [[ -n $(halvos) ]] || die "xscreensaver-command -activate started no halvo within 5 s"
}

# 1. Activated, the screen shows the ring, and its palette moves.
activate
shown=""
for _ in $(seq 100); do
  if first=$(screen_shows_ring 2>/dev/null); then shown=yes; break; fi
  sleep 0.1
done
[[ -n $shown ]] || die "no ring on the screen 10 s after activation: $(screen_shows_ring)"
sleep 0.5
second=$(screen_shows_ring) || die "$second"
[[ $first != "$second" ]] || die "two screenshots 0.5 s apart show the same colours: the palette does not move"
echo "ok: xscreensaver-command -activate shows the ring between black bars, and its palette moves"

# 2. Deactivated, halvo goes.
as_user xscreensaver-command -deactivate >/dev/null || die "xscreensaver-command -deactivate failed"
expect_no_halvo "xscreensaver-command -deactivate"

# 3. A key wakes the daemon, which ends halvo. (The daemon takes no notice of input in the first
# seconds after it blanks the screen.)
activate
sleep 3
xdotool key space
expect_no_halvo "a key woke the screen"

grep -q '^halvo: ' "$work/home/xscreensaver.log" && die "halvo reported a problem: $(grep '^halvo: ' "$work/home/xscreensaver.log")"
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
finish "screensaver: all checks passed"
