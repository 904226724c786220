#!/usr/bin/env python3
"""Opens bulletin-view's HTML page in headless Chromium and checks the
colour of known cells in the screenshot.

    viewer_screenshot_test.py BULLETIN_VIEW SCREENSHOT_SCRIPT

Exits 77 (skipped) when no Chromium is installed.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_image import read_png  # noqa: E402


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
