#!/usr/bin/env python3
"""Times lists of a period against the same run's all-time lists alone.

On a board of USERS users (page cache warm), with a history that holds a
week's and a month's current and previous baselines, three runs are timed
in turn, round after round:

  all-time   1 10 U, 10 D, 10 C, 10 M
  periods    the same and 10 U:week, 10 D:lastweek, 10 C:month, 10 M:lastmonth,
             at a moment that takes no new baseline (the history is only read)
  baseline   the same eight a week later: a new week baseline is taken and
             the history written anew (put back as it was before each round)

The medians, each period run's ratio to the all-time run timed beside it
(median and spread), the peak resident memory of each and the history's size
are printed.

    bench/period_bench.py [--build DIR] [--work DIR] [--users N] [--rounds R]
"""
import argparse
import os
import shutil
import statistics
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
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, 'moltnray'))
    board = os.path.join(args.work, 'board%d' % args.users)
    if not os.path.exists(os.path.join(board, 'users.dat')):
        os.makedirs(board, exist_ok=True)
        subprocess.run([os.path.join(args.build, 'make_large_board'), board, str(args.users),
                        'random'], check=True, stdout=subprocess.DEVNULL)
    history = os.path.join(board, 'MOLTNRAY.HST')
    kept = history + '.bench'
    env = dict(os.environ, SYSTEM=board, TZ='UTC')
    for name in (history, history + '.lock'):
        if os.path.exists(name):
            os.remove(name)
    for moment in (MON_30_NOV, MON_07_DEC):
        run([program, '-q', '--history', history, '1'] + ALL_TIME + PERIODS,
            dict(env, SOURCE_DATE_EPOCH=str(moment)), board)
    shutil.copyfile(history, kept)
    history_bytes = os.path.getsize(history)

    def timed(kind):
        if kind == 'all-time':
            return run([program, '-q', '1'] + ALL_TIME, env, board)
        moment = WED_09_DEC if kind == 'periods' else MON_14_DEC
        if kind == 'baseline':
            shutil.copyfile(kept, history)
        return run([program, '-q', '--history', history, '1'] + ALL_TIME + PERIODS,
                   dict(env, SOURCE_DATE_EPOCH=str(moment)), board)

    kinds = ['all-time', 'periods', 'baseline']
    for kind in kinds:
        timed(kind)  # warm-up: every file in the page cache
    walls = {kind: [] for kind in kinds}
    memory = {kind: [] for kind in kinds}
    for _ in range(args.rounds):
        for kind in kinds:
            wall, mib = timed(kind)
            walls[kind].append(wall)
            memory[kind].append(mib)
    print('board: %d users; history: %d bytes (%.1f bytes a user for each of its %d baselines)'
          % (args.users, history_bytes, (history_bytes - 32) / args.users / 4, 4))
    print('%d rounds, interleaved; %d processors' % (args.rounds, os.cpu_count()))
    for kind in kinds:
        print('%-9s median %7.1f ms (%.1f-%.1f)  peak %5.1f MiB'
              % (kind, 1000 * statistics.median(walls[kind]), 1000 * min(walls[kind]),
                 1000 * max(walls[kind]), max(memory[kind])))
    for kind in kinds[1:]:
        ratios = [w / a for w, a in zip(walls[kind], walls['all-time'])]
        print('%-9s / all-time: median %.2fx (%.2f-%.2f)'
              % (kind, statistics.median(ratios), min(ratios), max(ratios)))
    os.remove(kept)


if __name__ == '__main__':
    main()
