#!/usr/bin/env python3
"""Draws the toolbar pictures and the program icon of Ulvaro as PNG files.

Every picture is a list of layers (shape, colour) in a 16 by 16 design space;
each pixel is sampled 4 by 4 times and the last layer that covers a sample
paints it, so the same design gives smooth edges at 16, 48, 64 or 128 pixels.
Run it from anywhere: it writes the files beside itself. Needs only the
standard library.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUB = 4  # samples per pixel along each axis


# --- shapes: each is a predicate on a point (x, y) of the 16 by 16 space ---

def rect(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1e-9
    return inside


def circle(cx, cy, r, hole=0.0):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        return hole * hole <= d <= r * r
    return inside


def stroke(points, w):
    """A polyline of width w with round ends and joints."""
    segs = list(zip(points, points[1:]))

    def inside(x, y):
        for (ax, ay), (bx, by) in segs:
            dx, dy = bx - ax, by - ay
            t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
            t = min(max(t, 0.0), 1.0)
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (w / 2) ** 2:
                return True
        return False
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def gear(cx, cy, outer, inner, hole, teeth):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d < hole or d > outer:
            return False
        a = (math.atan2(y - cy, x - cx) * teeth / (2 * math.pi)) % 1.0
        return d <= inner or 0.25 <= a <= 0.75
    return inside


def shifted(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


# --- colours (r, g, b, a) ---
INK = (60, 64, 72, 255)
PAPER = (252, 252, 248, 255)
PAPER_EDGE = (120, 126, 138, 255)
GREEN = (46, 150, 60, 255)
RED = (205, 45, 40, 255)
BLUE = (38, 110, 200, 255)
GREY = (96, 104, 116, 255)
WHITE = (255, 255, 255, 255)
YELLOW = (247, 210, 60, 255)
DARK = (40, 44, 52, 255)


def page(x0=2.5, y0=1.5, x1=11.5, y1=14.5):
    """A sheet of paper with a folded top-right corner."""
    fold = 3.0
    outline = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    inner = [(x0 + 1, y0 + 1), (x1 - fold - 0.4, y0 + 1), (x1 - 1, y0 + fold + 0.4),
             (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)]
    corner = [(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]
    return [(polygon(outline), PAPER_EDGE), (polygon(inner), PAPER), (polygon(corner), PAPER_EDGE)]


def text_lines(x0, x1, ys):
    return [(rect(x0, y - 0.5, x1, y + 0.5), GREY) for y in ys]


def squeeze(color, cx=8.0, top=1.5, bottom=14.5, half=5.5):
    """Two arrows pressing on a bar from above and below: making smaller."""
    mid = (top + bottom) / 2
    layers = [(rect(cx - half, mid - 0.9, cx + half, mid + 0.9, 0.6), color)]
    for sign, edge in ((1, top), (-1, bottom)):
        tip = mid - sign * 2.2
        layers.append((stroke([(cx, edge), (cx, tip - sign * 1.0)], 2.0), color))
        layers.append((polygon([(cx - 3.2, tip - sign * 2.6), (cx + 3.2, tip - sign * 2.6), (cx, tip)]), color))
    return layers


def plus(cx, cy, arm, w, color, halo):
    return [(stroke([(cx - arm, cy), (cx + arm, cy)], w + 2), halo),
            (stroke([(cx, cy - arm), (cx, cy + arm)], w + 2), halo),
            (stroke([(cx - arm, cy), (cx + arm, cy)], w), color),
            (stroke([(cx, cy - arm), (cx, cy + arm)], w), color)]


def cross(cx, cy, arm, w, color, halo):
    a, b = (cx - arm, cy - arm), (cx + arm, cy + arm)
    c, d = (cx - arm, cy + arm), (cx + arm, cy - arm)
    return [(stroke([a, b], w + 2), halo), (stroke([c, d], w + 2), halo),
            (stroke([a, b], w), color), (stroke([c, d], w), color)]


# One entry per file; the toolbar's buttons are add, clear, compress-all, stop, settings.
PICTURES = {
    # 109: a page with a green plus
    "add": page() + text_lines(4.5, 9.5, (6, 8.5, 11)) + plus(11.5, 11.5, 3.2, 2.2, GREEN, WHITE),
    # 104: the lines of a list crossed out in red
    "clear": [(rect(1.5, 2, 14.5, 14, 1.0), PAPER_EDGE), (rect(2.5, 3, 13.5, 13, 0.5), PAPER)]
    + [(rect(4, y - 0.7, 12, y + 0.7), GREY) for y in (5.5, 8, 10.5)]
    + cross(11, 11, 3.0, 2.2, RED, WHITE),
    # 101: the squeeze over the whole height, in blue
    "compress-all": squeeze(BLUE),
    # 102: one page with a small squeeze beside it
    "compress-selected": page(1.0, 1.5, 10.0, 14.5) + text_lines(3, 8, (6, 8.5, 11))
    + [(rect(9.5, 3.5, 15.8, 15.5, 1.5), WHITE)] + squeeze(BLUE, cx=12.6, top=4.3, bottom=15.2, half=2.8),
    # 106: a red octagon with a white square
    "stop": [(polygon([(5, 1), (11, 1), (15, 5), (15, 11), (11, 15), (5, 15), (1, 11), (1, 5)]), RED),
             (rect(5.2, 5.2, 10.8, 10.8, 0.6), WHITE)],
    # 103: a grey gear
    "settings": [(gear(8, 8, 7.4, 5.4, 2.3, 8), GREY)],
}

# The program icon: a yellow tile with dark braces squeezed towards each other.
PROGRAM = [
    (rect(0.5, 0.5, 15.5, 15.5, 3.0), (214, 170, 20, 255)),
    (rect(1.0, 1.0, 15.0, 15.0, 2.6), YELLOW),
    (stroke([(5.6, 3.2), (4.4, 3.6), (4.4, 7.0), (3.2, 8.0), (4.4, 9.0), (4.4, 12.4), (5.6, 12.8)], 1.5), DARK),
    (stroke([(10.4, 3.2), (11.6, 3.6), (11.6, 7.0), (12.8, 8.0), (11.6, 9.0), (11.6, 12.4), (10.4, 12.8)], 1.5), DARK),
    (polygon([(6.2, 6.0), (8.6, 8.0), (6.2, 10.0)]), BLUE),
    (polygon([(9.8, 6.0), (7.4, 8.0), (9.8, 10.0)]), BLUE),
]


def render(layers, size):
    scale = 16.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x = (px + (sx + 0.5) / SUB) * scale
                    y = (py + (sy + 0.5) / SUB) * scale
                    color = None
                    for shape, c in layers:
                        if shape(x, y):
                            color = c
                    if color:
                        a = color[3]
                        acc[0] += color[0] * a
                        acc[1] += color[1] * a
                        acc[2] += color[2] * a
                        acc[3] += a
            n = SUB * SUB
            if acc[3]:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                              round(acc[3] / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    size = len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    for name, layers in PICTURES.items():
        write_png(os.path.join(HERE, name + ".png"), render(layers, 16))
    write_png(os.path.join(HERE, "ulvaro.png"), render(PROGRAM, 16))
    for size in (48, 64, 128):
        write_png(os.path.join(HERE, "ulvaro-%d.png" % size), render(PROGRAM, size))


if __name__ == "__main__":
    main()
