#!/usr/bin/env python3
"""Checks the Windows .zip: exactly the programs, README.txt and LICENSE.txt
in CR LF line ends and the manual pages as web pages, all at its top level.

    check_windows_zip.py ZIP
"""
import sys
import zipfile

EXPECTED = {'moltnray.exe', 'bulletin-view.exe', 'README.txt', 'LICENSE.txt',
            'moltnray.1.html', 'bulletin-view.1.html'}


def main():
    with zipfile.ZipFile(sys.argv[1]) as archive:
        names = set(archive.namelist())
        for info in archive.infolist():
            print('%9d  %s' % (info.file_size, info.filename))
        faults = []
        if names != EXPECTED:
            faults.append('holds %s, expected %s' % (sorted(names), sorted(EXPECTED)))
        for text in ('README.txt', 'LICENSE.txt'):
            if text in names:
                data = archive.read(text)
                if data.count(b'\n') != data.count(b'\r\n') or not data.endswith(b'\r\n'):
                    faults.append(text + ' has line ends other than CR LF')
        for program in ('moltnray.exe', 'bulletin-view.exe'):
            if program in names and archive.read(program)[:2] != b'MZ':
                faults.append(program + ' is not a Windows program')
    for fault in faults:
        print(sys.argv[1] + ': ' + fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
