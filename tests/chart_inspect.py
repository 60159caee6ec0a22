#!/usr/bin/env python3
"""Reads a chart valm-project drew, as a browser or an image viewer would,
and prints what it holds, one fact a line: for an SVG, whether it parses as
XML, its title and description, its texts, the value axis' labels, its
lines with their highest point and its dots; for a PNG, its size, its text
chunks, how many pixels have each line colour and where the title's ink
begins and ends.
Exits 1 when the file is not a well-formed SVG or PNG."""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"


def svg(path):
    root = ET.parse(path).getroot()
    if root.tag != SVG + "svg":
        sys.exit("not an svg root: " + root.tag)
    children = list(root)
    print("first=" + children[0].tag.replace(SVG, ""))
    print("size=%sx%s" % (root.get("width"), root.get("height")))
    print("title=" + (root.findtext(SVG + "title") or ""))
    print("desc=" + (root.findtext(SVG + "desc") or ""))
    for text in root.iter(SVG + "text"):
        print("text=" + (text.text or ""))
        if text.get("text-anchor") == "end" and text.get("x") == "130.0":
            print("value-label=%s %s" % (text.text, text.get("y")))
    for line in root.iter(SVG + "polyline"):
        if line.get("stroke-width") == "3.0":
            points = line.get("points").split()
            print("line=%s %d %s" % (line.get("stroke"), len(points), line.get("stroke-dasharray") or "solid"))
            print("line-top=%s" % min(float(p.split(",")[1]) for p in points))
    print("dots=%d" % len(list(root.iter(SVG + "circle"))))


def png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("no PNG signature")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            sys.exit("bad CRC in " + kind.decode())
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                sys.exit("not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"tEXt":
            key, text = body.split(b"\0", 1)
            print("%s=%s" % (key.decode().lower(), text.decode("latin-1")))
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    if len(raw) != height * (stride + 1):
        sys.exit("wrong amount of pixel data")
    print("size=%dx%d" % (width, height))
    counts, previous, ink = {}, bytearray(stride), []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for x in range(0, stride, 3):
            colour = "#%02x%02x%02x" % (row[x], row[x + 1], row[x + 2])
            counts[colour] = counts.get(colour, 0) + 1
            if 16 <= y < 64 and colour == "#202020":  # the title's band and ink
                ink.append(x // 3)
        previous = row
    if ink:
        print("title-ink=%d %d" % (min(ink), max(ink)))
    for colour, n in sorted(counts.items()):
        if n >= 50:
            print("pixels=%s %d" % (colour, n))


try:
    (svg if sys.argv[1].lower().endswith(".svg") else png)(sys.argv[1])
except ET.ParseError as error:
    sys.exit("not well-formed XML: %s" % error)
