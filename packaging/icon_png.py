#!/usr/bin/env python3
"""Writes Kelvory's desktop icons as PNG, from the pictures of its Windows
icon groups: kelvory-32.png as GENERIC's 32 x 32 image, kelvory-16.png as
SMALL's. Usage: icon_png.py OUTPUT_DIR"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'kelvory'))
import make_icons  # noqa: E402


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def png(size):
    """RGBA rows, transparent where the icon's mask is."""
    raw = b''
    for row in make_icons.picture(size, size, 16):
        raw += b'\0'  # no filter
        for pixel in row:
            if pixel is None:
                raw += b'\0\0\0\0'
            else:
                blue, green, red = make_icons.VGA[pixel]
                raw += bytes((red, green, blue, 255))
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


if __name__ == '__main__':
    for size in (16, 32):
        with open(os.path.join(sys.argv[1], f'kelvory-{size}.png'), 'wb') as f:
            f.write(png(size))
