#!/usr/bin/env python3
"""Times lists of a period against the same run's all-time lists alone.

On a board of USERS users (page cache warm), with a history that holds a
week's and a month's current and previous baselines, three runs are timed
in turn, round after round, on every processor and again on four of them
(taskset -c 0-3):

  all-time   1 10 U, 10 D, 10 C, 10 M
  periods    the same and 10 U:week, 10 D:lastweek, 10 C:month, 10 M:lastmonth,
             at a moment that takes no new baseline (the history is only read)
  baseline   the same eight a week later: a new week baseline is taken and
             the history written anew (put back as it was before each round)

The baselines are not today's users: the history is taken from two
earlier states of the board, each made from the one after it, so that the
period lists have rows and the join meets what a board's weeks bring. Of
the users then, most (80%) had smaller numbers than now (they were
active), some (5%) larger ones (their counters were reset since), the rest
the same; 1% of the records then were of users deleted and packed away
since (every later record has moved up), and the last 0.5% of today's
records were not there yet (new users). The names are mostly unique: the
made-up "First Last" and a number, one record in 50 another user's name.

The medians, each period run's ratio to the all-time run timed beside it
(median and spread), the peak resident memory of each and the history's size
are printed, for each set of processors.

    bench/period_bench.py [--build DIR] [--work DIR] [--users N] [--rounds R]
                          [--cpus all,0-3]
"""
import argparse
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import time

# Mondays 04:30 UTC: the history is made at the first two, the timed runs
# are on the Wednesday after the second (no new baseline) and on the next
# Monday (a new week baseline).
MON_30_NOV = 1796013000
MON_07_DEC = 1796617800
WED_09_DEC = 1796810400
MON_14_DEC = 1797222600

ALL_TIME = ['10', 'U', 'a1.txt', '10', 'D', 'a2.txt', '10', 'C', 'a3.txt', '10', 'M', 'a4.txt']
PERIODS = ['10', 'U:week', 'p1.txt', '10', 'D:lastweek', 'p2.txt', '10', 'C:month', 'p3.txt',
           '10', 'M:lastmonth', 'p4.txt']


RECORD = 1000
NAME, CALLS, UPLOADS, DOWNLOADS, MESSAGES = 0, 215, 235, 243, 259
FIRST = ['Ada', 'Grace', 'Linus', 'Zoe', 'Tomasz', 'Chen', 'Priya', 'Juan', 'Ingrid', 'Sam',
         'Kiri', 'Olu', 'Mei', 'Hamid', 'Sofia', 'Ravi']
LAST = ['Lovelace', 'Hopper', 'Kowalski', 'Wei', 'Raman', 'Carlos', 'Berg', 'Okafor', 'Tanaka',
        'Rahimi', 'Rossi', 'Patel', 'Smith']


def set_name(record, offset, name):
    data = name.encode('ascii')
    record[offset] = len(data)
    record[offset + 1:offset + 1 + len(data)] = data


def name_users(path):
    """Gives the users of `path` names mostly unique: the made-up name and a
    number; every 50th record the name of the record before it (the sysop's
    two accounts keep theirs)."""
    data = bytearray(open(path, 'rb').read())
    pick = random.Random(39)
    last = ''
    for i in range(2, len(data) // RECORD):
        at = i * RECORD
        if i % 50 != 0:
            last = '%s %s %d' % (pick.choice(FIRST), pick.choice(LAST), pick.randrange(10**6))
        data[at:at + 31] = bytes(31)
        set_name(data, at, last)
    open(path, 'wb').write(data)


def earlier_users(now, seed):
    """The records of `now` (bytes of whole records) as they were some time
    before: see the module's text."""
    pick = random.Random(seed)
    count = len(now) // RECORD
    kept = count - count // 200  # the last 0.5% are new since
    out = bytearray()
    for i in range(kept):
        record = bytearray(now[i * RECORD:(i + 1) * RECORD])
        if i >= 2 and pick.random() < 0.01:
            gone = bytearray(record)
            gone[0:31] = bytes(31)
            set_name(gone, 0, 'Gone User %d %d' % (seed, i))
            out += gone
        calls, = struct.unpack_from('<i', record, CALLS)
        messages, = struct.unpack_from('<i', record, MESSAGES)
        uploads, downloads = struct.unpack_from('<dd', record, UPLOADS)
        roll = pick.random()
        if roll < 0.80:
            calls = max(0, calls - pick.randrange(1, 40))
            messages = max(0, messages - pick.randrange(0, 15))
            uploads = max(0.0, uploads - pick.randrange(0, 2 * 10**9))
            downloads = max(0.0, downloads - pick.randrange(0, 5 * 10**9))
        elif roll < 0.85:
            calls += pick.randrange(100, 4000)
            messages += pick.randrange(10, 500)
            uploads += pick.randrange(10**9, 10**11)
            downloads += pick.randrange(10**9, 10**11)
        struct.pack_into('<i', record, CALLS, calls)
        struct.pack_into('<i', record, MESSAGES, messages)
        struct.pack_into('<dd', record, UPLOADS, float(uploads), float(downloads))
        out += record
    return bytes(out)


def run(argv, env, cwd):
    """Runs argv; returns its wall time in seconds and its peak memory in MiB
    (GNU time measures its own small child, not this interpreter)."""
    start = time.perf_counter()
    result = subprocess.run(['/usr/bin/time', '-f', '%M'] + argv, env=env, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('%s exited with %d: %s' % (' '.join(argv), result.returncode, result.stderr))
    return wall, int(result.stderr.strip().splitlines()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default='build')
    parser.add_argument('--work', default='/tmp/moltnray-period-bench')
    parser.add_argument('--users', type=int, default=1000000)
    parser.add_argument('--rounds', type=int, default=7)
    parser.add_argument('--cpus', default='all,0-3',
                        help='sets of processors, comma-separated: all, or a taskset list')
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, 'moltnray'))
    maker = os.path.join(args.build, 'make_large_board')
    board = os.path.join(args.work, 'named%d' % args.users)
    users = os.path.join(board, 'users.dat')
    if not os.path.exists(os.path.join(board, 'named')):
        os.makedirs(board, exist_ok=True)
        subprocess.run([maker, board, str(args.users), 'random'], check=True,
                       stdout=subprocess.DEVNULL)
        name_users(users)
        open(os.path.join(board, 'named'), 'w').close()
    # The history lives in a directory of its own: whatever files it is
    # made of are the history's alone.
    home = os.path.join(args.work, 'history%d' % args.users)
    kept = os.path.join(args.work, 'kept%d' % args.users)
    history = os.path.join(home, 'MOLTNRAY.HST')
    env = dict(os.environ, TZ='UTC')
    for directory in (home, kept):
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
    # The board a week before today and a week before that, each taking its
    # baselines on its Monday.
    then = os.path.join(args.work, 'then%d' % args.users)
    shutil.rmtree(then, ignore_errors=True)
    os.makedirs(then)
    subprocess.run([maker, then, '0', 'random'], check=True, stdout=subprocess.DEVNULL)
    now_bytes = open(users, 'rb').read()
    week_before = earlier_users(now_bytes, 1)
    states = [earlier_users(week_before, 2), week_before]
    del now_bytes
    for moment, state in zip((MON_30_NOV, MON_07_DEC), states):
        open(os.path.join(then, 'users.dat'), 'wb').write(state)
        run([program, '-q', '--history', history, '1'] + ALL_TIME + PERIODS,
            dict(env, SYSTEM=then, SOURCE_DATE_EPOCH=str(moment)), then)
    del states, week_before
    shutil.rmtree(then)
    os.remove(history + '.lock')
    for name in os.listdir(home):
        shutil.copyfile(os.path.join(home, name), os.path.join(kept, name))
    history_bytes = sum(os.path.getsize(os.path.join(home, name)) for name in os.listdir(home))
    env['SYSTEM'] = board

    def put_back():
        # The history as it was taken: what a baseline run added removed.
        for name in os.listdir(home):
            if not os.path.exists(os.path.join(kept, name)):
                os.remove(os.path.join(home, name))
        for name in os.listdir(kept):
            shutil.copyfile(os.path.join(kept, name), os.path.join(home, name))

    def timed(kind, cpus):
        prefix = [] if cpus == 'all' else ['taskset', '-c', cpus]
        if kind == 'all-time':
            return run(prefix + [program, '-q', '1'] + ALL_TIME, env, board)
        moment = WED_09_DEC if kind == 'periods' else MON_14_DEC
        if kind == 'baseline':
            put_back()
        return run(prefix + [program, '-q', '--history', history, '1'] + ALL_TIME + PERIODS,
                   dict(env, SOURCE_DATE_EPOCH=str(moment)), board)

    kinds = ['all-time', 'periods', 'baseline']
    sets = args.cpus.split(',')
    load_before = os.getloadavg()
    for kind in kinds:
        timed(kind, 'all')  # warm-up: every file in the page cache
    walls = {(kind, cpus): [] for kind in kinds for cpus in sets}
    memory = {(kind, cpus): [] for kind in kinds for cpus in sets}
    for _ in range(args.rounds):
        for cpus in sets:
            for kind in kinds:
                wall, mib = timed(kind, cpus)
                walls[kind, cpus].append(wall)
                memory[kind, cpus].append(mib)
    put_back()
    print('board: %d users; history: %d bytes in %d files (%.1f bytes a user for each of its '
          '%d baselines)' % (args.users, history_bytes, len(os.listdir(kept)),
                             history_bytes / args.users / 4, 4))
    print('%d rounds, interleaved; %d processors; load before: %s'
          % (args.rounds, os.cpu_count(), ' '.join('%.2f' % l for l in load_before)))
    for cpus in sets:
        print('processors: %s' % ('every one' if cpus == 'all' else 'taskset -c ' + cpus))
        for kind in kinds:
            w = walls[kind, cpus]
            print('  %-9s median %7.1f ms (%.1f-%.1f)  peak %5.1f MiB'
                  % (kind, 1000 * statistics.median(w), 1000 * min(w), 1000 * max(w),
                     max(memory[kind, cpus])))
        for kind in kinds[1:]:
            ratios = [w / a for w, a in zip(walls[kind, cpus], walls['all-time', cpus])]
            print('  %-9s / all-time: median %.2fx (%.2f-%.2f)'
                  % (kind, statistics.median(ratios), min(ratios), max(ratios)))
    print('load after: %s' % ' '.join('%.2f' % l for l in os.getloadavg()))
    shutil.rmtree(kept)


if __name__ == '__main__':
    main()
