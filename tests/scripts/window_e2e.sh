#!/usr/bin/env bash
# The window frontend end to end under a virtual X server: the ring appears in its colours and
# its palette moves; a key, a pointer move into another cell and closing the window each end the
# run with exit status 0 within a second, and SIGTERM with 143. Usage: window_e2e.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: window_e2e.sh BUILD_DIR}
halvo="$build/halvo"
for tool in Xvfb xdotool xwd python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: the window end-to-end test needs $tool, which is not installed: run make test (scripts/deps.sh installs it)"
    exit 1
  fi
done
if [[ ! -x "$halvo" ]]; then
  echo "FAIL: no halvo executable in $build"
  exit 1
fi

work=$(mktemp -d)
xvfb=""
run=""
# Every step may fail (the process may be reaped already): the clean-up runs to its end.
cleanup() {
  if [[ -n "$run" ]]; then kill "$run" 2>/dev/null || true; fi
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to descriptor 3. -noreset: the server
# would otherwise reset whenever halvo, its last client, ends, and the next xdotool could find
# no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.05
done
if [[ ! -s "$work/display" ]]; then
  echo "FAIL: Xvfb did not start:"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# In a sanitizer build, the system libraries under SDL keep a few one-time allocations to the
# end (D-Bus, Xlib); halvo's own leaks are still reported.
printf 'leak:libdbus-1.so\nleak:libX11.so\n' >"$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

fail() {
  echo "FAIL: $*"
  if [[ -f "$work/stderr" ]]; then
    echo "--- halvo's standard error:"
    grep -v '^halvo-perf:' "$work/stderr" | head -20
  fi
  exit 1
}

# Starts halvo in the window; sets $run to its process and $window to its window.
start_halvo() {
  : >"$work/stderr"
  rm -rf "$work/traces"
  mkdir "$work/traces"
  HALVO_FRONTEND=window HALVO_PERF=1 HALVO_TRACE="$work/traces/trace.jsonl" "$halvo" 2>"$work/stderr" &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo$' | head -n1) || fail "no window named Halvo appeared"
  [[ -n "$window" ]] || fail "no window named Halvo appeared"
}

# Waits until the picture is painted and the palette has moved a few times: graphics draws
# counted in the window's timing lines.
wait_for_animation() {
  for _ in $(seq 200); do
    kill -0 "$run" 2>/dev/null || fail "halvo ended before its animation"
    local graphics
    graphics=$(grep -cE '^halvo-perf: draw [0-9]+ at [0-9.]+ mode [1-9]' "$work/stderr" || true)
    (( graphics >= 5 )) && return 0
    sleep 0.05
  done
  fail "the animation did not start within 10 seconds (graphics draws: $(grep -cE 'mode [1-9]' "$work/stderr" || true))"
}

# Waits up to a second for halvo to end and checks its exit status (0 unless given).
expect_exit() {
  local what=$1 want=${2:-0}
  for _ in $(seq 20); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$run" 2>/dev/null; then
    fail "halvo still runs a second after $what"
  fi
  local status=0
  wait "$run" || status=$?
  run=""
  (( status == want )) || fail "halvo ended with status $status after $what, wanted $want"
  # The trace is whole and alone in its folder: no temporary left beside it.
  local left
  left=$(ls -A "$work/traces")
  [[ "$left" == "trace.jsonl" ]] || fail "after $what the trace's folder holds '${left//$'\n'/ }', wanted trace.jsonl alone"
  grep -q '"event":"exit"' "$work/traces/trace.jsonl" || fail "after $what the trace has no exit event"
  echo "ok: $what ends the run with status $want, the trace kept whole"
}

# The window's place on the screen: X Y WIDTH HEIGHT.
window_area() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Reads the root window's XWD dump; prints the distinct non-black colours in an area, and
# writes the area's pixels to a file for comparison.
analyse='
import struct, sys
path, out, x, y, w, h = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:7])
data = open(path, "rb").read()
f = struct.unpack(">25I", data[:100])
header, width, height, bits, line, ncolours = f[0], f[4], f[5], f[11], f[12], f[19]
step = bits // 8
pixels = data[header + 12 * ncolours:]
area, colours = bytearray(), set()
for row in range(max(0, y), min(height, y + h)):
    start = row * line
    part = pixels[start + step * max(0, x): start + step * min(width, x + w)]
    area += part
    for i in range(0, len(part), step):
        colours.add(bytes(part[i:i + 3]))
open(out, "wb").write(area)
colours.discard(b"\0\0\0")
print(len(colours))
'

screenshot() {
  local name=$1
  xwd -root -silent >"$work/$name.xwd"
  # shellcheck disable=SC2046
  python3 -c "$analyse" "$work/$name.xwd" "$work/$name.area" $(window_area)
}

# 1. The ring in its colours, the palette moving, and a key ending the run.
start_halvo
wait_for_animation
colours=$(screenshot first)
(( colours >= 4 )) || fail "the window shows $colours non-black colours; the ring should show several"
echo "ok: the window shows the ring in $colours colours"
sleep 0.3
screenshot second >/dev/null
if cmp -s "$work/first.area" "$work/second.area"; then
  fail "two screenshots 0.3 seconds apart are the same: the palette does not move"
fi
echo "ok: the palette moves"
kill -0 "$run" 2>/dev/null || fail "halvo ended although nobody touched it (the window appeared under the pointer)"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" x 2>/dev/null || xdotool key x
expect_exit "a key"

# 2. A pointer move into another 8 x 8 cell.
start_halvo
wait_for_animation
read -r wx wy ww wh <<<"$(window_area)"
xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2))
sleep 0.2
kill -0 "$run" 2>/dev/null || fail "the pointer's arrival in the window ended the run"
# The window moves under the still pointer, twice: the pointer's place in the window changes,
# the pointer itself does not move.
xdotool windowmove "$window" $((wx + 40)) $((wy + 30))
sleep 0.2
xdotool windowmove "$window" $((wx - 30)) $((wy - 20))
sleep 0.3
kill -0 "$run" 2>/dev/null || fail "moving the window under a still pointer ended the run"
echo "ok: moving the window under a still pointer does not end the run"
for _ in 1 2 3; do
  xdotool mousemove_relative -- 12 9
  sleep 0.05
done
expect_exit "a pointer move into another cell"

# 3. Closing the window, as a window manager asks: WM_DELETE_WINDOW.
start_halvo
wait_for_animation
python3 - "$window" <<'EOF'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x11.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
EOF
expect_exit "closing the window"


# 4. The window destroyed by another client, and its client killed (as xkill does): as a close.
for how in windowclose windowkill; do
  start_halvo
  wait_for_animation
  xdotool "$how" "$window"
  expect_exit "xdotool $how"
done

# 5. A stop signal ends the run with 128 + its number, as in the terminal.
for signal in TERM QUIT USR1 USR2; do
  start_halvo
  wait_for_animation
  kill -"$signal" "$run"
  expect_exit "SIG$signal" $((128 + $(kill -l "$signal")))
done

echo "window end-to-end: all checks passed"
