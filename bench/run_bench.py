#!/usr/bin/env python3
"""Times moltnray against the floor on large boards.

The floor is `cat users.dat > /dev/null` on the same file, already in the
page cache: nothing that reads the file can be faster. For each board, after
a warm-up, the floor and `1 10 U` are timed in turn, round after round, then
the floor and `1 -1 U` the same way; the medians, each run's ratio to the
floor timed beside it and the program's peak resident memory are printed.

    bench/run_bench.py [--build DIR] [--work DIR] [--sizes N,N] [--orders A,B]
                       [--rounds R] [--csv FILE]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

ORDERS = ['random', 'ascending', 'descending', 'equal']
SIZES = [10000, 100000, 1000000]


def timed(argv, env=None, stdout=subprocess.DEVNULL):
    """Runs argv; returns its wall time in seconds."""
    start = time.perf_counter()
    result = subprocess.run(argv, env=env, stdout=stdout, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('%s exited with %d' % (' '.join(argv), result.returncode))
    return wall


def peak_memory(argv, env):
    """The peak resident memory of a run, in MiB. GNU time reports it for
    its own small child; a child of this interpreter would count the
    interpreter's memory from before its exec."""
    result = subprocess.run(['/usr/bin/time', '-f', '%M'] + argv, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit('%s exited with %d' % (' '.join(argv), result.returncode))
    return int(result.stderr.strip().splitlines()[-1]) / 1024


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(here, '..', 'build'))
    parser.add_argument('--work', default=None, help='where the boards go (default: BUILD/bench)')
    parser.add_argument('--sizes', default=','.join(map(str, SIZES)))
    parser.add_argument('--orders', default=','.join(ORDERS))
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--csv', default=None, help='also write the figures here')
    args = parser.parse_args()

    program = os.path.join(args.build, 'moltnray')
    maker = os.path.join(args.build, 'make_large_board')
    work = args.work or os.path.join(args.build, 'bench')
    os.makedirs(work, exist_ok=True)
    sizes = [int(s) for s in args.sizes.split(',')]
    orders = args.orders.split(',')

    rows = []
    header = ('users', 'order', 'floor s', 'top 10 s', 'ratio', 'top 10 MiB',
              'all s', 'ratio', 'all MiB')
    print('| ' + ' | '.join(header) + ' |')
    print('|' + '---|' * len(header))
    for size in sizes:
        for order in orders:
            board = os.path.join(work, '%d-%s' % (size, order))
            subprocess.run([maker, board, str(size), order], check=True)
            # The new board goes to disk now, not while the runs are timed.
            os.sync()
            users = os.path.join(board, 'users.dat')
            bulletin = os.path.join(board, 'BULL.TXT')
            env = dict(os.environ, SYSTEM=board)
            top = [program, '1', '10', 'U', bulletin]
            every = [program, '1', '-1', 'U', bulletin]
            with open(os.devnull, 'wb') as null:
                floor_run = lambda: timed(['cat', users], stdout=null)
                # Warm-up: the file into the page cache, the program into memory.
                floor_run()
                rss = {'top': peak_memory(top, env), 'all': peak_memory(every, env)}
                times = {'floor': [], 'top': [], 'floor_all': [], 'all': []}
                for _ in range(args.rounds):
                    times['floor'].append(floor_run())
                    times['top'].append(timed(top, env))
                # The every-user runs write megabytes: each is flushed out
                # before the next timing, and they get floor runs of their own.
                for _ in range(args.rounds):
                    os.sync()
                    times['floor_all'].append(floor_run())
                    times['all'].append(timed(every, env))
                    os.sync()
            floor = statistics.median(times['floor'])
            floor_all = statistics.median(times['floor_all'])
            top_median = statistics.median(times['top'])
            all_median = statistics.median(times['all'])
            row = (size, order, floor, top_median, top_median / floor, rss['top'],
                   all_median, all_median / floor_all, rss['all'])
            rows.append(row)
            print('| %d | %s | %.4f | %.4f | %.2f | %.1f | %.4f | %.2f | %.1f |' % row, flush=True)
            shutil.rmtree(board)

    # Growth from the second-largest size to the largest, per order.
    if len(sizes) >= 2:
        small, large = sorted(sizes)[-2:]
        for order in orders:
            by = {r[0]: r for r in rows if r[1] == order}
            print('growth %s, top 10, %d -> %d users: %.2fx' %
                  (order, small, large, by[large][3] / by[small][3]))

    if args.csv:
        with open(args.csv, 'w') as out:
            out.write('# ' + ','.join(h.replace(' ', '_') for h in header) + '\n')
            for row in rows:
                out.write(','.join(str(v) for v in row) + '\n')


if __name__ == '__main__':
    main()
