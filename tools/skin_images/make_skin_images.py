#!/usr/bin/env python3
"""Draws the skin's grip, hatching and icon images into a folder.

controlPoint.webp              the round grip of a wall corner and of an
                               object's move handle: a white disc in a blue ring
controlPoint_move.webp         the move grip of a selection: white arrows to
                               the four sides on a blue disc
controlPoint_arrowCircle.webp  the rotate grip: a white turning arrow on a
                               blue disc
gripWall.webp                  the wall and scale grips: a white rounded bar
                               in a blue frame with an arrow to either end
hatching.webp                  the wall fill's hatching: grey diagonal lines
                               on white that tile seamlessly
editDimension.png              the dimension line's edit icon: a pencil on a
                               white disc
tool_comment_white.svg         the comment icon: a white speech bubble, which
                               the comment's colour tints

The pixels outside a shape are transparent white, so that an edge sampled
without blending fades to white rather than to black.

Usage: make_skin_images.py FOLDER  (needs cwebp from Debian's webp package;
the PNG files written on the way to the WebP ones are removed).
"""

import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ruler_image"))
from make_ruler_image import png  # noqa: E402  (the shared RGBA PNG writer)

BLUE = (30, 122, 204, 255)
WHITE = (255, 255, 255, 255)
GREY = (110, 110, 110, 255)
DARK = (60, 60, 60, 255)
CLEAR = None
SAMPLES = 4


def render(width, height, paint):
    """The rows of an RGBA image whose colour at a point is paint(u, v), with
    u and v running from -1 to 1 across the image (v downwards); each pixel
    averages SAMPLES x SAMPLES points, so edges are smooth."""
    rows = []
    count = SAMPLES * SAMPLES
    for y in range(height):
        row = bytearray()
        for x in range(width):
            red = green = blue = cover = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = 2.0 * (x + (sx + 0.5) / SAMPLES) / width - 1.0
                    v = 2.0 * (y + (sy + 0.5) / SAMPLES) / height - 1.0
                    colour = paint(u, v)
                    if colour is None:
                        continue
                    alpha = colour[3] / 255.0
                    red += colour[0] * alpha
                    green += colour[1] * alpha
                    blue += colour[2] * alpha
                    cover += alpha
            if cover > 0.0:
                pixel = (red / cover, green / cover, blue / cover, 255.0 * cover / count)
            else:
                pixel = (255.0, 255.0, 255.0, 0.0)
            row.extend(int(round(channel)) for channel in pixel)
        rows.append(bytes(row))
    return rows


def in_triangle(point, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    d1, d2, d3 = side(point, a, b), side(point, b, c), side(point, c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def control_point(u, v):
    r = math.hypot(u, v)
    if r < 0.6:
        return WHITE
    return BLUE if r < 0.86 else CLEAR


def arrow_to(along, across):
    """An arrow from the centre towards negative `along`: shaft and head."""
    shaft = -0.5 <= along <= 0.0 and abs(across) < 0.09
    head = -0.74 <= along <= -0.44 and abs(across) <= (along + 0.74) * 0.95
    return shaft or head


def move_grip(u, v):
    if math.hypot(u, v) >= 0.92:
        return CLEAR
    for along, across in ((v, u), (-v, u), (u, v), (-u, v)):
        if arrow_to(along, across):
            return WHITE
    return BLUE


def rotate_grip(u, v):
    r = math.hypot(u, v)
    if r >= 0.92:
        return CLEAR
    angle = math.degrees(math.atan2(-v, u)) % 360.0
    # A ring open between 0 and 50 degrees, its head at the open end.
    if 0.42 <= r <= 0.6 and angle >= 50.0:
        return WHITE
    start = math.radians(50.0)
    outer = (0.78 * math.cos(start), -0.78 * math.sin(start))
    inner = (0.24 * math.cos(start), -0.24 * math.sin(start))
    tip_angle = math.radians(8.0)
    tip = (0.51 * math.cos(tip_angle), -0.51 * math.sin(tip_angle))
    if in_triangle((u, v), outer, inner, tip):
        return WHITE
    return BLUE


def rounded_box(u, v, half_u, half_v, radius):
    du = max(abs(u) - (half_u - radius), 0.0)
    dv = max(abs(v) - (half_v - radius), 0.0)
    return math.hypot(du, dv) <= radius


def wall_grip(u, v):
    if not rounded_box(u, v, 0.96, 0.92, 0.3):
        return CLEAR
    if not rounded_box(u, v, 0.84, 0.72, 0.2):
        return BLUE
    # A double arrow along the image's width, which the grips lay across
    # the wall: the way the wall moves.
    head = 0.16 <= abs(u) <= 0.6 and abs(v) <= (0.6 - abs(u)) * 1.2
    return BLUE if head else WHITE


def hatching(width):
    period = width / 4.0

    def paint(u, v):
        x = (u + 1.0) * width / 2.0
        y = (v + 1.0) * width / 2.0
        return GREY if (x + y) % period < 2.0 else WHITE

    return paint


def edit_icon(u, v):
    if math.hypot(u, v) >= 0.94:
        return CLEAR
    along = (u - v) / math.sqrt(2.0)
    across = (u + v) / math.sqrt(2.0)
    body = -0.42 <= along <= 0.55 and abs(across) <= 0.15
    tip = -0.7 <= along < -0.42 and abs(across) <= 0.15 * (along + 0.7) / 0.28
    if body or tip:
        return DARK
    return WHITE


COMMENT_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <path fill="#ffffff" d="M12 8 H52 A8 8 0 0 1 60 16 V40 A8 8 0 0 1 52 48 H30 L16 60 V48 H12 A8 8 0 0 1 4 40 V16 A8 8 0 0 1 12 8 Z"/>
</svg>
"""

WEBP_IMAGES = (
    ("controlPoint", 64, 64, control_point),
    ("controlPoint_move", 128, 128, move_grip),
    ("controlPoint_arrowCircle", 128, 128, rotate_grip),
    ("gripWall", 128, 76, wall_grip),
    ("hatching", 64, 64, hatching(64)),
)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, width, height, paint in WEBP_IMAGES:
            source = os.path.join(scratch, name + ".png")
            with open(source, "wb") as stream:
                stream.write(png(render(width, height, paint), width, height))
            output = os.path.join(folder, name + ".webp")
            subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", source, "-o", output], check=True)
    with open(os.path.join(folder, "editDimension.png"), "wb") as stream:
        stream.write(png(render(64, 64, edit_icon), 64, 64))
    with open(os.path.join(folder, "tool_comment_white.svg"), "w") as stream:
        stream.write(COMMENT_SVG)
    return 0


if __name__ == "__main__":
    sys.exit(main())
