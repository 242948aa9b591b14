# Screenshots of a terminal window showing the picture in pixels (xwd -id of the window), for the
# sixel and kitty end-to-end scripts:
#   terminal_shots.py lit SHOT             prints "LIT COLOURS": the pixels not black, and the
#                                          distinct colours with at least 200 pixels
#   terminal_shots.py moved SHOT_A SHOT_B  prints "LIT_A LIT_B SAME RECOLOURED": SAME the pixels
#                                          lit in both or in neither, per mille; RECOLOURED the
#                                          pixels lit in both in other colours
#   terminal_shots.py match SHOT PNG       the shown picture against halvo-capture's PNG of it:
#                                          prints what matched, or what did not and exits 1
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import fail, read_png, read_xwd  # noqa: E402

BLACK = (0, 0, 0)


def lit(path):
    counts = {}
    for row in read_xwd(path):
        for pixel in row:
            if pixel != BLACK:
                counts[pixel] = counts.get(pixel, 0) + 1
    print(sum(counts.values()), sum(1 for c in counts.values() if c >= 200))


def moved(path_a, path_b):
    a, b = read_xwd(path_a), read_xwd(path_b)
    lit_a = lit_b = same = recoloured = total = 0
    for row_a, row_b in zip(a, b):
        for pa, pb in zip(row_a, row_b):
            on_a, on_b = pa != BLACK, pb != BLACK
            lit_a += on_a
            lit_b += on_b
            same += on_a == on_b
            recoloured += on_a and on_b and pa != pb
            total += 1
    print(lit_a, lit_b, same * 1000 // max(total, 1), recoloured)


def box(points):
    if not points:
        fail("nothing lit to line up")
    return (min(p[0] for p in points), min(p[1] for p in points),
            max(p[0] for p in points) + 1, max(p[1] for p in points) + 1)


def match(shot, png):
    # The lit parts lined up by their bounding boxes (the picture at its own size, or scaled:
    # each shown pixel is read at its place in the picture), each attribute shown in one colour
    # (a step being drawn may leave a few pixels behind), and the background black. Two
    # attributes may show one colour at a moment: the rotation's list of colours can hold one
    # twice. A scaled picture is judged away from its attributes' edges, where scaling chooses.
    shown = read_xwd(shot)
    width, height, attributes, palette = read_png(png)
    sx0, sy0, sx1, sy1 = box([(x, y) for y, row in enumerate(shown) for x, p in enumerate(row)
                              if p != BLACK])
    cx0, cy0, cx1, cy1 = box([(x, y) for y, row in enumerate(attributes)
                              for x, a in enumerate(row) if palette[a] != BLACK])
    across, down = (sx1 - sx0) / (cx1 - cx0), (sy1 - sy0) / (cy1 - cy0)
    scaled = abs(across - 1) > 0.01 or abs(down - 1) > 0.01

    def inside(x, y):  # an attribute's pixel with its neighbours all of its attribute
        if not scaled:
            return True
        a = attributes[y][x]
        return all(0 <= y + dy < height and 0 <= x + dx < width and attributes[y + dy][x + dx] == a
                   for dy in (-1, 0, 1) for dx in (-1, 0, 1))

    seen = {}
    total_wanted = 0
    for y in range(height):
        for x in range(width):
            if not inside(x, y):
                continue
            total_wanted += 1
            at_y = sy0 + int((y - cy0 + 0.5) * down)
            at_x = sx0 + int((x - cx0 + 0.5) * across)
            if 0 <= at_y < len(shown) and 0 <= at_x < len(shown[at_y]):
                colours = seen.setdefault(attributes[y][x], {})
                colour = shown[at_y][at_x]
                colours[colour] = colours.get(colour, 0) + 1
    total = sum(sum(c.values()) for c in seen.values())
    if total < total_wanted * 9 // 10:
        fail(f"the picture is not all on the screen ({total} pixels)")
    pure = sum(max(c.values()) for c in seen.values())
    if pure * 1000 < total * 995:
        fail(f"only {pure} of {total} pixels show their attribute's one colour")
    if max(seen[0], key=seen[0].get) != BLACK:
        fail("the background is not black")
    shown_attributes = sum(1 for c in seen.values() if sum(c.values()) >= 100)
    size = f", scaled to {sx1 - sx0} x {sy1 - sy0}" if scaled else ""
    print(f"{pure} of {total} pixels in their attribute's colour, {shown_attributes} attributes"
          + size)


commands = {"lit": (lit, 1), "moved": (moved, 2), "match": (match, 2)}
if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) != commands[sys.argv[1]][1] + 2:
    fail("usage: terminal_shots.py lit SHOT | moved SHOT_A SHOT_B | match SHOT PNG")
commands[sys.argv[1]][0](*sys.argv[2:])
