#!/usr/bin/env python3
"""Derives data/fonts/vga-8x16.txt from Debian's console-setup VGA fonts.

   tools/fonts/derive-vga-font.py > data/fonts/vga-8x16.txt

Run once, by hand: the text file is the font's source from then on. Each code
page 437 byte takes the glyph that FullGreek-VGA16 (which has the double box
lines, shades, blocks and the symbols of bytes 1 to 31) gives its Unicode
character; the few accented letters it lacks come from Uni2-VGA16, and the
two pointers from the triangles both fonts have.
"""
import gzip
import sys

FONTS = "/usr/share/consolefonts/"
LOW = "\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
ALTERNATES = {0x10: "\u25b6", 0x11: "\u25c0"}
BLANK = (0x00, 0x20, 0xFF)


def glyph_character(byte):
    if byte < 32:
        return LOW[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


def load_psf1(name):
    data = gzip.open(FONTS + name).read()
    assert data[:2] == b"\x36\x04" and data[2] & 2, name
    count = 512 if data[2] & 1 else 256
    height = data[3]
    assert height == 16, name
    glyphs = [data[4 + g * 16:4 + (g + 1) * 16] for g in range(count)]
    by_char, pos, g, in_sequence = {}, 4 + count * 16, 0, False
    while pos + 1 < len(data) and g < count:
        u = data[pos] | data[pos + 1] << 8
        pos += 2
        if u == 0xFFFF:
            g, in_sequence = g + 1, False
        elif u == 0xFFFE:
            in_sequence = True
        elif not in_sequence:
            by_char.setdefault(chr(u), glyphs[g])
    return by_char


def main():
    fonts = [("FullGreek-VGA16", load_psf1("FullGreek-VGA16.psf.gz")),
             ("Uni2-VGA16", load_psf1("Uni2-VGA16.psf.gz"))]
    out = []
    for byte in range(256):
        ch = glyph_character(byte)
        rows = bytes(16)
        if byte not in BLANK:
            for wanted in (ch, ALTERNATES.get(byte)):
                found = next((f[wanted] for _, f in fonts if wanted in f), None)
                if found:
                    rows = found
                    break
            else:
                sys.exit("no glyph for byte %02X" % byte)
        out.append((byte, ch, rows))
    seen = {}
    for byte, _, rows in out:
        if byte in BLANK:
            continue
        if rows in seen or not any(rows):
            sys.exit("byte %02X draws like %02X" % (byte, seen.get(rows, 0)))
        seen[rows] = byte
    print(HEADER, end="")
    for byte, ch, rows in out:
        shown = ch if ch.isprintable() and byte not in BLANK else ""
        print(("%02X U+%04X %s" % (byte, ord(ch) if byte else 0x20, shown)).rstrip())
        for r in rows:
            print("".join("#" if r & (0x80 >> x) else "." for x in range(8)))
        print()


HEADER = """\
# The VGA text font of code page 437: 8x16 pixels, one glyph per block.
#
# Each block is a line "XX U+YYYY c" (the byte in hex, the Unicode character
# the terminal shows for it, that character) and sixteen rows of eight cells,
# '#' lit and '.' dark, top row first. The bytes run 00 to FF in order; 00,
# 20 and FF are blank, as on the VGA, and every other glyph differs from all
# the rest (valm_fontc checks both when it builds the font).
#
# Source: Debian's console-setup-linux package, the console fonts
# FullGreek-VGA16 and Uni2-VGA16 (from u_vga16.bdf), each byte taking the
# glyph of its Unicode character; the pointers 10 and 11 are the fonts'
# triangles U+25B6 and U+25C0. Licence: the package's copyright.fonts says
# "All console fonts are public domain by nature"; u_vga16.bdf is
# Copyright (c) 2000, 2001 by Dmitry Bolkhovityanov, under the permission
# notice that follows, which these glyphs carry on:
#
#   Permission is hereby granted, free of charge, to any person obtaining a
#   copy of this software and associated documentation files (the
#   "Software"), to deal in the Software without restriction, including
#   without limitation the rights to use, copy, modify, merge, publish,
#   distribute, sublicense, and/or sell copies of the Software, and to
#   permit persons to whom the Software is furnished to do so, subject to
#   the following conditions:
#
#   The above copyright notice and this permission notice shall be included
#   in all copies or substantial portions of the Software.
#
#   THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS
#   OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
#   MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
#   IN NO EVENT SHALL THE XFREE86 PROJECT BE LIABLE FOR ANY CLAIM, DAMAGES
#   OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE,
#   ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR
#   OTHER DEALINGS IN THE SOFTWARE.
#
#   Except as contained in this notice, the name of Dmitry Bolkhovityanov
#   shall not be used in advertising or otherwise to promote the sale, use
#   or other dealings in this Software without prior written authorization
#   from the Dmitry Bolkhovityanov.

"""

if __name__ == "__main__":
    main()
