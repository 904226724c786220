#!/usr/bin/env python3
"""Times a run that writes several small bulletins: `1 10 U a 10 D b ...`
(eight lists by default) on a small board, each bulletin replaced, in
interleaved rounds, for every program given and for MOLTNRAY_THREADS=1
(which writes the bulletins one after another) beside the default (which
writes them on threads at once). Prints the median of each and the load
average before and after.

    bench/bulletins_bench.py [--work DIR] [--lists N] [--users N] [--rounds R]
                             PROGRAM [PROGRAM ...]

The board is made by make_large_board from the first program's build
directory.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

MODES = 'UDMN'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('programs', nargs='+')
    parser.add_argument('--work', default='/tmp/moltnray-bulletins-bench')
    parser.add_argument('--lists', type=int, default=8)
    parser.add_argument('--users', type=int, default=1000)
    parser.add_argument('--rounds', type=int, default=41)
    parser.add_argument('--runs', type=int, default=10, help='runs of each in a round')
    args = parser.parse_args()

    board = os.path.join(args.work, 'board')
    out = os.path.join(args.work, 'out')
    os.makedirs(out, exist_ok=True)
    maker = os.path.join(os.path.dirname(os.path.abspath(args.programs[0])), 'make_large_board')
    subprocess.run([maker, board, str(args.users), 'random'], check=True,
                   stdout=subprocess.DEVNULL)
    operands = ['1']
    for i in range(args.lists):
        operands += ['10', MODES[i % len(MODES)], os.path.join(out, 'L%d.TXT' % i)]

    variants = []
    for program in args.programs:
        for threads in (None, '1'):
            env = dict(os.environ, SYSTEM=board)
            env.pop('MOLTNRAY_THREADS', None)
            if threads:
                env['MOLTNRAY_THREADS'] = threads
            label = '%s%s' % (program, ' MOLTNRAY_THREADS=1' if threads else '')
            variants.append((label, [program] + operands, env))

    times = {label: [] for label, _, _ in variants}
    print('load before: %s' % open('/proc/loadavg').read().strip())
    for argv_label, argv, env in variants:  # warm-up, and the bulletins made once
        subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
    for _ in range(args.rounds):
        for label, argv, env in variants:
            start = time.perf_counter()
            for _ in range(args.runs):
                result = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                if result.returncode != 0:
                    sys.exit('%s exited with %d' % (label, result.returncode))
            times[label].append((time.perf_counter() - start) / args.runs)
    print('load after:  %s' % open('/proc/loadavg').read().strip())
    for label, _, _ in variants:
        print('%-70s median %.2f ms' % (label, statistics.median(times[label]) * 1000))


if __name__ == '__main__':
    main()
