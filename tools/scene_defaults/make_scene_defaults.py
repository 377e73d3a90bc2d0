#!/usr/bin/env python3
"""Draws the 3D view's default materials and sky images.

Walls, rooms and the site ground fall back to a few named materials when the
model names none, and the sky dome and the day-time simulation read their
colours from images of the resource tree. This script writes both into a
resource folder:

  Materials/<name>.mat   plain coloured materials (one binary material record
                         each, drawn by the automatically chosen 3D shader)
  3D/clear_sky.webp      sky colours: one column per sun height (left: sun at
                         the zenith, middle: on the horizon, right: at the
                         nadir), top row at the zenith, bottom row at the
                         horizon
  3D/clear_sky_base.webp ground colour ramp under the sky (first row used)
  3D/sun_ambient_colors.webp  ambient light ramp (first row used)
  3D/sun_gradient.webp   glow around the sun and the disk's colour per height
  3D/sun_disk.webp       the sun's disk (red channel: its shape)
  3D/stars2.webp         a sparse star field
  3D/flareHalo2.webp, 3D/flarePlainCircle.webp, 3D/flareHexagone.webp
                         the lens flare's ring, disk and hexagon (grey
                         levels, alpha alike)

Usage: make_scene_defaults.py RESOURCES  (needs cwebp from Debian's webp
package). The same run gives the same files.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile

# The ruler image's script writes the PNG handed to cwebp.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ruler_image"))
from make_ruler_image import png  # noqa: E402

# name: diffuse colour (r, g, b) in [0, 1].
MATERIALS = {
    "beige_006": (0.86, 0.80, 0.68),
    "enduit_004": (0.93, 0.92, 0.89),
    "blanc_001": (1.0, 1.0, 1.0),
    "gris_001": (0.55, 0.55, 0.55),
    "ground_herbe_2": (0.42, 0.58, 0.30),
}
AUTO_3D_MASK = 30
SPECULAR = (0.1, 0.1, 0.1)
SHININESS = 8.0

# Sky colours at (sun height, height on the dome).
DAY_ZENITH = (62, 122, 212)
DAY_HORIZON = (196, 220, 242)
DUSK_ZENITH = (40, 60, 120)
DUSK_HORIZON = (250, 170, 100)
NIGHT_ZENITH = (4, 6, 18)
NIGHT_HORIZON = (18, 24, 46)
# Ground and ambient ramps from the sun at the zenith to the nadir.
GROUND = [(118, 124, 108), (104, 108, 96), (70, 62, 54), (14, 16, 20), (10, 12, 16)]
AMBIENT = [(110, 110, 116), (98, 98, 106), (70, 58, 52), (22, 24, 38), (18, 20, 34)]
SUN_COLOURS = [(255, 252, 236), (255, 236, 190), (255, 150, 60), (0, 0, 0), (0, 0, 0)]


# --- binary material records ---------------------------------------------

def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def field_varint(number, value):
    return varint(number << 3) + varint(value)


def field_float(number, value):
    return varint((number << 3) | 5) + struct.pack("<f", value)


def field_bytes(number, data):
    return varint((number << 3) | 2) + varint(len(data)) + data


def vector(values):
    return b"".join(field_float(i + 1, v) for i, v in enumerate(values))


def material_record(name, colour):
    uniforms = (field_bytes(2, vector(tuple(colour) + (1.0,))) + field_bytes(3, vector(SPECULAR)) +
                field_bytes(4, vector((0.0, 0.0, 0.0))) + field_float(8, SHININESS) +
                field_varint(9, AUTO_3D_MASK) + field_varint(12, 0) + field_varint(13, 0) +
                field_varint(14, 0))
    return field_bytes(1, name.encode("utf-8")) + field_bytes(2, uniforms)


# --- images ----------------------------------------------------------------

def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ramp(stops, t):
    """Linear interpolation through evenly spaced stops, t in [0, 1]."""
    position = min(max(t, 0.0), 1.0) * (len(stops) - 1)
    index = min(int(position), len(stops) - 2)
    return mix(stops[index], stops[index + 1], position - index)


def sky(u, height):
    # u: 0 sun at the zenith, 0.5 on the horizon, 1 at the nadir.
    zenith = ramp([DAY_ZENITH, DAY_ZENITH, DUSK_ZENITH, NIGHT_ZENITH, NIGHT_ZENITH], u)
    horizon = ramp([DAY_HORIZON, DAY_HORIZON, DUSK_HORIZON, NIGHT_HORIZON, NIGHT_HORIZON], u)
    return mix(horizon, zenith, math.sqrt(height))


def image(width, height, colour):
    """Rows top first of RGBA pixels; colour(x, y) gives 3 or 4 components."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            c = colour(x, y)
            if len(c) == 3:
                c = tuple(c) + (255,)
            row.extend(int(round(min(max(v, 0), 255))) for v in c)
        rows.append(bytes(row))
    return width, height, rows


def sky_image():
    w, h = 128, 64
    return image(w, h, lambda x, y: sky(x / (w - 1), 1.0 - y / (h - 1)))


def ramp_image(stops):
    w = 64
    return image(w, 4, lambda x, y: ramp(stops, x / (w - 1)))


def sun_gradient_image():
    # Columns: sun height; rows: closeness to the sun (top row at the sun).
    w, h = 64, 32

    def colour(x, y):
        closeness = 1.0 - y / (h - 1)
        return tuple(c * closeness ** 4 for c in ramp(SUN_COLOURS, x / (w - 1)))

    return image(w, h, colour)


def sun_disk_image():
    size = 64

    def colour(x, y):
        r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        v = 255.0 * min(max((1.0 - r) * 4.0, 0.0), 1.0)
        return (v, v, v, v)

    return image(size, size, colour)


def flare_image(shape):
    """A 64 x 64 grey shape whose level is also its alpha; shape(x, y) gives
    the level in [0, 1] at centred coordinates in [-1, 1]."""
    size = 64

    def colour(x, y):
        v = 255.0 * min(max(shape((x + 0.5) / (size / 2) - 1.0, (y + 0.5) / (size / 2) - 1.0), 0.0), 1.0)
        return (v, v, v, v)

    return image(size, size, colour)


def halo(x, y):
    return 1.0 - abs(math.hypot(x, y) - 0.8) * 8.0


def plain_circle(x, y):
    return (1.0 - math.hypot(x, y)) * 6.0


def hexagon(x, y):
    # The largest of the distances to the three pairs of sides.
    reach = max(abs(x), abs(0.5 * x + 0.8660254 * y), abs(0.5 * x - 0.8660254 * y))
    return (0.9 - reach) * 10.0


def stars_image():
    size = 256
    generator = random.Random(20261213)
    stars = {}
    for _ in range(400):
        stars[(generator.randrange(size), generator.randrange(size))] = generator.randint(90, 255)

    def colour(x, y):
        v = stars.get((x, y), 0)
        return (v, v, v, v)

    return image(size, size, colour)


def write_webp(picture, path):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "picture.png")
        with open(source, "wb") as stream:
            width, height, rows = picture
            stream.write(png(rows, width, height))
        subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", source, "-o", path], check=True)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    root = sys.argv[1]
    os.makedirs(os.path.join(root, "Materials"), exist_ok=True)
    os.makedirs(os.path.join(root, "3D"), exist_ok=True)
    for name, colour in MATERIALS.items():
        with open(os.path.join(root, "Materials", name + ".mat"), "wb") as stream:
            stream.write(material_record(name, colour))
    images = {
        "clear_sky.webp": sky_image(),
        "clear_sky_base.webp": ramp_image(GROUND),
        "sun_ambient_colors.webp": ramp_image(AMBIENT),
        "sun_gradient.webp": sun_gradient_image(),
        "sun_disk.webp": sun_disk_image(),
        "stars2.webp": stars_image(),
        "flareHalo2.webp": flare_image(halo),
        "flarePlainCircle.webp": flare_image(plain_circle),
        "flareHexagone.webp": flare_image(hexagon),
    }
    for name, picture in images.items():
        write_webp(picture, os.path.join(root, "3D", name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
