# The window scripts' checks of what the X server shows and of the files halvo wrote, with no
# library but Python's own (support/pictures.py reads the PNGs). Each prints what it found; a
# fault is one line and status 1.
#   window_checks.py colours XWD AREA X Y W H
#       prints the distinct colours other than black in that area of a screen dump, and writes
#       the area's pixels to the file AREA (two areas compare with cmp)
#   window_checks.py close WINDOW
#       asks the window to close as a window manager does (WM_PROTOCOLS, WM_DELETE_WINDOW)
#   window_checks.py layout XWD PNG sharp|integer WX WY WW WH PX PY PW PH
#       the window at WX,WY (WW x WH) of the screen dump shows halvo-capture's indexed PNG scaled
#       into the place PX,PY (PW x PH) of the window, black round it, evenly
#   window_checks.py screenshot SHOT CAPTURE
#       a Ctrl+F5 screenshot is the picture of CAPTURE at 4:3 with square pixels
#   window_checks.py palettes XWD SHOT TRACE CAPTURE CAPTURE_TRACE WX WY PX PY
#       the window's pixels, its screenshot and halvo-capture's PNG show each DAC level alike
#   window_checks.py fills XWD WIDTH HEIGHT
#       a screenshot of a window of WIDTH x HEIGHT that another client gave halvo (xwd -id): the
#       picture fills the largest 4:3 area centred in it, black round it and none of the owner's
#       grey left; prints the colours of its middle row
#   window_checks.py screen XWD
#       a dump of a 1280 x 1024 screen that halvo draws on as a screensaver: the ring in its
#       colours fills the 1280 x 960 picture between black bars 32 rows high; prints the colours
#       of the middle row
#   window_checks.py redraws STDERR SHOTS
#       the shots (SHOTS/NAME.xwd of the window, SHOTS/NAME.times when each began and ended)
#       show the same two pictures in the steps SDL drew and those the server copied; status 2
#       while the shots have not caught all four kinds yet
#   window_checks.py silent-display
#       listens on the abstract socket of a free X display number and never answers; prints
#       the number once it listens, then waits (ten minutes, or until killed)
import ctypes
import hashlib
import json
import os
import re
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import fail, read_png, read_xwd  # noqa: E402


class Screen:
    """A screen dump that xwd wrote: its header fields and its pixels' bytes."""

    def __init__(self, path):
        data = open(path, "rb").read()
        f = struct.unpack(">25I", data[:100])
        self.depth, self.width, self.height, self.order = f[3], f[4], f[5], f[7]
        self.bits, self.line, self.masks = f[11], f[12], f[14:17]
        self.step = self.bits // 8
        self.pixels = data[f[0] + 12 * f[19]:]


def colours(path, out, x, y, w, h):
    screen = Screen(path)
    x, y, w, h = int(x), int(y), int(w), int(h)
    step = screen.step
    area, found = bytearray(), set()
    for row in range(max(0, y), min(screen.height, y + h)):
        start = row * screen.line
        part = screen.pixels[start + step * max(0, x): start + step * min(screen.width, x + w)]
        area += part
        for i in range(0, len(part), step):
            found.add(bytes(part[i:i + 3]))
    open(out, "wb").write(area)
    found.discard(b"\0\0\0")
    print(len(found))


def close(window):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the display to close the window")
    window = int(window)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def source_of(png, source_width, source_height):
    """A screenshot (the picture as the window shows it, WIDTH x HEIGHT) as its source of
    source_width x source_height: the colour at the middle of each source pixel, which covers
    at least that output pixel alone. Rows of (red, green, blue); also the screenshot's size."""
    width, height, rows, palette = read_png(png)
    colour = (lambda v: palette[v]) if palette else (lambda v: v)
    source = [[colour(rows[(2 * sy + 1) * height // (2 * source_height)]
                      [(2 * sx + 1) * width // (2 * source_width)])
               for sx in range(source_width)] for sy in range(source_height)]
    return source, width, height


def layout(xwd, png, mode, *place):
    # Every output pixel covers a stretch of the source on each axis; where that lies in one
    # source pixel it must show exactly that pixel's attribute's colour (each attribute one
    # colour throughout), and where it crosses into the next it must be the blend of the two by
    # area, within rounding. A dropped, doubled or shifted row or column, or a block one pixel
    # too wide or too narrow, shows another attribute's colour where one is due. With
    # "integer", no pixel may blend.
    wx, wy, ww, wh, px, py, pw, ph = map(int, place)
    width, height, rows, _ = read_png(png)
    screen = Screen(xwd)

    def shown(x, y):
        at = (wy + y) * screen.line + (wx + x) * screen.step
        return screen.pixels[at:at + 3]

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
    if mode == "integer" and (pw % width or ph % height):
        fail(f"--scaling integer shows {width}x{height} in {pw}x{ph}: not whole multiples")

    # Black round the picture.
    for y in range(wh):
        for x in (range(ww) if y < py or y >= py + ph else [*range(px), *range(px + pw, ww)]):
            if shown(x, y) != b"\0\0\0":
                fail(f"the window pixel {x},{y} outside the picture {pw}x{ph}+{px}+{py} shows "
                     f"{shown(x, y).hex()}, not black")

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
                fail(f"output pixel {x},{y} shows {colour.hex()} where source pixel {sx},{sy} "
                     f"(attribute {attribute}) is due, which shows {known.hex()} elsewhere: a row "
                     "or column is missing, doubled or shifted")
    # The blended pixels: the area-weighted mix of the source pixels they cover.
    worst = 0
    for y, (sy, row_share) in enumerate(lines):
        for x, (sx, column_share) in enumerate(columns):
            if not row_share and not column_share:
                continue
            sx1, sy1 = min(sx + 1, width - 1), min(sy + 1, height - 1)
            parts = [(rows[sy][sx], (1 - column_share) * (1 - row_share)),
                     (rows[sy][sx1], column_share * (1 - row_share)),
                     (rows[sy1][sx], (1 - column_share) * row_share),
                     (rows[sy1][sx1], column_share * row_share)]
            colour = shown(px + x, py + y)
            for c in range(3):
                want = sum(colour_of.get(a, b"\0\0\0")[c] * share for a, share in parts if share)
                worst = max(worst, abs(colour[c] - want))
                if abs(colour[c] - want) > 3:
                    fail(f"output pixel {x},{y} at the edge of source pixels {sx},{sy} and "
                         f"{sx1},{sy1} shows {colour.hex()}, not their mix by area")
    # The output columns that each source column mostly fills.
    blocks = [0] * width
    for sx, share in columns:
        blocks[sx + 1 if share > 0.5 else sx] += 1
    if max(blocks) - min(blocks) > 1:
        fail(f"blocks of {min(blocks)} to {max(blocks)} output columns: uneven")
    print(f"{width}x{height} in {pw}x{ph}: blocks {min(blocks)}-{max(blocks)} pixels wide, "
          f"{blended_columns} blended columns and {blended_rows} blended rows, each within "
          f"{worst:.1f} of its mix by area")


def screenshot(png, capture):
    # The middle of each source pixel shows its attribute, each attribute in one colour
    # throughout (a squashed, stretched or shifted picture puts other attributes' pixels
    # there), and the screenshot is a whole multiple of 640 x 480 with square pixels.
    source_width, source_height, attributes, _ = read_png(capture)
    source, width, height = source_of(png, source_width, source_height)
    colour_of = {}
    for y in range(source_height):
        for x in range(source_width):
            a = attributes[y][x]
            if colour_of.setdefault(a, source[y][x]) != source[y][x]:
                fail(f"its source pixel {x},{y} shows {source[y][x]}, attribute {a} shows "
                     f"{colour_of[a]} elsewhere")
    if width * 3 != height * 4 or width % 640:
        fail(f"the screenshot is {width}x{height}, not a whole multiple of 640x480")
    data = open(png, "rb").read()
    at = data.find(b"pHYs")
    if at >= 0 and data[at + 4:at + 8] != data[at + 8:at + 12]:
        fail("the screenshot says its pixels are not square (pHYs)")
    print(f"{width}x{height} for {source_width}x{source_height}, {len(colour_of)} attributes "
          "each in one colour")


def traced_palettes(trace):
    """Every palette a run showed in graphics modes, as attribute -> DAC value (red + 256 green
    + 65536 blue), after each change its trace records."""
    found, palette = [], {}
    for line in open(trace):
        event = json.loads(line)
        if event["event"] == "mode" and event["ok"]:
            palette = {} if event["mode"] != 0 else None
        elif event["event"] == "palette" and palette is not None:
            palette[event["attribute"]] = event["colour"]
            found.append(dict(palette))
    return found


def levels(what, colour_of, candidates):
    """The 8-bit value of each 6-bit level that colour_of (attribute -> 8-bit colour) shows,
    from the one palette of candidates that explains every attribute it sets."""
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
        fail(f"{len(maps)} of the palettes its run went through explain the colours of {what}, "
             "wanted one")
    return maps[0]


def palettes(xwd, shot, window_trace, capture, capture_trace, *place):
    # The palette moves on between the screenshot and the screen grab, and halvo-capture's run
    # is another one, so each picture is matched against the palettes its run's trace went
    # through: the one palette that explains all its colours says what it made of each level.
    wx, wy, px, py = map(int, place)
    # The attributes of mode 12 are those of halvo-capture: the same ring, drawn alike in every
    # run. The screenshot at 640 x 480 shows them one for one, each in one colour.
    width, height, rows, capture_palette = read_png(capture)
    shot, _, _ = source_of(shot, width, height)
    shot_colours = {}
    for y in range(height):
        for x in range(width):
            if shot_colours.setdefault(rows[y][x], shot[y][x]) != shot[y][x]:
                fail(f"screenshot pixel {x},{y} shows {shot[y][x]}, attribute {rows[y][x]} shows "
                     f"{shot_colours[rows[y][x]]} elsewhere: the screenshot is not the picture")

    screen = Screen(xwd)

    def component(value, mask):
        return (value & mask) // (mask & -mask)
    window_colours = {}
    for y in range(height):
        for x in range(width):
            at = (wy + py + y) * screen.line + (wx + px + x) * screen.step
            value = int.from_bytes(screen.pixels[at:at + screen.step],
                                   "little" if screen.order == 0 else "big")
            colour = tuple(component(value, mask) for mask in screen.masks)
            if window_colours.setdefault(rows[y][x], colour) != colour:
                fail(f"window pixel {x},{y} shows {colour}, attribute {rows[y][x]} shows "
                     f"{window_colours[rows[y][x]]} elsewhere: the window does not show the "
                     "screenshot")

    capture_colours = {a: capture_palette[a] for row in rows for a in row}
    shown = {"the window": levels("the window", window_colours, traced_palettes(window_trace)),
             "the screenshot": levels("the screenshot", shot_colours,
                                      traced_palettes(window_trace)),
             "halvo-capture": levels("halvo-capture", capture_colours,
                                     traced_palettes(capture_trace))}
    window = shown["the window"]
    for name, level in shown.items():
        for six, eight in sorted(level.items()):
            if window.get(six, eight) != eight:
                fail(f"{name} shows DAC level {six} as {eight}, the window as {window[six]}")
    common = set.intersection(*(set(level) for level in shown.values()))
    if len(common) < 6:
        fail(f"only the DAC levels {sorted(common)} are in all three pictures, wanted the six "
             "of mode 12")
    print(", ".join(f"{six} as {window[six]}" for six in sorted(common)) +
          f" in {len(window_colours)} attributes on the screen")


def fills(xwd, width, height):
    rows = read_xwd(xwd)
    width, height = int(width), int(height)
    if (len(rows[0]), len(rows)) != (width, height):
        fail(f"the window is {len(rows[0])} x {len(rows)}, not {width} x {height}")
    # The largest 4:3 area, in whole pixels of even size or not: its edges within 2 pixels.
    place_w, place_h = ((width, width * 3 // 4) if width * 3 <= height * 4
                        else (height * 4 // 3, height))
    left, top = (width - place_w) // 2, (height - place_h) // 2
    lit = [(x, y) for y in range(0, height, 2) for x in range(0, width, 2)
           if rows[y][x] != (0, 0, 0)]
    if not lit:
        fail("the window shows nothing but black")
    if any(p == (128, 128, 128) for row in rows for p in row[::7]):
        fail("the owner's grey shows: the window is not painted whole")
    xs, ys = [x for x, _ in lit], [y for _, y in lit]
    if (min(xs) < left - 2 or max(xs) > left + place_w + 2 or min(ys) < top - 2 or
            max(ys) > top + place_h + 2):
        fail(f"something is painted outside the picture's place {place_w} x {place_h} at "
             f"{left},{top}: x {min(xs)}-{max(xs)}, y {min(ys)}-{max(ys)}")
    # The ring is large: it spans most of the picture's width.
    if max(xs) - min(xs) < place_w // 2:
        fail(f"the ring spans only x {min(xs)}-{max(xs)} of a {place_w}-pixel picture")
    print(sorted(set(rows[height // 2])))


def screen(xwd):
    rows = read_xwd(xwd)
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


def redraws(stderr, shots):
    draw = re.compile(r"^halvo-perf: draw (\d+) at ([0-9.]+) mode (\d+) colours \d+ pixels (\d+) "
                      r"took (\d+) us place (\d+ \d+ \d+ \d+) .* in (\d+) areas")
    draws = []
    for line in open(stderr):
        m = draw.match(line)
        if m and int(m[3]) != 0 and m[6] == "0 0 1280 960":
            draws.append({"at": float(m[2]), "took": int(m[5]) / 1e6, "pixels": int(m[4]),
                          "whole": m[7] == "1"})
    # The steps drawn through SDL: a whole draw and the next one (the pair goes to the server
    # at the third at the earliest); those from the fourth after it on until the next whole
    # draw: the server.
    kind, since = [], None
    for d in draws:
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
        # The step shown throughout the shot: drawn (and sent) before it began, the next not
        # before it ended; a shot across a step tells nothing.
        within = [i for i, d in enumerate(draws)
                  if d["at"] + d["took"] + 0.005 < began and
                  (i + 1 == len(draws) or draws[i + 1]["at"] > ended)]
        if not within or kind[within[-1]] is None:
            continue
        i = within[-1]
        screen = Screen(os.path.join(shots, name[:-6] + ".xwd"))
        if (screen.width, screen.height, screen.depth) != (1280, 960, 24):
            fail(f"FAIL: {name[:-6]} is {screen.width} x {screen.height} at depth "
                 f"{screen.depth}, not the 1280 x 960 window of 24 bits")
        picture = hashlib.sha1(screen.pixels).hexdigest()
        phase = draws[i]["pixels"] % 2
        pictures.setdefault(picture, name[:-6])
        seen.setdefault((kind[i], phase), set()).add(picture)
    for (k, phase), found in sorted(seen.items()):
        if len(found) > 1:
            fail(f"FAIL: the {k} steps of phase {phase} show {len(found)} different pictures: "
                 + ", ".join(pictures[p] for p in found))
    need = [("sdl", 0), ("sdl", 1), ("server", 0), ("server", 1)]
    if any(key not in seen for key in need):
        sys.exit(2)  # not all seen yet
    for phase in (0, 1):
        if seen[("sdl", phase)] != seen[("server", phase)]:
            sdl, server = (pictures[next(iter(seen[(k, phase)]))] for k in ("sdl", "server"))
            fail(f"FAIL: in phase {phase} the server's copy ({server}) differs from SDL's ({sdl})")
    if seen[("sdl", 0)] == seen[("sdl", 1)]:
        fail("FAIL: the two phases show the same picture: the redraws do not alternate")
    print(f"window_redraws: both phases alike through SDL and through the server "
          f"({sum(1 for n in os.listdir(shots) if n.endswith('.xwd'))} shots)")


def silent_display():
    # An abstract X socket, as Xlib tries first, of a display number nobody uses.
    for number in range(90, 400):
        s = socket.socket(socket.AF_UNIX)
        try:
            s.bind("\0/tmp/.X11-unix/X%d" % number)
        except OSError:
            continue
        s.listen(16)
        print(number, flush=True)
        time.sleep(600)
        return
    fail("no free display number from 90 to 399")


commands = {"colours": (colours, 6), "close": (close, 1), "layout": (layout, 11),
            "screenshot": (screenshot, 2), "palettes": (palettes, 9), "fills": (fills, 3), "screen": (screen, 1),
            "redraws": (redraws, 2),
            "silent-display": (silent_display, 0)}
if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) != commands[sys.argv[1]][1] + 2:
    fail("usage: window_checks.py " + " | ".join(commands) + " ARGUMENT... (see the file's top)")
commands[sys.argv[1]][0](*sys.argv[2:])
