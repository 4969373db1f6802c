#!/usr/bin/env python3
"""Draws the home-screen icons of the web app from the game's mark (web/icon.svg: filled
polygons on a 100 x 100 box) as PNG files: any-purpose icons of the given sizes on the page's
colour with rounded corners, and a maskable one whose mark keeps inside the safe circle (the
middle 80 %) on a full square, as launchers cut it to their own shapes.

usage: web/make_icons.py SVG OUT_DIR BACKGROUND"""

import math
import re
import struct
import sys
import zlib

SUB = 4  # sample rows per pixel; across a row coverage is exact


def read_mark(svg_text):
    """The mark's polygons as (points, (r, g, b)), in the order drawn."""
    shapes = []
    for m in re.finditer(r'<polygon\s+points="([^"]+)"\s+fill="#([0-9a-fA-F]{6})"', svg_text):
        numbers = [float(v) for v in re.split(r"[\s,]+", m.group(1).strip())]
        if len(numbers) < 6 or len(numbers) % 2:
            raise ValueError("a polygon of the mark has no proper points: " + m.group(1))
        points = list(zip(numbers[0::2], numbers[1::2]))
        colour = tuple(int(m.group(2)[i:i + 2], 16) for i in (0, 2, 4))
        shapes.append((points, colour))
    if not shapes:
        raise ValueError("the mark has no polygons")
    return shapes


def span(points, y):
    """Where the row y crosses a convex polygon: (left, right), or None."""
    xs = []
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    if len(xs) < 2:
        return None
    return min(xs), max(xs)


def rounded_square(size, radius):
    """The background's outline as a polygon (its corners as arcs of a few points)."""
    points = []
    for cx, cy, start in ((size - radius, radius, -90), (size - radius, size - radius, 0),
                          (radius, size - radius, 90), (radius, radius, 180)):
        for k in range(9):
            a = math.radians(start + k * 90 / 8)
            points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return points


def draw(size, shapes, background, mark_box, rounded):
    """RGBA rows of one icon: the background, then each polygon scaled into mark_box."""
    left, top, extent = mark_box
    scale = extent / 100.0
    layers = []
    if rounded:
        layers.append((rounded_square(size, size * 0.18), background))
    else:
        layers.append(([(0, 0), (size, 0), (size, size), (0, size)], background))
    for points, colour in shapes:
        layers.append(([(left + x * scale, top + y * scale) for x, y in points], colour))
    pixels = bytearray(size * size * 4)
    for row in range(size):
        cover = [[0.0] * size for _ in layers]
        for s in range(SUB):
            y = row + (s + 0.5) / SUB
            for li, (points, _) in enumerate(layers):
                hit = span(points, y)
                if not hit:
                    continue
                x0, x1 = max(hit[0], 0.0), min(hit[1], float(size))
                line = cover[li]
                for px in range(int(x0), min(int(math.ceil(x1)), size)):
                    line[px] += (min(x1, px + 1) - max(x0, px)) / SUB
        for px in range(size):
            r = g = b = a = 0.0
            for li, (_, colour) in enumerate(layers):
                c = min(cover[li][px], 1.0)
                if c <= 0:
                    continue
                # Premultiplied "over" of each layer on what is below it.
                r = colour[0] * c + r * (1 - c)
                g = colour[1] * c + g * (1 - c)
                b = colour[2] * c + b * (1 - c)
                a = c + a * (1 - c)
            o = (row * size + px) * 4
            if a > 0:
                pixels[o:o + 4] = bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
    return pixels


def png(size, pixels):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 4 or not re.fullmatch(r"#[0-9a-fA-F]{6}", argv[3]):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        shapes = read_mark(f.read())
    background = tuple(int(argv[3][i:i + 2], 16) for i in (1, 3, 5))
    out = argv[2]
    for size in (192, 512):
        # The mark fills 80 % of a rounded square.
        pixels = draw(size, shapes, background, (size * 0.1, size * 0.1, size * 0.8), True)
        with open("%s/icon-%d.png" % (out, size), "wb") as f:
            f.write(png(size, pixels))
    size = 512
    # Inside the safe circle (radius 40 % of the side), measured from the mark's own points.
    reach = max(math.hypot(x - 50, y - 50) for points, _ in shapes for x, y in points) / 100
    extent = size * 0.4 / reach
    pixels = draw(size, shapes, background, ((size - extent) / 2, (size - extent) / 2, extent), False)
    with open("%s/icon-maskable-512.png" % out, "wb") as f:
        f.write(png(size, pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
