#!/usr/bin/env python3
"""Writes the two icon files that app/stakecalc.rc embeds.

Regenerate from the repository root with
    python3 app/res/make_icons.py
and commit the .ico files together with any change to this script. An output
directory may be given as the one argument (the resource check uses that to
compare a fresh run with the committed files). Python 3 standard library only;
the output is byte-for-byte the same on every run.
"""

import os
import struct
import sys

# The 16 colours of the classic Windows palette as (red, green, blue).
VGA_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
MAROON, OLIVE, YELLOW = 1, 3, 11


def palette_256():
    # The 16 classic colours, then a 6x6x6 colour cube, then a gray ramp.
    colours = list(VGA_16)
    levels = [0, 51, 102, 153, 204, 255]
    colours += [(r, g, b) for r in levels for g in levels for b in levels]
    colours += [(v, v, v) for v in range(8, 8 + 10 * (256 - len(colours)), 10)]
    return colours[:256]


def row_bytes(width, bits):
    return (width * bits + 31) // 32 * 4


def icon_image(size, bits, pixels):
    """One image in icon form: header, palette, XOR bits, AND mask.

    pixels[y][x] is a palette index, or None for a masked-out pixel; row 0 is
    the top row (the file stores rows bottom-up).
    """
    palette = VGA_16 if bits == 4 else palette_256()
    xor_stride, and_stride = row_bytes(size, bits), row_bytes(size, 1)
    xor, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        xor_row, and_row = bytearray(xor_stride), bytearray(and_stride)
        for x, index in enumerate(row):
            if index is None:
                and_row[x // 8] |= 0x80 >> (x % 8)
                continue
            if bits == 4:
                xor_row[x // 2] |= index << (4 if x % 2 == 0 else 0)
            else:
                xor_row[x] = index
        xor += xor_row
        mask += and_row
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    quads = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + quads + bytes(xor) + bytes(mask)


def ico_file(images):
    """images: list of (size, bits, image bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        colour_count = 1 << bits if bits < 8 else 0
        out += struct.pack("<BBBBHHII", size, size, colour_count, 0, 1, bits,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in images)


def transparent(size):
    return [[None] * size for _ in range(size)]


DOLLAR = """
......MM......
......MM......
...MMMMMMMM...
..MMMMMMMMMM..
.MMM..MM..MMM.
.MMM..MM......
.MMM..MM......
..MMMMMM......
...MMMMMMMM...
......MMMMMM..
......MM..MMM.
......MM..MMM.
.MMM..MM..MMM.
..MMMMMMMMMM..
...MMMMMMMM...
......MM......
......MM......
"""


def logo():
    # A gold coin with a maroon dollar sign.
    size, centre = 32, 15.5
    pixels = transparent(size)
    for y in range(size):
        for x in range(size):
            d2 = (x - centre) ** 2 + (y - centre) ** 2
            if d2 <= 15.0 ** 2:
                pixels[y][x] = OLIVE if d2 > 13.5 ** 2 else YELLOW
    glyph = DOLLAR.strip().splitlines()
    top, left = (size - len(glyph)) // 2, (size - len(glyph[0])) // 2
    for gy, line in enumerate(glyph):
        for gx, ch in enumerate(line):
            if ch == "M":
                pixels[top + gy][left + gx] = MAROON
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else here
    # Every pixel masked out: the application icon draws as nothing.
    app_icon = ico_file([
        (32, 4, icon_image(32, 4, transparent(32))),
        (16, 4, icon_image(16, 4, transparent(16))),
        (32, 8, icon_image(32, 8, transparent(32))),
    ])
    logo_icon = ico_file([(32, 4, icon_image(32, 4, logo()))])
    for name, data in (("stakecalc.ico", app_icon), ("logo.ico", logo_icon)):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
