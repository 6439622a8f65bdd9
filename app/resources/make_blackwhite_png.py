#!/usr/bin/env python3
"""Draws the window's default test picture: a 384 x 558 one-bit PNG (black on white).

384 dots is the print width of 58 mm paper. The picture holds what shows a raster
print's faults at a glance: a frame that must not be cut, bars of one to eight dots,
a checkerboard, circles, diagonals and the name of the tool in block letters.
Run it from anywhere; it rewrites RasterImage/blackwhite.png beside this script.
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 384, 558

# 5 x 7 block letters for the title.
GLYPHS = {
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "N": ["10001", "11001", "10101", "10101", "10011", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
}


def draw():
    black = [[False] * WIDTH for _ in range(HEIGHT)]

    def fill(x0, y0, x1, y1):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            row = black[y]
            for x in range(max(0, x0), min(WIDTH, x1)):
                row[x] = True

    # Frame, 3 dots wide, on the outermost dots.
    fill(0, 0, WIDTH, 3)
    fill(0, HEIGHT - 3, WIDTH, HEIGHT)
    fill(0, 0, 3, HEIGHT)
    fill(WIDTH - 3, 0, WIDTH, HEIGHT)

    # Title in block letters, 6 dots per letter cell.
    scale, x = 6, 24
    for ch in "BRINDLE":
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(line):
                if bit == "1":
                    fill(x + gx * scale, 16 + gy * scale, x + (gx + 1) * scale, 16 + (gy + 1) * scale)
        x += 6 * scale

    # Vertical bars 1 to 8 dots wide with equal gaps.
    x = 16
    for width in range(1, 9):
        for _ in range(3):
            fill(x, 80, x + width, 150)
            x += 2 * width
        x += 8

    # Horizontal bars 1 to 8 dots high.
    y = 166
    for height in range(1, 9):
        fill(16, y, WIDTH - 16, y + height)
        y += 2 * height + 2

    # Checkerboard of 8-dot squares.
    for cy in range(8):
        for cx in range(44):
            if (cx + cy) % 2 == 0:
                fill(16 + cx * 8, 260 + cy * 8, 24 + cx * 8, 268 + cy * 8)

    # Concentric rings and both diagonals of a square.
    cx, cy = WIDTH // 2, 430
    for y in range(cy - 110, cy + 110):
        for x in range(cx - 110, cx + 110):
            r2 = (x - cx) ** 2 + (y - cy) ** 2
            ring = int(r2 ** 0.5) // 10
            if r2 < 100 * 100 and ring % 2 == 0:
                black[y][x] = True
    for i in range(0, 220):
        fill(cx - 110 + i, cy - 110 + i, cx - 107 + i, cy - 109 + i)
        fill(cx + 107 - i, cy - 110 + i, cx + 110 - i, cy - 109 + i)
    return black


def png(black):
    # Grey type 0 at depth 1: a set bit is white, so black dots are 0 bits.
    raw = bytearray()
    for row in black:
        raw.append(0)
        for x in range(0, WIDTH, 8):
            byte = 0
            for bit in range(8):
                if not row[x + bit]:
                    byte |= 0x80 >> bit
            raw.append(byte)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "RasterImage", "blackwhite.png"), "wb") as f:
        f.write(png(draw()))
