#!/usr/bin/env python3
"""Opens bulletin-view's HTML page in headless Chromium and checks the
colour of known cells in the screenshot.

    viewer_screenshot_test.py BULLETIN_VIEW SCREENSHOT_SCRIPT

Exits 77 (skipped) when no Chromium is installed.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Returns (width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at, idat = 8, b''
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, 'unexpected PNG format'
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def main():
    viewer, screenshot = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        bulletin = os.path.join(work, 'cells.txt')
        # Line 1 blue background, line 2 red background, line 3 yellow full
        # blocks on black, line 4 a code that is not one, shown as text.
        with open(bulletin, 'wb') as f:
            f.write(b'@X10' + b' ' * 40 + b'\r\n')
            f.write(b'@X40' + b' ' * 40 + b'\r\n')
            f.write(b'@X0E' + b'\xdb' * 40 + b'\r\n')
            f.write(b'@X07@XZZ\r\n\x01\r\n')
        page = os.path.join(work, 'cells.html')
        with open(page, 'wb') as f:
            f.write(subprocess.run([viewer, '--html', bulletin], check=True,
                                   stdout=subprocess.PIPE).stdout)
        shot = os.path.join(work, 'cells.png')
        status = subprocess.run(['sh', screenshot, page, shot, '600,200']).returncode
        if status == 77:
            print('skipped: no chromium')
            return 77
        if status != 0:
            print('the screenshot failed')
            return 1
        width, height, rows = read_png(shot)
        # The page has 16 pixels of padding and lines 20 pixels high.
        expected = {
            (40, 26): (0x00, 0x00, 0xaa),   # line 1: blue
            (200, 26): (0x00, 0x00, 0xaa),
            (40, 46): (0xaa, 0x00, 0x00),   # line 2: red
            (40, 66): (0xff, 0xff, 0x55),   # line 3: yellow blocks
            (560, 26): (0x00, 0x00, 0x00),  # past the end of the lines
            (4, 4): (0x00, 0x00, 0x00),     # the page's own background
        }
        failures = 0
        for (x, y), colour in expected.items():
            got = rows[y][x]
            if any(abs(a - b) > 8 for a, b in zip(got, colour)):
                print('pixel (%d, %d) is %s, expected %s' % (x, y, got, colour))
                failures += 1
        # Line 4 shows the five characters "@XZZ" in light grey somewhere.
        grey = sum(1 for x in range(16, 120) for y in range(76, 96)
                   if all(abs(c - 0xaa) < 40 for c in rows[y][x]))
        if grey == 0:
            print('the literal text of line 4 is not drawn')
            failures += 1
        print('%dx%d screenshot, %d failures' % (width, height, failures))
        return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
