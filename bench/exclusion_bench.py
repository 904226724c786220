#!/usr/bin/env python3
"""Times `1 10 U` with 0, 1, 1,000 and 10,000 excluded names on a large board.

The names come from an --exclude-file and match nobody, so that every
record is looked up and the table stays the same. The runs of every
program and name count are timed in turn, round after round; the medians
are printed. Give several builds to compare them in one interleaved run.

    bench/exclusion_bench.py [--build DIR]... [--users N] [--threads T] [--rounds R]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

NAME_COUNTS = [0, 1, 1000, 10000]


def timed(argv, env):
    start = time.perf_counter()
    result = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('%s exited with %d' % (' '.join(argv), result.returncode))
    return wall


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', action='append', default=None,
                        help='a build directory with moltnray (and make_large_board in the first)')
    parser.add_argument('--users', type=int, default=1000000)
    parser.add_argument('--threads', default='default',
                        help='MOLTNRAY_THREADS; "default" leaves it unset')
    parser.add_argument('--rounds', type=int, default=7)
    args = parser.parse_args()
    builds = args.build or [os.path.join(here, '..', 'build')]

    work = tempfile.mkdtemp(prefix='moltnray-exclusion-')
    try:
        board = os.path.join(work, 'board')
        subprocess.run([os.path.join(builds[0], 'make_large_board'), board, str(args.users),
                        'random'], check=True, stdout=subprocess.DEVNULL)
        names = {}
        for count in NAME_COUNTS:
            names[count] = os.path.join(work, 'names-%d.txt' % count)
            with open(names[count], 'w') as out:
                for i in range(count):
                    out.write('Nobody Here %d\n' % i)
        os.sync()
        env = dict(os.environ, SYSTEM=board)
        env.pop('MOLTNRAY_BLOCK_RECORDS', None)
        env.pop('MOLTNRAY_THREADS', None)
        if args.threads != 'default':
            env['MOLTNRAY_THREADS'] = args.threads
        bulletin = os.path.join(work, 'BULL.TXT')
        runs = {}
        for build in builds:
            for count in NAME_COUNTS:
                argv = [os.path.join(build, 'moltnray')]
                if count:
                    argv += ['--exclude-file', names[count]]
                runs[(build, count)] = (argv + ['1', '10', 'U', bulletin], [])
        for argv, _ in runs.values():
            timed(argv, env)  # warm-up: the board into the page cache
        for _ in range(args.rounds):
            for argv, times in runs.values():
                times.append(timed(argv, env))
        print('%d users, threads %s, median of %d rounds' % (args.users, args.threads, args.rounds))
        print('| build | ' + ' | '.join('%d names' % c for c in NAME_COUNTS) + ' |')
        print('|---|' + '---|' * len(NAME_COUNTS))
        for build in builds:
            print('| %s | ' % build + ' | '.join(
                '%.3f s' % statistics.median(runs[(build, c)][1]) for c in NAME_COUNTS) + ' |')
    finally:
        shutil.rmtree(work)


if __name__ == '__main__':
    main()
