#!/usr/bin/env python3
"""Writes the desktop icons as PNG, NAME-SIZE.png for each size asked for,
each drawn at its own size so that it is sharp: Kelvory's from the picture of
its Windows icons; zendrel's, which has no icon of its own on Windows, from
its picture here. Usage: icon_png.py OUTPUT_DIR SIZE..."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'kelvory'))
import make_icons  # noqa: E402

BLACK, DARK_GREY, GREY, GREEN = make_icons.BLACK, make_icons.DARK_GREY, make_icons.GREY, make_icons.GREEN


def zendrel_picture(size):
    """A terminal on a stand: a grey frame round a black screen with a green
    prompt, the answer of a device."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            fx, fy = x / size, y / size
            if 0.06 <= fx < 0.94 and 0.12 <= fy < 0.75:
                inside = 0.16 <= fx < 0.84 and 0.22 <= fy < 0.66
                prompt = 0.25 <= fx < 0.44 and abs(fy - 0.435) <= (0.44 - fx) * 0.66
                cursor = 0.5 <= fx < 0.72 and 0.5 <= fy < 0.56
                row.append(GREEN if prompt or cursor else BLACK if inside else GREY)
            elif 0.38 <= fx < 0.62 and 0.75 <= fy < 0.81 or 0.25 <= fx < 0.75 and 0.81 <= fy < 0.88:
                row.append(DARK_GREY)
            else:
                row.append(None)
        rows.append(row)
    return rows


PICTURES = {
    'kelvory': lambda size: make_icons.picture(size, size, 16),
    'zendrel': zendrel_picture,
}


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def png(rows):
    """RGBA rows, transparent where the picture has no colour."""
    raw = b''
    for row in rows:
        raw += b'\0'  # no filter
        for pixel in row:
            if pixel is None:
                raw += b'\0\0\0\0'
            else:
                blue, green, red = make_icons.VGA[pixel]
                raw += bytes((red, green, blue, 255))
    header = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


if __name__ == '__main__':
    for name, picture in PICTURES.items():
        for size in map(int, sys.argv[2:]):
            with open(os.path.join(sys.argv[1], f'{name}-{size}.png'), 'wb') as f:
                f.write(png(picture(size)))
