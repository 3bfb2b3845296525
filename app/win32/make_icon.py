#!/usr/bin/env python3
"""Draws k318.ico: a point marker (a ring with a cross through a dot) in
16, 32 and 48 pixels, 32-bit with alpha. Run it again after changing the
glyph and commit the result."""
import math
import struct
import sys

INK = (0x20, 0x50, 0x20)      # dark green
DOT = (0xC0, 0x20, 0x20)      # red point


def coverage(distance, half_width):
    """Anti-aliased coverage of a stroke at `distance` from its centre line."""
    return max(0.0, min(1.0, half_width + 0.5 - distance))


def pixel(size, x, y):
    c = (size - 1) / 2.0
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    stroke = max(1.0, size / 16.0) / 2.0
    ring = coverage(abs(r - size * 0.34), stroke)
    cross = max(coverage(abs(dx), stroke) if abs(dy) <= size * 0.46 else 0.0,
                coverage(abs(dy), stroke) if abs(dx) <= size * 0.46 else 0.0)
    dot = coverage(r, size * 0.09)
    if dot > 0:
        return DOT, dot
    return INK, max(ring, cross)


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(size):
            (r, g, b), a = pixel(size, x, y)
            row += bytes((b, g, r, round(a * 255)))
        rows.append(bytes(row))
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + bytes(mask_row * size)


def main(path):
    sizes = (16, 32, 48)
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'k318.ico')
