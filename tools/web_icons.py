#!/usr/bin/env python3
"""Makes the browser edition's app icons: the letters VALM in the
program's VGA font, light cyan on blue, as PNG files of the given sizes.

  tools/web_icons.py FONT.txt OUT_DIR 192 512

The build machine has no image library; a PNG is a zlib stream of rows
with a CRC per chunk, which Python's standard library writes as it is.
"""
import struct
import sys
import zlib

BLUE = (0x00, 0x00, 0xAA)
CYAN = (0x55, 0xFF, 0xFF)
WORD = "VALM"


def glyphs(path):
    """The font's glyphs by character: sixteen strings of '#' and '.'."""
    out, lines = {}, open(path, encoding="utf-8").read().splitlines()
    i = 0
    while i < len(lines):
        parts = lines[i].split(" ")
        if len(parts) >= 3 and len(parts[0]) == 2 and parts[1].startswith("U+"):
            out[chr(int(parts[1][2:], 16))] = lines[i + 1:i + 17]
            i += 17
        else:
            i += 1
    return out


def png(width, height, pixel):
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon(font, size):
    # The word fills the middle 70 %, so a round mask keeps it whole; each
    # font pixel is a block of whole pixels, as on the screen.
    columns, rows = 8 * len(WORD), 16
    scale = max(1, int(size * 0.7) // columns)
    left, top = (size - columns * scale) // 2, (size - rows * scale * 2) // 2

    def pixel(x, y):
        gx, gy = (x - left) // scale, (y - top) // (2 * scale)
        if 0 <= gx < columns and 0 <= gy < rows and x >= left and y >= top:
            if font[WORD[gx // 8]][gy][gx % 8] == "#":
                return CYAN
        return BLUE

    return png(size, size, pixel)


def main():
    font_path, out_dir, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
    font = glyphs(font_path)
    for size in sizes:
        with open(f"{out_dir}/icon-{size}.png", "wb") as f:
            f.write(icon(font, size))


if __name__ == "__main__":
    main()
