#!/usr/bin/env python3
"""Draws the plug-in's icon set from its shape files.

    make_icons.py <shape-folder> <output-folder> [sheet.png]

Every "<name>.shapes" file of the shape folder (besides "palette.shapes",
which names the colours all icons share) becomes "<name>.ico" in the output
folder, holding a 16 x 16 and a 32 x 32 image of 32-bit colour with alpha.
With a third argument it also writes a PNG sheet of the whole set.

A shape file lists layers, painted in order, in a 16 x 16 square (x to the
right, y down; the pixel (i, j) covers [i, i+1) x [j, j+1)):

    rect    COLOUR x0 y0 x1 y1 [radius]
    circle  COLOUR cx cy r
    ellipse COLOUR cx cy rx ry
    ring    COLOUR cx cy r width          a circle's band, centred on r
    poly    COLOUR x y x y x y ...
    line    COLOUR width x y x y ...      a stroke with round ends
    link    COLOUR ax ay bx by inner outer the band around a segment
    include NAME                          the layers of "NAME.part"

COLOUR is #RRGGBB, #RRGGBBAA or a name from the palette. A line starting
with '#' is a comment. Both sizes are
drawn from the same shapes with the same sample density (8 x 8 samples per
unit of the square), so the output depends on the shape files alone: the
same files give the same bytes on every machine.
"""
import math
import os
import struct
import sys
import zlib

SAMPLES_PER_UNIT = 8
SIZES = (16, 32)


def parse_colour(text, palette):
    if text in palette:
        return palette[text]
    if not text.startswith("#") or len(text) not in (7, 9):
        raise ValueError("not a colour: " + text)
    value = text[1:]
    rgba = [int(value[i:i + 2], 16) for i in range(0, len(value), 2)]
    if len(rgba) == 3:
        rgba.append(255)
    return tuple(rgba)


def read_lines(path):
    """The words of each line; blank lines and lines starting with '#' are skipped."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if words and not words[0].startswith("#"):
                yield number, words


def read_palette(path):
    palette = {}
    for number, words in read_lines(path):
        if words[0] != "colour" or len(words) != 3:
            raise ValueError("%s:%d: expected 'colour NAME #RRGGBB'" % (path, number))
        palette[words[1]] = parse_colour(words[2], {})
    return palette


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


def inside_polygon(px, py, points):
    inside = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def make_shape(kind, args):
    """Returns (test(x, y) -> bool, bounding box) for a layer."""
    if kind == "rect":
        x0, y0, x1, y1 = args[:4]
        r = args[4] if len(args) > 4 else 0.0

        def test(x, y):
            if x < x0 or x >= x1 or y < y0 or y >= y1:
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        return test, (x0, y0, x1, y1)
    if kind == "circle":
        cx, cy, r = args
        return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r, cy - r, cx + r, cy + r)
    if kind == "ellipse":
        cx, cy, rx, ry = args
        return (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0), (cx - rx, cy - ry, cx + rx, cy + ry)
    if kind == "ring":
        cx, cy, r, w = args
        lo, hi = r - w / 2, r + w / 2
        return (lambda x, y: lo * lo <= (x - cx) ** 2 + (y - cy) ** 2 <= hi * hi), (cx - hi, cy - hi, cx + hi, cy + hi)
    if kind == "poly":
        points = list(zip(args[0::2], args[1::2]))
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return (lambda x, y: inside_polygon(x, y, points)), (min(xs), min(ys), max(xs), max(ys))
    if kind == "line":
        half = args[0] / 2
        points = list(zip(args[1::2], args[2::2]))
        segments = list(zip(points, points[1:])) or [(points[0], points[0])]
        xs, ys = [p[0] for p in points], [p[1] for p in points]

        def test(x, y):
            return any(segment_distance(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in segments)
        return test, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)
    if kind == "link":
        ax, ay, bx, by, inner, outer = args
        return ((lambda x, y: inner <= segment_distance(x, y, ax, ay, bx, by) <= outer),
                (min(ax, bx) - outer, min(ay, by) - outer, max(ax, bx) + outer, max(ay, by) + outer))
    raise ValueError("unknown shape " + kind)


ARGUMENT_COUNTS = {"rect": (4, 5), "circle": (3, 3), "ellipse": (4, 4), "ring": (4, 4), "line": (3, 999),
                   "link": (6, 6), "poly": (6, 999)}


def read_shapes(path, palette):
    layers = []
    for number, words in read_lines(path):
        kind = words[0]
        if kind == "include" and len(words) == 2:
            layers += read_shapes(os.path.join(os.path.dirname(path), words[1] + ".part"), palette)
            continue
        if kind not in ARGUMENT_COUNTS:
            raise ValueError("%s:%d: unknown shape '%s'" % (path, number, kind))
        args = [float(w) for w in words[2:]]
        low, high = ARGUMENT_COUNTS[kind]
        if not low <= len(args) <= high or (kind in ("poly", "line") and len(args) % 2 != (1 if kind == "line" else 0)):
            raise ValueError("%s:%d: wrong number of values for %s" % (path, number, kind))
        test, box = make_shape(kind, args)
        layers.append((parse_colour(words[1], palette), test, box))
    return layers


def render(layers, size):
    """Straight-alpha RGBA rows, top row first."""
    scale = size / 16.0
    per_pixel = max(1, int(SAMPLES_PER_UNIT / scale))
    step = 1.0 / per_pixel
    offsets = [(i + 0.5) * step for i in range(per_pixel)]
    total = per_pixel * per_pixel
    # Premultiplied colour and alpha per pixel, painted layer over layer.
    canvas = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for (r, g, b, a), test, (bx0, by0, bx1, by1) in layers:
        alpha = a / 255.0
        px0, py0 = max(0, int(math.floor(bx0 * scale))), max(0, int(math.floor(by0 * scale)))
        px1, py1 = min(size, int(math.ceil(bx1 * scale)) + 1), min(size, int(math.ceil(by1 * scale)) + 1)
        for py in range(py0, py1):
            row = canvas[py]
            for px in range(px0, px1):
                hits = 0
                for oy in offsets:
                    y = (py + oy) / scale
                    for ox in offsets:
                        if test((px + ox) / scale, y):
                            hits += 1
                if hits == 0:
                    continue
                cover = alpha * hits / total
                cell = row[px]
                keep = 1.0 - cover
                cell[0] = r / 255.0 * cover + cell[0] * keep
                cell[1] = g / 255.0 * cover + cell[1] * keep
                cell[2] = b / 255.0 * cover + cell[2] * keep
                cell[3] = cover + cell[3] * keep
    pixels = []
    for row in canvas:
        out = []
        for cr, cg, cb, ca in row:
            a8 = int(round(ca * 255))
            if a8 == 0:
                out.append((0, 0, 0, 0))
            else:
                out.append(tuple(min(255, int(round(c / ca * 255))) for c in (cr, cg, cb)) + (a8,))
        pixels.append(out)
    return pixels


def ico_image(pixels):
    """One icon image: BITMAPINFOHEADER, bottom-up BGRA rows, the AND mask."""
    size = len(pixels)
    mask_row = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico_file(images):
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    blobs = []
    for pixels in images:
        blob = ico_image(pixels)
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


# A 3 x 5 pixel font for the labels of the sheet: lower-case letters and '_'.
FONT = {
    "a": "010101111101101", "b": "110101110101110", "c": "011100100100011", "d": "110101101101110",
    "e": "111100110100111", "f": "111100110100100", "g": "011100101101011", "h": "101101111101101",
    "i": "111010010010111", "j": "001001001101010", "k": "101101110101101", "l": "100100100100111",
    "m": "101111111101101", "n": "110101101101101", "o": "010101101101010", "p": "110101110100100",
    "q": "010101101110011", "r": "110101110101101", "s": "011100010001110", "t": "111010010010010",
    "u": "101101101101111", "v": "101101101101010", "w": "101101111111101", "x": "101101010101101",
    "y": "101101010010010", "z": "111001010100111", "_": "000000000000111",
}


def sheet(named_images):
    """RGB rows: per icon a column with its name, the 16 x 16 image at its own
    size, then magnified 4 x, and the 32 x 32 image magnified 2 x, each on a
    light and a dark ground."""
    cell, label_scale = 128, 2
    grounds = ((0xF4, 0xF4, 0xF1), (0x2B, 0x2D, 0x31))
    height_per_ground = 12 + 10 + 16 + 8 + 64 + 8 + 64 + 12
    width, height = cell * len(named_images), height_per_ground * len(grounds)
    rows = [[grounds[y // height_per_ground] for _ in range(width)] for y in range(height)]

    def blend(x, y, rgba):
        r, g, b, a = rgba
        base = rows[y][x]
        rows[y][x] = tuple((c * a + d * (255 - a) + 127) // 255 for c, d in zip((r, g, b), base))

    def put(pixels, left, top, zoom):
        for j, row in enumerate(pixels):
            for i, p in enumerate(row):
                for dy in range(zoom):
                    for dx in range(zoom):
                        blend(left + i * zoom + dx, top + j * zoom + dy, p)

    for g, ground in enumerate(grounds):
        ink = (0x20, 0x22, 0x26, 255) if g == 0 else (0xE8, 0xE8, 0xE4, 255)
        for n, (name, (small, large)) in enumerate(named_images):
            left, top = n * cell, g * height_per_ground + 12
            text_left = left + (cell - (4 * len(name) - 1) * label_scale) // 2
            for k, ch in enumerate(name):
                glyph = FONT.get(ch, "0" * 15)
                for j in range(5):
                    for i in range(3):
                        if glyph[j * 3 + i] == "1":
                            for dy in range(label_scale):
                                for dx in range(label_scale):
                                    blend(text_left + (k * 4 + i) * label_scale + dx, top + j * label_scale + dy, ink)
            top += 10 + 8
            put(small, left + (cell - 16) // 2, top, 1)
            top += 16 + 8
            put(small, left + (cell - 64) // 2, top, 4)
            top += 64 + 8
            put(large, left + (cell - 64) // 2, top, 2)
    return rows


def png_file(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def write_file(path, data):
    """Replaces the file at once, so a stopped build leaves no half file."""
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    sources, output = argv[1], argv[2]
    palette = read_palette(os.path.join(sources, "palette.shapes"))
    names = sorted(f[:-len(".shapes")] for f in os.listdir(sources)
                   if f.endswith(".shapes") and f != "palette.shapes")
    os.makedirs(output, exist_ok=True)
    named_images = []
    for name in names:
        layers = read_shapes(os.path.join(sources, name + ".shapes"), palette)
        images = [render(layers, size) for size in SIZES]
        write_file(os.path.join(output, name + ".ico"), ico_file(images))
        named_images.append((name, images))
    if len(argv) == 4:
        write_file(argv[3], png_file(sheet(named_images)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
