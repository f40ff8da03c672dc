#!/usr/bin/env python3
"""Draws the 48 x 48 flag pictures of the language page as 24-bit BMP files.

Usage: scripts/make_flags.py [OUTPUT_DIR]   (default: resources/LANGUAGE)

The pictures are plain drawings of the flags; DefaultFlag.bmp is shown for a
language that has no picture of its own.
"""
import os
import struct
import sys

SIZE = 48

BLACK = (0, 0, 0)
RED = (221, 0, 0)
GOLD = (255, 206, 0)
GREEN = (0, 146, 70)
WHITE = (255, 255, 255)
IT_RED = (206, 43, 55)
BLUE = (1, 33, 105)
UK_RED = (200, 16, 46)
GREY = (160, 168, 176)
DARK = (80, 88, 96)


def germany(x, y):
    return (BLACK, RED, GOLD)[y * 3 // SIZE]


def italy(x, y):
    return (GREEN, WHITE, IT_RED)[x * 3 // SIZE]


def united_kingdom(x, y):
    # Blue field, white diagonals with red inner diagonals, white cross with red cross.
    cx, cy = x - (SIZE - 1) / 2, y - (SIZE - 1) / 2
    if abs(cx) <= 3 or abs(cy) <= 3:
        return UK_RED
    if abs(cx) <= 6 or abs(cy) <= 6:
        return WHITE
    d1, d2 = abs(cx - cy), abs(cx + cy)
    if min(d1, d2) <= 2:
        return UK_RED
    if min(d1, d2) <= 5:
        return WHITE
    return BLUE


def default_flag(x, y):
    # A neutral flag: grey field, dark border, white band.
    if x < 2 or y < 2 or x >= SIZE - 2 or y >= SIZE - 2:
        return DARK
    if SIZE // 3 <= y < 2 * SIZE // 3:
        return WHITE
    return GREY


def bmp(pixel):
    row = SIZE * 3  # 144 bytes: already a multiple of 4, no padding
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):  # rows are stored bottom-up
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, row * SIZE, 2835, 2835, 0, 0)
    return header + info + bytes(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'LANGUAGE')
    flags = {
        'Deutsch.bmp': germany,
        'Italiano.bmp': italy,
        'English.bmp': united_kingdom,
        'DefaultFlag.bmp': default_flag,
    }
    for name, pixel in flags.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(bmp(pixel))


if __name__ == '__main__':
    main()
