#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets into fuzz/corpus/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def record(name, location, calls, messages, up, down):
    r = bytearray(1000)
    r[0] = len(name)
    r[1:1 + len(name)] = name
    r[31] = len(location)
    r[32:32 + len(location)] = location
    struct.pack_into('<i', r, 215, calls)
    struct.pack_into('<d', r, 235, up)
    struct.pack_into('<d', r, 243, down)
    struct.pack_into('<i', r, 259, messages)
    return bytes(r)


USERS = [
    record(b'Ada Lovelace', b'London', 880, 410, 12884901888.0, 2147483648.0),
    record(b'Grace Hopper', b'Arlington, VA', 905, 377, 12884901888.0, 1000.0),
    record(b'', b'', 1, 0, 0.0, 7e11),
    record(b'N' * 30, b'Tunbridge Wells, Kent', -5, -2, 700.0, 5.0),
]


def write(target, name, data):
    directory = os.path.join(HERE, 'corpus', target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), 'wb') as f:
        f.write(data)


for i, value in enumerate([0.0, 2.5, -0.5, 999999999999.0, 1e12, float('inf'), float('nan'),
                           -1234.0, 5e-324]):
    write('format_fuzzer', 'value%d' % i, struct.pack('<dh', value, 15) + b'Springfield')

for i, user in enumerate(USERS):
    write('user_row_fuzzer', 'row%d' % i, struct.pack('<H', i + 1) + user)

write('config_lookup_fuzzer', 'dos', bytes([6, 1]) + b'C:\\BBS' + b'1' + bytes([11]) + b'C:\\BBS\\DATA')
write('config_lookup_fuzzer', 'empty', bytes([0, 0]))

# Flags: bit 0 uploads, bits 1-2 table size, bit 3 damaged configuration,
# bits 4-5 bulletin name.
with open(os.path.join(HERE, '..', 'tests', 'golden', 'template', 'dragons_lair.tpl'), 'rb') as f:
    write('template_fuzzer', 'dragons_lair', f.read())
write('template_fuzzer', 'every_field', b'%%header\n{count:3} {users} {date:%A %d} {time} {{x}}\n'
      b'%%row U C\n{rank:2} {name:14} {location} {first:16} {second} {uploaded:3} {downloaded}'
      b' {calls:20} {messages}\r\n%%footer\n{total_uploaded:15}{total_downloaded}'
      b'{total_calls:1}{total_messages:255}\n\x01')
write('template_fuzzer', 'utf8', b'\xef\xbb\xbf%%row\n\xe2\x95\x96 Caf\xc3\xa9 {rank}\n')
write('whole_run_fuzzer', 'uploads', bytes([0x05]) + b''.join(USERS))
write('whole_run_fuzzer', 'downloads_all', bytes([0x16]) + b''.join(USERS))
write('whole_run_fuzzer', 'empty', bytes([0x01]))
write('whole_run_fuzzer', 'partial', bytes([0x25]) + b''.join(USERS)[:2500])
write('whole_run_fuzzer', 'short_config', bytes([0x0D, 0x0F, 0x27, 0x00]) + USERS[0])
