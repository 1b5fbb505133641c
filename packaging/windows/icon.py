# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Writes altsum's icon, an .ico file, to the path given: the alternating
sum drawn as bars, 1 up, 2 down, 3 up, 4 down, 5 up, each as long as its
term, on a dark blue square. It is drawn anew at each build, in 16, 24,
32, 48 and 64 pixels, from nothing but this file, so that every build has
the same bytes; the .exe's resources and the installer's Icon table carry
it."""
import struct
import sys

SIZES = (16, 24, 32, 48, 64)
# Colours, as (blue, green, red) for the bitmap's pixels.
BACKGROUND = (0x6B, 0x3A, 0x1F)
ADDED = (0x7C, 0xD6, 0x4C)
SUBTRACTED = (0x3C, 0x8C, 0xF0)
MIDLINE = (0xE6, 0xE6, 0xE6)
TERMS = 5


def pixels(size):
    """The icon's pixels at SIZE, rows from the top, as (b, g, r, a)."""
    # Corners rounded by an eighth of the side; the square's edge is left
    # clear so that the icon sits apart from what is around it.
    radius = size / 8
    mid = size / 2
    # The bars share the square's width: TERMS bars with a gap after each.
    margin = size / 8
    slot = (size - 2 * margin) / TERMS
    unit = (size / 2 - margin) / TERMS
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            dx = max(radius - cx, cx - (size - radius), 0)
            dy = max(radius - cy, cy - (size - radius), 0)
            if dx * dx + dy * dy > radius * radius:
                row.append((0, 0, 0, 0))
                continue
            colour = BACKGROUND
            term = int((cx - margin) // slot) + 1 if margin <= cx < size - margin else 0
            in_bar = term and (cx - margin) - (term - 1) * slot < slot * 0.7
            if in_bar:
                length = term * unit
                if term % 2 and mid - length <= cy < mid:
                    colour = ADDED
                elif not term % 2 and mid <= cy < mid + length:
                    colour = SUBTRACTED
            if abs(cy - mid) < max(size / 64, 0.5) and margin / 2 <= cx < size - margin / 2:
                colour = MIDLINE
            row.append((*colour, 0xFF))
        rows.append(row)
    return rows


def bitmap(size):
    """The icon's image at SIZE as an .ico holds it: a BITMAPINFOHEADER of
    twice its height, the 32-bit pixels from the bottom row up, and the
    AND mask (all clear: the alpha channel says what shows)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(bytes(pixel) for row in reversed(pixels(size)) for pixel in row)
    mask_row = (size + 31) // 32 * 4
    return header + body + bytes(mask_row * size)


def icon():
    images = [bitmap(size) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(SIZES, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as file:
        file.write(icon())
