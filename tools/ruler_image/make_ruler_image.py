#!/usr/bin/env python3
"""Draws the print preview's ruler strip image.

The image is 256 x 64 pixels. Its upper half holds one printed unit (a
centimetre, or an inch in imperial display) across the whole width: a long
mark at the unit's ends, a middle mark at its half and short marks at each
tenth, hanging from the top row, which lies along the print area. The lower
half is not drawn by the ruler and holds the strip's colour only.

Usage: make_ruler_image.py OUTPUT.webp  (needs cwebp from Debian's webp
package; the PNG written on the way is removed).
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH = 256
HEIGHT = 64
STRIP = (250, 232, 160, 255)
MARK = (40, 40, 40, 255)
# Mark lengths in rows: unit ends, half, tenths.
UNIT_MARK = 24
HALF_MARK = 16
TENTH_MARK = 9
# Outer edge line of the drawn half.
EDGE_ROW = HEIGHT // 2 - 1


def mark_length(x):
    """The length of the mark that covers column x, 0 for none. Marks are
    two pixels wide and centred on their position, the unit's end mark
    split across the wrap so that the strip repeats seamlessly."""
    for tenth in range(10):
        centre = tenth * WIDTH / 10.0
        for position in (centre, centre + WIDTH):
            if position - 1.0 <= x + 0.5 <= position + 1.0:
                if tenth == 0:
                    return UNIT_MARK
                return HALF_MARK if tenth == 5 else TENTH_MARK
    return 0


def pixels():
    rows = []
    lengths = [mark_length(x) for x in range(WIDTH)]
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            on = y < lengths[x] or y == EDGE_ROW
            row.extend(MARK if on else STRIP)
        rows.append(bytes(row))
    return rows


def png(rows, width=WIDTH, height=HEIGHT):
    """An RGBA PNG file of the rows (top first, 4 bytes a pixel)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    output = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "ruler.png")
        with open(source, "wb") as stream:
            stream.write(png(pixels()))
        subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", source, "-o", output], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
