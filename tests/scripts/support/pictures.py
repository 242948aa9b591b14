# Pictures for the end-to-end checks, read without any library: fail, and read_png for an
# indexed PNG of 1, 2, 4 or 8 bits a pixel or an 8-bit RGB one (its size, its rows of indices, or
# of colours for RGB, and its palette of (red, green, blue) bytes); read_xwd for a screenshot
# that xwd wrote of a 24-bit screen (its rows of (red, green, blue)).
import struct, sys, zlib

def fail(message):
    print(message)
    sys.exit(1)

def read_png(png):
    data = open(png, "rb").read()
    at, idat, width, palette = 8, b"", 0, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if colour_type not in (2, 3):
        fail(f"{png} is neither indexed nor RGB (colour type {colour_type})")
    bpp = 3 if colour_type == 2 else 1  # bytes a pixel for the filters
    raw, stride = zlib.decompress(idat), (width * depth * bpp + 7) // 8
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if colour_type == 2:
            rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(width)])
        else:
            per, mask = 8 // depth, (1 << depth) - 1
            rows.append([(line[x // per] >> (8 - depth * (x % per + 1))) & mask for x in range(width)])
        previous = line
    return width, height, rows, palette

def read_xwd(path, width_limit=None, height_limit=None):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    size, width, height, bytes_per_line, colours = header[0], header[4], header[5], header[12], header[19]
    if width_limit is not None: width = min(width, width_limit)
    if height_limit is not None: height = min(height, height_limit)
    at = size + colours * 12
    rows = []
    for y in range(height):
        line = data[at + y * bytes_per_line: at + y * bytes_per_line + 4 * width]
        # A 24-bit screen stores each pixel as blue, green, red and a spare byte.
        rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), 4)])
    return rows
