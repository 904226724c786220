#!/usr/bin/env python3
"""Renders `bulletin-view --ans` exports with Debian's ansilove and checks
every cell of the picture against the bulletin's own @X colours.

    ans_render_test.py BULLETIN_VIEW BULLETIN...

Each bulletin, and one made here with every one of the 256 attributes, is
exported, rendered twice (plain, where a blinking
background shows as its colour less 8, and with iCE colours, where it shows
as the bright colour, which checks the blink) and every cell of the 80
columns compared: the pixels of a space are all background, those of a full
block all foreground, those of any other character both. Cells past a
line's end must be black. ansilove's reading of the SAUCE record is checked
too. The expected colours come from the bulletin's bytes here, not from the
viewer's own parser.

Exits 77 (skipped) when ansilove is not installed, unless
MOLTNRAY_REQUIRE_RENDERER is set, as in CI, where that is a failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_image import read_png  # noqa: E402

COLUMNS = 80
CELL_WIDTH, CELL_HEIGHT = 8, 16  # ansilove's default 80x25 font, 8 bits wide

# The VGA text palette, in the PC's colour numbers.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
COLOUR_NUMBER = {rgb: number for number, rgb in enumerate(PALETTE)}
BLANKS = (0x00, 0x20, 0xFF)  # glyphs with no foreground pixel
FULL_BLOCK = 0xDB            # no background pixel


def bulletin_cells(data):
    """The bulletin's screen lines: (byte, attribute) per drawn character."""
    lines, attribute, at = [[]], 0x07, 0
    hex_digits = b'0123456789ABCDEFabcdef'
    while at < len(data):
        if (data[at:at + 2] == b'@X' and at + 3 < len(data)
                and data[at + 2] in hex_digits and data[at + 3] in hex_digits):
            attribute = int(data[at + 2:at + 4], 16)
            at += 4
        elif data[at:at + 2] == b'\r\n':
            lines.append([])
            at += 2
        else:
            if data[at] >= 0x20:
                lines[-1].append((data[at], attribute))
            at += 1
    return lines


def check_picture(png, lines, ice):
    """The mismatching cells of one rendering, as text."""
    width, height, pixels = read_png(png)
    drawn = [i for i, line in enumerate(lines) if line]
    rows = drawn[-1] + 1 if drawn else 0
    if (width, height) != (COLUMNS * CELL_WIDTH, rows * CELL_HEIGHT):
        return ['picture is %dx%d, expected %d columns and %d rows of %dx%d' %
                (width, height, COLUMNS, rows, CELL_WIDTH, CELL_HEIGHT)]
    faults = []
    for row in range(rows):
        for column in range(COLUMNS):
            seen = set()
            for y in range(row * CELL_HEIGHT, (row + 1) * CELL_HEIGHT):
                for x in range(column * CELL_WIDTH, (column + 1) * CELL_WIDTH):
                    seen.add(COLOUR_NUMBER.get(pixels[y][x], pixels[y][x]))
            if column < len(lines[row]):
                byte, attribute = lines[row][column]
                foreground = attribute & 0x0F
                background = attribute >> 4 if ice else (attribute >> 4) & 0x07
                if byte in BLANKS or foreground == background:
                    expected = {background}
                elif byte == FULL_BLOCK:
                    expected = {foreground}
                else:
                    expected = {foreground, background}
                what = 'byte %02X @X%02X' % (byte, attribute)
            else:
                expected, what = {0}, 'past the line end'
            if seen != expected:
                faults.append('row %d column %d (%s): colours %s, expected %s' %
                              (row, column, what, sorted(seen, key=str), sorted(expected)))
    return faults


def every_attribute():
    """A bulletin of 16 lines, one per background, each cell drawn as a
    character, a space and a full block in each of the 16 foregrounds."""
    lines = []
    for background in range(16):
        lines.append(b''.join(b'@X%X%XX \xdb' % (background, foreground)
                              for foreground in range(16)))
    return b'\r\n'.join(lines) + b'\r\n'


def main():
    viewer, bulletins = sys.argv[1], sys.argv[2:]
    ansilove = shutil.which('ansilove')
    if ansilove is None:
        if os.environ.get('MOLTNRAY_REQUIRE_RENDERER'):
            print('ansilove is not installed (apt-get install ansilove)')
            return 1
        print('ansilove is not installed: skipped')
        return 77
    failed = False
    with tempfile.TemporaryDirectory() as work:
        made = os.path.join(work, 'every_attribute.txt')
        with open(made, 'wb') as f:
            f.write(every_attribute())
        for number, bulletin in enumerate(bulletins + [made]):
            with open(bulletin, 'rb') as f:
                lines = bulletin_cells(f.read())
            if lines and not lines[-1]:
                lines.pop()  # the CR LF that ends the last line starts no line
            assert all(len(line) < COLUMNS for line in lines), 'a line would wrap'
            ans = os.path.join(work, '%d.ans' % number)
            with open(ans, 'wb') as out:
                subprocess.run([viewer, '--ans', bulletin], stdout=out, check=True)
            sauce = subprocess.run([ansilove, '-s', ans], capture_output=True, text=True,
                                   check=True).stdout
            for field in ('Datatype: 1', 'Filetype: 1', 'Tinfo1: %d' % COLUMNS,
                          'Tinfo2: %d' % len(lines)):
                if field not in sauce.splitlines():
                    print('%s: SAUCE as ansilove reads it lacks "%s":\n%s' % (bulletin, field, sauce))
                    failed = True
            for ice in (False, True):
                png = os.path.join(work, '%d%s.png' % (number, '-ice' if ice else ''))
                subprocess.run([ansilove, '-q', '-o', png] + (['-i'] if ice else []) + [ans],
                               check=True, stdout=subprocess.DEVNULL)
                faults = check_picture(png, lines, ice)
                label = 'iCE colours' if ice else 'blink'
                if faults:
                    failed = True
                    print('%s (%s): %d cells differ' % (bulletin, label, len(faults)))
                    for fault in faults[:10]:
                        print('  ' + fault)
                else:
                    print('%s (%s): %d rows, every cell as the bulletin says' %
                          (bulletin, label, len(lines)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
