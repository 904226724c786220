#!/usr/bin/env python3
"""Checks a Windows .zip: exactly the programs, README.txt, LICENSE.txt,
host-files.txt and history-file.txt in CR LF line ends and the manual pages
as web pages, all at its top level; README.txt telling of the options a
nightly run uses, the Task Scheduler and the history's document; the
programs built for the processor in the .zip's name (...-windows-i686.zip,
...-windows-x86_64.zip) and marked for Windows 7.

    check_windows_zip.py ZIP
"""
import re
import struct
import sys
import zipfile

EXPECTED = {'moltnray.exe', 'bulletin-view.exe', 'README.txt', 'LICENSE.txt',
            'host-files.txt', 'history-file.txt', 'moltnray.1.html',
            'bulletin-view.1.html'}
TEXTS = ('README.txt', 'LICENSE.txt', 'host-files.txt', 'history-file.txt')
# What README.txt must tell of: the options of a nightly run, lists of a
# period, the cmd command of a --quiet stop, the Task Scheduler and the
# files beside it.
README_WORDS = ('--check', '--history', 'U:week', ':lastmonth', '--log',
                '--quiet', 'set "SYSTEM=', 'schtasks /Create', 'ERRORLEVEL',
                'history-file.txt', 'host-files.txt')
# The PE header's machine field, and what README.txt says of the build.
BUILDS = {'i686': (0x014c, '32-bit'), 'x86_64': (0x8664, '64-bit')}


def pe_facts(data):
    """(machine, subsystem version) of a PE file, or None if it is not one."""
    if data[:2] != b'MZ' or len(data) < 0x40:
        return None
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        return None
    machine = struct.unpack_from('<H', data, pe + 4)[0]
    # The optional header follows the 20-byte file header; its subsystem
    # version is at bytes 48 and 50 of it in PE32 and PE32+ alike.
    optional = pe + 24
    major, minor = struct.unpack_from('<HH', data, optional + 48)
    return machine, (major, minor)


def main():
    path = sys.argv[1]
    build = re.search(r'-windows-([A-Za-z0-9_]+)\.zip$', path)
    faults = []
    if not build or build.group(1) not in BUILDS:
        faults.append('the name says no processor of ' + ', '.join(sorted(BUILDS)))
        machine, bits = None, None
    else:
        machine, bits = BUILDS[build.group(1)]
    with zipfile.ZipFile(path) as archive:
        names = set(archive.namelist())
        for info in archive.infolist():
            print('%9d  %s' % (info.file_size, info.filename))
        if names != EXPECTED:
            faults.append('holds %s, expected %s' % (sorted(names), sorted(EXPECTED)))
        for text in TEXTS:
            if text in names:
                data = archive.read(text)
                if data.count(b'\n') != data.count(b'\r\n') or not data.endswith(b'\r\n'):
                    faults.append(text + ' has line ends other than CR LF')
        if 'README.txt' in names:
            readme = archive.read('README.txt')
            for word in README_WORDS:
                if word.encode() not in readme:
                    faults.append('README.txt never mentions ' + word)
        if 'history-file.txt' in names:
            if not archive.read('history-file.txt').startswith(b'# The history file\r\n'):
                faults.append('history-file.txt is not the history\'s document')
        if bits and 'README.txt' in names:
            if ('The %s build' % bits).encode() not in archive.read('README.txt'):
                faults.append('README.txt does not say it is the %s build' % bits)
        for program in ('moltnray.exe', 'bulletin-view.exe'):
            if program not in names:
                continue
            facts = pe_facts(archive.read(program))
            if facts is None:
                faults.append(program + ' is not a Windows program')
            elif machine is not None and facts[0] != machine:
                faults.append('%s is built for machine 0x%04x, not 0x%04x'
                              % (program, facts[0], machine))
            elif facts[1] != (6, 1):
                faults.append('%s is marked for Windows %d.%d, not 6.1 (Windows 7)'
                              % ((program,) + facts[1]))
    for fault in faults:
        print(path + ': ' + fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
