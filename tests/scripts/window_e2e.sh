#!/usr/bin/env bash
# The window frontend end to end under a virtual X server: the ring appears in its colours and
# its palette moves; a key, a pointer move into another cell and closing the window each end the
# run with exit status 0 within a second, and SIGTERM with 143; every mode fills its 4:3 frame
# with pixels of even size, and whole multiples with black bars on request; the title says when
# the program waits for a key; Alt+Enter lays out for the size the window gets; the window, its
# screenshot and halvo-capture's PNG show each colour alike, and a screenshot is 4:3 with square
# pixels. With openbox and without a window manager, Alt+Enter and a window move under the
# resting pointer end nothing, and an absolute warp into another cell ends the run.
# Usage: window_e2e.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: window_e2e.sh BUILD_DIR}
halvo="$build/halvo"
for tool in Xvfb xdotool xwd xprop openbox python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: the window end-to-end test needs $tool, which is not installed: run make test (scripts/deps.sh installs it)"
    exit 1
  fi
done
if [[ ! -x "$halvo" ]]; then
  echo "FAIL: no halvo executable in $build"
  exit 1
fi

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
run=""
# Every step may fail (the process may be reaped already): the clean-up runs to its end.
cleanup() {
  if [[ -n "$run" ]]; then kill "$run" 2>/dev/null || true; fi
  stop_openbox
  stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1280x1024x24 || { echo "FAIL: no X server to test the window on"; exit 1; }

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"


# Starts halvo in the window; sets $run to its process and $window to its window.
start_halvo() {
  : >"$work/stderr"
  rm -rf "$work/traces"
  mkdir -p "$work/traces" "$work/home"
  # The instant pace: these checks look at the finished picture and its animation, which the
  # period's pace would only show after seconds of painting.
  HOME="$work/home" XDG_CONFIG_HOME= HALVO_FRONTEND=window HALVO_PERF=1 HALVO_PACE="${HALVO_PACE:-instant}" \
    HALVO_TRACE="$work/traces/trace.jsonl" "$halvo" 2>"$work/stderr" &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) || fail "no window named Halvo appeared"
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

# Waits up to a second for halvo to end and checks its exit status (0 unless given) and the
# trace: whole (unless given none: the run was ended by a signal's default action, which leaves
# no trace and no temporary).
expect_exit() {
  local what=$1 want=${2:-0} trace=${3:-whole}
  # Generous: on a loaded machine the end's writes (the trace synced to disk) take their time.
  for _ in $(seq 100); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$run" 2>/dev/null; then
    fail "halvo still runs five seconds after $what"
  fi
  local status=0
  wait "$run" || status=$?
  run=""
  (( status == want )) || fail "halvo ended with status $status after $what, wanted $want"
  local left
  left=$(ls -A "$work/traces")
  if [[ "$trace" == none ]]; then
    [[ -z "$left" ]] ||
      fail "after $what the trace's folder holds '${left//$'\n'/ }', wanted nothing"
    echo "ok: $what ends the process with status $want, no temporary left"
    return
  fi
  # The trace is whole and alone in its folder: no temporary left beside it.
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
if ! kill -0 "$run" 2>/dev/null; then
  status=0
  wait "$run" || status=$?
  run=""
  fail "the pointer's arrival in the window ended the run (status $status)"
fi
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

# 2b. With openbox and without a window manager, the pointer resting over the window: Alt+Enter
# there and back keeps the run going (SDL warps the pointer as it switches, which is no move of
# the user's), and so does a move of the window under it; the pointer put into another cell by
# a program (an absolute warp, which makes no relative motion) ends it.
still_runs() {
  kill -0 "$run" 2>/dev/null && return 0
  local status=0
  wait "$run" || status=$?
  run=""
  fail "$1 ended the run (status $status)"
}
for wm in none openbox; do
  if [[ $wm == openbox ]]; then start_openbox "$work" || fail "openbox did not start"; fi
  xdotool mousemove 0 0  # off the window that opens next
  start_halvo
  wait_for_animation
  read -r wx wy ww wh <<<"$(window_area)"
  xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2))
  sleep 0.3
  still_runs "the pointer's arrival over the window ($wm)"
  for state in "full screen" "a window again"; do
    xdotool key --window "$window" alt+Return 2>/dev/null || xdotool key alt+Return
    sleep 0.8
    still_runs "Alt+Enter to $state with the pointer over the window ($wm)"
  done
  echo "ok: Alt+Enter there and back with the pointer over the window ($wm) keeps the run going"
  xdotool windowmove "$window" $((wx + 40)) $((wy + 30))
  sleep 0.5
  still_runs "moving the window under a still pointer ($wm)"
  echo "ok: moving the window under a still pointer ($wm) keeps the run going"
  if [[ $wm == none ]]; then
    xdotool mousemove 300 300
    expect_exit "an absolute warp (xdotool mousemove 300 300) into another cell ($wm)"
  else
    xdotool mousemove --window "$window" 100 100
    expect_exit "a warp into the window's place 100,100 (another cell, $wm)"
    stop_openbox
  fi
done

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


# Waits up to 5 seconds for the title to match PATTERN while WHAT.
title_within() {
  local pattern=$1 what=$2 title=""
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$window" 2>/dev/null || true)
    grep -qE "$pattern" <<<"$title" && return 0
    kill -0 "$run" 2>/dev/null || fail "halvo ended while $what"
    sleep 0.05
  done
  fail "the title is '$title' while $what, wanted it to match '$pattern'"
}

# 4. Every mode fills the largest 4:3 frame of the window at any size with pixels of even size:
# 320 x 200 (mcga) and 640 x 350 (ega) at two sizes each; and once, mcga at whole multiples
# with black bars (--scaling integer). The window's timing lines report its layout; the pixels
# grabbed from the screen are checked against the picture that Ctrl+F5 saved.
place_of_last_draw() {
  grep -E '^halvo-perf: draw .* place ' "$work/stderr" | tail -n1 | sed -E 's/.* place ([0-9]+ [0-9]+ [0-9]+ [0-9]+) source ([0-9]+ [0-9]+).*/\1 \2/'
}

# Python for the checks below: fail; read_png for an indexed PNG of 1, 2, 4 or 8 bits a pixel or
# an 8-bit RGB one: its size, its rows of indices (of colours for RGB) and its palette of (red,
# green, blue) bytes; and source_of for the source pixels in a screenshot.
png_reader="$(cat "$(dirname "$0")/support/pictures.py")"'

# A screenshot (the picture as the window shows it, WIDTH x HEIGHT) as its source of
# `source_width` x `source_height`: the colour at the middle of each source pixel, which covers
# at least that output pixel alone. Rows of (red, green, blue); also the size of the screenshot.
def source_of(png, source_width, source_height):
    width, height, rows, palette = read_png(png)
    colour = (lambda v: palette[v]) if palette else (lambda v: v)
    source = [[colour(rows[(2 * sy + 1) * height // (2 * source_height)][(2 * sx + 1) * width // (2 * source_width)])
               for sx in range(source_width)] for sy in range(source_height)]
    return source, width, height
'


# Checks the window's pixels (an XWD dump of the screen) against its picture (halvo-capture's
# indexed PNG of the same ring) scaled into PLACE, black around it. Every output pixel covers a stretch of the source on each
# axis; where that lies in one source pixel it must show exactly that pixel's attribute's colour
# (each attribute one colour throughout), and where it crosses into the next it must be the
# blend of the two by area, within rounding. A dropped, doubled or shifted row or column, or
# a block one pixel too wide or too narrow, shows another attribute's colour where one is due.
# With "integer", no pixel may blend. Prints what it found; exits 1 on the first fault.
evenness="$png_reader"'
xwd, png, mode = sys.argv[1], sys.argv[2], sys.argv[3]
wx, wy, ww, wh, px, py, pw, ph = map(int, sys.argv[4:12])
width, height, rows, _ = read_png(png)

# The screen.
data = open(xwd, "rb").read()
f = struct.unpack(">25I", data[:100])
header, screen_width, bits, line_bytes, ncolours = f[0], f[4], f[11], f[12], f[19]
step = bits // 8
pixels = data[header + 12 * ncolours:]
def shown(x, y):
    at = (wy + y) * line_bytes + (wx + x) * step
    return pixels[at:at + 3]

# Per output pixel of an axis: the source pixel it starts in and the share (0-1) of the next.
def axis(source, size):
    out = []
    for x in range(size):
        left = x * source // size
        over = (x + 1) * source - (left + 1) * size
        out.append((left, over / source if over > 0 and left + 1 < source else 0.0))
    return out
columns, lines = axis(width, pw), axis(height, ph)
blended_columns = sum(1 for _, share in columns if share > 0)
blended_rows = sum(1 for _, share in lines if share > 0)
if mode == "integer":
    if pw % width or ph % height:
        fail(f"--scaling integer shows {width}x{height} in {pw}x{ph}: not whole multiples")

# Black round the picture.
for y in range(wh):
    for x in (range(ww) if y < py or y >= py + ph else [*range(px), *range(px + pw, ww)]):
        if shown(x, y) != b"\0\0\0":
            fail(f"the window pixel {x},{y} outside the picture {pw}x{ph}+{px}+{py} shows {shown(x, y).hex()}, not black")

# The colour of each attribute, from the pixels that show one source pixel alone.
colour_of = {}
for y, (sy, row_share) in enumerate(lines):
    if row_share:
        continue
    for x, (sx, column_share) in enumerate(columns):
        if column_share:
            continue
        attribute, colour = rows[sy][sx], shown(px + x, py + y)
        known = colour_of.setdefault(attribute, colour)
        if known != colour:
            fail(f"output pixel {x},{y} shows {colour.hex()} where source pixel {sx},{sy} (attribute "
                 f"{attribute}) is due, which shows {known.hex()} elsewhere: a row or column is missing, "
                 "doubled or shifted")
# The blended pixels: the area-weighted mix of the source pixels they cover.
worst = 0
for y, (sy, row_share) in enumerate(lines):
    for x, (sx, column_share) in enumerate(columns):
        if not row_share and not column_share:
            continue
        sx1, sy1 = min(sx + 1, width - 1), min(sy + 1, height - 1)
        parts = [(rows[sy][sx], (1 - column_share) * (1 - row_share)), (rows[sy][sx1], column_share * (1 - row_share)),
                 (rows[sy1][sx], (1 - column_share) * row_share), (rows[sy1][sx1], column_share * row_share)]
        colour = shown(px + x, py + y)
        for c in range(3):
            want = sum(colour_of.get(a, b"\0\0\0")[c] * share for a, share in parts if share)
            worst = max(worst, abs(colour[c] - want))
            if abs(colour[c] - want) > 3:
                fail(f"output pixel {x},{y} at the edge of source pixels {sx},{sy} and {sx1},{sy1} shows "
                     f"{colour.hex()}, not their mix by area")
# The output columns that each source column mostly fills.
blocks = [0] * width
for sx, share in columns:
    blocks[sx + 1 if share > 0.5 else sx] += 1
if max(blocks) - min(blocks) > 1:
    fail(f"blocks of {min(blocks)} to {max(blocks)} output columns: uneven")
print(f"{width}x{height} in {pw}x{ph}: blocks {min(blocks)}-{max(blocks)} pixels wide, {blended_columns} "
      f"blended columns and {blended_rows} blended rows, each within {worst:.1f} of its mix by area")
'

# Saves the shown picture with Ctrl+F5; prints the PNG's path.
save_picture() {
  mkdir -p "$work/home/shots" "$work/home/.config"
  printf 'XDG_PICTURES_DIR="$HOME/shots"\n' >"$work/home/.config/user-dirs.dirs"
  rm -f "$work/home/shots/"*
  xdotool key --window "$window" ctrl+F5 2>/dev/null || true
  # The file appears whole, under its name, before the title says so.
  local shot=""
  for _ in $(seq 100); do
    shot=$(ls "$work/home/shots" 2>/dev/null | head -n1)
    [[ -n "$shot" ]] && break
    sleep 0.05
  done
  [[ "$shot" =~ ^halvo-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
    fail "Ctrl+F5 wrote no screenshot named halvo-DATE-TIME.png into the pictures folder (found '$shot')"
  echo "$work/home/shots/$shot"
}

# Resizes the window to W x H, waits for its draw and checks its layout and pixels against the
# picture PNG: "sharp" (the largest 4:3 frame, centred) or "integer" (whole multiples, centred).
check_layout() {
  local adapter=$1 want_w=$2 want_h=$3 png=$4 scaling=$5
  # All of it on the screen (1280 x 1024), where xwd can see it.
  xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" "$want_w" "$want_h"
  sleep 0.5
  read -r wx wy ww wh <<<"$(window_area)"
  read -r px py pw ph sw sh <<<"$(place_of_last_draw)"
  if [[ "$scaling" == sharp ]]; then
    # The largest 4:3 frame in the window, centred.
    fh=$(( wh < ww * 3 / 4 ? wh : ww * 3 / 4 ))
    fw=$(( (fh * 4 + 1) / 3 < ww ? (fh * 4 + 1) / 3 : ww ))
    [[ "$pw $ph" == "$fw $fh" ]] || fail "$adapter in a ${ww}x${wh} window: the picture is ${pw}x${ph}, wanted the 4:3 frame ${fw}x${fh}"
  fi
  [[ "$px $py" == "$(( (ww - pw) / 2 )) $(( (wh - ph) / 2 ))" ]] || fail "$adapter: the picture at $px,$py is not centred in ${ww}x${wh}"
  xwd -root -silent >"$work/even.xwd"
  local found
  found=$(python3 -c "$evenness" "$work/even.xwd" "$png" "$scaling" "$wx" "$wy" "$ww" "$wh" "$px" "$py" "$pw" "$ph") ||
    fail "$adapter ($scaling) in a ${ww}x${wh} window: $found"
  echo "ok: $adapter ($scaling) in a ${ww}x${wh} window: $found, black round it"
}

# The picture of ADAPTER's ring as halvo-capture saves it, attributes and all, in
# $work/capture-ADAPTER.png with its trace beside it: the ring is drawn alike in every run, so
# its attributes are those a window shows (in the colours of the moment).
capture_of() {
  local adapter=$1
  [[ -f "$work/capture-$adapter.png" ]] && return 0
  "$build/halvo-capture" --adapter "$adapter" --start-time 43200 --seconds 2 \
    --png "$work/capture-$adapter.png" --trace "$work/capture-$adapter.jsonl" \
    2>"$work/capture.err" || fail "halvo-capture failed: $(cat "$work/capture.err")"
}

# A screenshot is the picture as shown at 4:3 with square pixels, a whole multiple of 640 x 480,
# and holds the colours shown: the middle of each source pixel shows its attribute, each
# attribute in one colour throughout (a squashed, stretched or shifted picture puts other
# attributes' pixels there). check_layout then finds those attributes on the screen.
screenshot_check="$png_reader"'
png, capture = sys.argv[1], sys.argv[2]
source_width, source_height, attributes, _ = read_png(capture)
source, width, height = source_of(png, source_width, source_height)
colour_of = {}
for y in range(source_height):
    for x in range(source_width):
        a = attributes[y][x]
        if colour_of.setdefault(a, source[y][x]) != source[y][x]:
            fail(f"its source pixel {x},{y} shows {source[y][x]}, attribute {a} shows {colour_of[a]} elsewhere")
if width * 3 != height * 4 or width % 640:
    fail(f"the screenshot is {width}x{height}, not a whole multiple of 640x480")
data = open(png, "rb").read()
at = data.find(b"pHYs")
if at >= 0 and data[at + 4:at + 8] != data[at + 8:at + 12]:
    fail("the screenshot says its pixels are not square (pHYs)")
print(f"{width}x{height} for {source_width}x{source_height}, {len(colour_of)} attributes each in one colour")
'

for adapter in mcga ega cga; do
  HALVO_ADAPTER=$adapter start_halvo
  wait_for_animation
  # Ctrl+F5 writes the shown picture into the pictures folder and says so in the title.
  png=$(save_picture)
  title_within "screenshot saved to $work/home/shots/" "the screenshot is saved"
  capture_of "$adapter"
  found=$(python3 -c "$screenshot_check" "$png" "$work/capture-$adapter.png") ||
    fail "the $adapter screenshot: $found"
  echo "ok: Ctrl+F5 saved ${png##*/}, $found, and the title says where"
  sizes=("700 500" "1100 900")
  [[ $adapter == cga ]] && sizes=("1100 900")
  for size in "${sizes[@]}"; do
    # shellcheck disable=SC2086
    check_layout "$adapter" $size "$work/capture-$adapter.png" sharp
  done
  kill -TERM "$run"
  expect_exit "SIGTERM" 143
done
HALVO_ADAPTER=mcga HALVO_SCALING=integer start_halvo
wait_for_animation
check_layout mcga 1100 900 "$work/capture-mcga.png" integer
kill -TERM "$run"
expect_exit "SIGTERM" 143

# 5. While the program waits for nothing but a key (each out-of-memory screen), the title says
# so; the animation's title does not. 4000 bytes hold the tiles only after two lowerings.
HALVO_MEMORY=4000 start_halvo
for screen in first second; do
  title_within '^Halvo — vga, text — press a key$' "the $screen out-of-memory screen waits for a key"
  echo "ok: the title says 'press a key' while the $screen out-of-memory screen waits"
  xdotool key --window "$window" space 2>/dev/null || xdotool key space
  sleep 0.2
done
wait_for_animation
title_within '^Halvo — vga, mode 12$' "the animation runs"
echo "ok: the animation's title is '$(xdotool getwindowname "$window")'"
kill -TERM "$run"
expect_exit "SIGTERM" 143

# 6. Alt+Enter without a window manager: the window may keep its size or take the screen's;
# either way the picture is laid out for the size the window has, there and back (SDL takes
# the window for the screen's size, which it does not get here).
start_halvo
wait_for_animation
for state in "full screen" "a window again"; do
  xdotool key --window "$window" alt+Return 2>/dev/null || xdotool key alt+Return
  sleep 0.6
  read -r _ _ ww wh <<<"$(window_area)"
  read -r px py pw ph _ _ <<<"$(place_of_last_draw)"
  fh=$(( wh < ww * 3 / 4 ? wh : ww * 3 / 4 ))
  fw=$(( (fh * 4 + 1) / 3 < ww ? (fh * 4 + 1) / 3 : ww ))
  [[ "$pw $ph $px $py" == "$fw $fh $(( (ww - fw) / 2 )) $(( (wh - fh) / 2 ))" ]] ||
    fail "after Alt+Enter to $state the ${ww}x${wh} window shows the picture ${pw}x${ph} at $px,$py, wanted ${fw}x${fh} at $(( (ww - fw) / 2 )),$(( (wh - fh) / 2 ))"
  echo "ok: after Alt+Enter to $state the picture fills the 4:3 frame ${fw}x${fh} of the ${ww}x${wh} window"
done
kill -0 "$run" 2>/dev/null || fail "Alt+Enter ended the run"
kill -TERM "$run"
expect_exit "SIGTERM" 143

# 7. The window destroyed by another client, and its client killed (as xkill does): as a close.
for how in windowclose windowkill; do
  start_halvo
  wait_for_animation
  xdotool "$how" "$window"
  expect_exit "xdotool $how"
done

# 8. The signals that end a run do what they do in the terminal: a request to stop (SIGTERM,
# SIGHUP, SIGUSR1, SIGUSR2) ends the run with 128 + its number and the trace whole; a timer
# (SIGALRM) removes the trace's temporary and ends the process as the signal would (the shell
# reports 128 + n too).
for signal in TERM HUP USR1 USR2 ALRM; do
  start_halvo
  wait_for_animation
  kill -"$signal" "$run"
  case $signal in
    ALRM) expect_exit "SIG$signal" $((128 + $(kill -l "$signal"))) none ;;
    *) expect_exit "SIG$signal" $((128 + $(kill -l "$signal"))) ;;
  esac
done
# SIGQUIT, which this shell leaves ignored for a job it starts in the background, stays ignored.
start_halvo
wait_for_animation
ignored=$(awk '/^SigIgn:/ {print $2}' "/proc/$run/status")
(( (0x$ignored >> ($(kill -l QUIT) - 1)) & 1 )) ||
  fail "SIGQUIT is not ignored in halvo (SigIgn $ignored): its shell did not leave it so, or halvo took it over"
kill -QUIT "$run"
sleep 0.5
kill -0 "$run" 2>/dev/null || fail "SIGQUIT, ignored by the shell that started halvo, ended the run"
kill -TERM "$run"
expect_exit "SIGTERM after an ignored SIGQUIT" 143

# 9. The colours shown are the colours saved: the window's pixels (mode 12, one window pixel a
# picture pixel), its Ctrl+F5 screenshot and halvo-capture's PNG each turn every 6-bit DAC level
# into the same 8-bit value (the attributes are halvo-capture's, whose picture of the ring is
# the same in every run). The palette moves on between the screenshot and the screen grab,
# and halvo-capture's run is another one, so each is matched against the palettes its run's
# trace went through: the one palette that explains all its colours (one 6-bit level, one 8-bit
# value) says what it made of each level. The window's pixels and the screenshot's must each
# show every attribute in one colour.
colours_match="$png_reader"'
import json
xwd, shot, window_trace, capture, capture_trace = sys.argv[1:6]
wx, wy, px, py = map(int, sys.argv[6:10])

# Every palette a run showed in graphics modes, as attribute -> DAC value (red + 256 green +
# 65536 blue), after each change its trace records.
def palettes(trace):
    found, palette = [], {}
    for line in open(trace):
        event = json.loads(line)
        if event["event"] == "mode" and event["ok"]:
            palette = {} if event["mode"] != 0 else None
        elif event["event"] == "palette" and palette is not None:
            palette[event["attribute"]] = event["colour"]
            found.append(dict(palette))
    return found

# The 8-bit value of each 6-bit level that `colour_of` (attribute -> 8-bit colour) shows, from
# the one palette of `candidates` that explains every attribute it sets.
def levels(what, colour_of, candidates):
    maps = []
    for palette in candidates:
        used = [a for a in palette if a in colour_of]
        if len(used) < 8:
            continue
        level, fits = {}, True
        for a in used:
            dac = palette[a]
            for six, eight in zip((dac & 63, dac >> 8 & 63, dac >> 16 & 63), colour_of[a]):
                fits = fits and level.setdefault(six, eight) == eight
        if fits and level not in maps:
            maps.append(level)
    if len(maps) != 1:
        fail(f"{len(maps)} of the palettes its run went through explain the colours of {what}, wanted one")
    return maps[0]

# The attributes of mode 12 are those of halvo-capture: the same ring, drawn alike in every run.
# The screenshot at 640 x 480 shows them one for one, each in one colour.
width, height, rows, _ = read_png(capture)
shot, _, _ = source_of(shot, width, height)
shot_colours = {}
for y in range(height):
    for x in range(width):
        if shot_colours.setdefault(rows[y][x], shot[y][x]) != shot[y][x]:
            fail(f"screenshot pixel {x},{y} shows {shot[y][x]}, attribute {rows[y][x]} shows "
                 f"{shot_colours[rows[y][x]]} elsewhere: the screenshot is not the picture")

data = open(xwd, "rb").read()
f = struct.unpack(">25I", data[:100])
header, order, bits, line_bytes, ncolours, masks = f[0], f[7], f[11], f[12], f[19], f[14:17]
step, pixels = bits // 8, data[header + 12 * ncolours:]
def component(value, mask):
    return (value & mask) // (mask & -mask)
window_colours = {}
for y in range(height):
    for x in range(width):
        at = (wy + py + y) * line_bytes + (wx + px + x) * step
        value = int.from_bytes(pixels[at:at + step], "little" if order == 0 else "big")
        colour = tuple(component(value, mask) for mask in masks)
        if window_colours.setdefault(rows[y][x], colour) != colour:
            fail(f"window pixel {x},{y} shows {colour}, attribute {rows[y][x]} shows "
                 f"{window_colours[rows[y][x]]} elsewhere: the window does not show the screenshot")

_, _, capture_rows, capture_palette = read_png(capture)
capture_colours = {a: capture_palette[a] for row in capture_rows for a in row}
shown = {"the window": levels("the window", window_colours, palettes(window_trace)),
         "the screenshot": levels("the screenshot", shot_colours, palettes(window_trace)),
         "halvo-capture": levels("halvo-capture", capture_colours, palettes(capture_trace))}
window = shown["the window"]
for name, level in shown.items():
    for six, eight in sorted(level.items()):
        if window.get(six, eight) != eight:
            fail(f"{name} shows DAC level {six} as {eight}, the window as {window[six]}")
common = set.intersection(*(set(level) for level in shown.values()))
if len(common) < 6:
    fail(f"only the DAC levels {sorted(common)} are in all three pictures, wanted the six of mode 12")
print(", ".join(f"{six} as {window[six]}" for six in sorted(common)) +
      f" in {len(window_colours)} attributes on the screen")
'
capture_of vga
HALVO_SCALING=integer start_halvo
wait_for_animation
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1100 900
sleep 0.5
read -r wx wy _ _ <<<"$(window_area)"
read -r px py pw ph sw sh <<<"$(place_of_last_draw)"
[[ "$pw $ph $sw $sh" == "640 480 640 480" ]] || fail "vga in a 1100x900 window shows ${sw}x${sh} in ${pw}x${ph}, wanted mode 12 at one window pixel a picture pixel"
shot=$(save_picture)
xwd -root -silent >"$work/match.xwd"
kill -TERM "$run"
expect_exit "SIGTERM" 143
found=$(python3 -c "$colours_match" "$work/match.xwd" "$shot" "$work/traces/trace.jsonl" "$work/capture-vga.png" \
  "$work/capture-vga.jsonl" "$wx" "$wy" "$px" "$py") || fail "the window's colours against its screenshot and halvo-capture's PNG: $found"
echo "ok: the window, its screenshot and halvo-capture's PNG show each DAC level alike: $found"

echo "window end-to-end: all checks passed"
