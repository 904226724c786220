#!/usr/bin/env python3
"""Times two builds of moltnray against each other on one large board.

Each round runs, in turn, build A, build B and build A again, for each of
three command lines on a board of USERS users (page cache warm): `1 10 U`,
`1 -1 U` (every user) and eight lists, four of them of a period read from a
history (no new baseline taken). B over A, and A's second run over its
first (the noise of this machine at this moment), are printed per command
line: the median ratio and its spread.

    bench/compare_builds.py A_BUILD_DIR B_BUILD_DIR [--work DIR] [--users N] [--rounds R]
                            [--threads T]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

MON_30_NOV = 1796013000  # Mon 30 Nov 2026 04:30 UTC
MON_07_DEC = 1796617800
WED_09_DEC = 1796810400

ALL_TIME = ['10', 'U', 'a1.txt', '10', 'D', 'a2.txt', '10', 'C', 'a3.txt', '10', 'M', 'a4.txt']
PERIODS = ['10', 'U:week', 'p1.txt', '10', 'D:lastweek', 'p2.txt', '10', 'C:month', 'p3.txt',
           '10', 'M:lastmonth', 'p4.txt']


def timed(argv, env, cwd):
    start = time.perf_counter()
    result = subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('%s exited with %d' % (' '.join(argv), result.returncode))
    return wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('a')
    parser.add_argument('b')
    parser.add_argument('--work', default='/tmp/moltnray-compare-builds')
    parser.add_argument('--users', type=int, default=1000000)
    parser.add_argument('--rounds', type=int, default=15)
    parser.add_argument('--threads', default=None, help='MOLTNRAY_THREADS (default: unset)')
    args = parser.parse_args()
    programs = [os.path.abspath(os.path.join(d, 'moltnray')) for d in (args.a, args.b)]
    board = os.path.join(args.work, 'board%d' % args.users)
    if not os.path.exists(os.path.join(board, 'users.dat')):
        os.makedirs(board, exist_ok=True)
        subprocess.run([os.path.join(args.a, 'make_large_board'), board, str(args.users),
                        'random'], check=True, stdout=subprocess.DEVNULL)
    history = os.path.join(board, 'MOLTNRAY.HST')
    env = dict(os.environ, SYSTEM=board, TZ='UTC')
    env.pop('MOLTNRAY_THREADS', None)
    if args.threads:
        env['MOLTNRAY_THREADS'] = args.threads
    if not os.path.exists(history):
        for moment in (MON_30_NOV, MON_07_DEC):
            subprocess.run([programs[0], '-q', '--history', history, '1'] + ALL_TIME + PERIODS,
                           env=dict(env, SOURCE_DATE_EPOCH=str(moment)), cwd=board, check=True)
    lines = {
        '1 10 U': ['-q', '1', '10', 'U', 'top.txt'],
        '1 -1 U': ['-q', '1', '-1', 'U', 'all.txt'],
        'periods': ['-q', '--history', history, '1'] + ALL_TIME + PERIODS,
    }
    period_env = dict(env, SOURCE_DATE_EPOCH=str(WED_09_DEC))
    walls = {(name, which): [] for name in lines for which in ('a', 'b', 'a2')}
    for round_number in range(args.rounds + 1):
        for name, words in lines.items():
            run_env = period_env if name == 'periods' else env
            for which, program in (('a', programs[0]), ('b', programs[1]), ('a2', programs[0])):
                wall = timed([program] + words, run_env, board)
                if round_number > 0:  # the first round warms the page cache
                    walls[(name, which)].append(wall)
    print('board: %d users; %d rounds, interleaved A, B, A; threads %s; %d processors; load %s'
          % (args.users, args.rounds, args.threads or 'default', os.cpu_count(),
             open('/proc/loadavg').read().split()[0]))
    for name in lines:
        a = walls[(name, 'a')]
        b = walls[(name, 'b')]
        a2 = walls[(name, 'a2')]
        b_over_a = [y / x for x, y in zip(a, b)]
        noise = [y / x for x, y in zip(a, a2)]
        print('%-8s A %6.1f ms  B %6.1f ms  B/A %.3f (%.2f-%.2f)  A again/A %.3f (%.2f-%.2f)'
              % (name, 1000 * statistics.median(a), 1000 * statistics.median(b),
                 statistics.median(b_over_a), min(b_over_a), max(b_over_a),
                 statistics.median(noise), min(noise), max(noise)))


if __name__ == '__main__':
    main()
