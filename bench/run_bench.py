#!/usr/bin/env python3
"""Times moltnray against the floor on large boards, for several thread counts.

The floor is `cat users.dat > /dev/null` on the same file, already in the
page cache: one thread reading the file can be no faster. For each board,
after a warm-up, the floor and `1 10 U` with each thread count
(MOLTNRAY_THREADS; "default" leaves it unset) are timed in turn, round after
round, then the floor and `1 -1 U` (every user) the same way; the medians,
each run's ratio to the floor timed beside it and the program's peak
resident memory are printed. Last, a 10-user board's run against /bin/true,
interleaved the same way: the cost of starting and finishing a run.

    bench/run_bench.py [--build DIR] [--work DIR] [--sizes N,N] [--orders A,B]
                       [--threads T,T] [--rounds R] [--csv FILE]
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
THREADS = ['1', '2', '4', '8', 'default']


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


def thread_env(board, threads):
    env = dict(os.environ, SYSTEM=board)
    env.pop('MOLTNRAY_THREADS', None)
    env.pop('MOLTNRAY_BLOCK_RECORDS', None)
    if threads != 'default':
        env['MOLTNRAY_THREADS'] = threads
    return env


def time_board(program, board, threads_list, rounds):
    """The medians of one board: {threads: (floor, top, top MiB, floor all, all, all MiB)}."""
    users = os.path.join(board, 'users.dat')
    bulletin = os.path.join(board, 'BULL.TXT')
    top = [program, '1', '10', 'U', bulletin]
    every = [program, '1', '-1', 'U', bulletin]
    with open(os.devnull, 'wb') as null:
        floor_run = lambda: timed(['cat', users], stdout=null)
        # Warm-up: the file into the page cache, the program into memory.
        floor_run()
        rss = {t: (peak_memory(top, thread_env(board, t)), peak_memory(every, thread_env(board, t)))
               for t in threads_list}
        floor, floor_all = [], []
        runs = {t: ([], []) for t in threads_list}
        for _ in range(rounds):
            floor.append(floor_run())
            for t in threads_list:
                runs[t][0].append(timed(top, thread_env(board, t)))
        # The every-user runs write megabytes: each is flushed out before
        # the next timing, and they get floor runs of their own.
        for _ in range(rounds):
            for t in threads_list:
                os.sync()
                floor_all.append(floor_run())
                runs[t][1].append(timed(every, thread_env(board, t)))
                os.sync()
    result = {}
    for t in threads_list:
        result[t] = (statistics.median(floor), statistics.median(runs[t][0]), rss[t][0],
                     statistics.median(floor_all), statistics.median(runs[t][1]), rss[t][1])
    return result


def time_start(program, maker, work, rounds):
    """A 10-user board's top-10 run against /bin/true: medians and peak MiB."""
    board = os.path.join(work, 'start-10')
    subprocess.run([maker, board, '10', 'random'], check=True, stdout=subprocess.DEVNULL)
    os.sync()
    env = thread_env(board, 'default')
    run = [program, '1', '10', 'U', os.path.join(board, 'BULL.TXT')]
    timed(run, env)
    true_times, run_times = [], []
    for _ in range(rounds):
        true_times.append(timed(['/bin/true']))
        run_times.append(timed(run, env))
    mib = peak_memory(run, env)
    shutil.rmtree(board)
    return statistics.median(true_times), statistics.median(run_times), mib


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(here, '..', 'build'))
    parser.add_argument('--work', default=None, help='where the boards go (default: BUILD/bench)')
    parser.add_argument('--sizes', default=','.join(map(str, SIZES)))
    parser.add_argument('--orders', default=','.join(ORDERS))
    parser.add_argument('--threads', default=','.join(THREADS),
                        help='MOLTNRAY_THREADS values; "default" leaves it unset')
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--csv', default=None, help='also write the figures here')
    args = parser.parse_args()

    program = os.path.join(args.build, 'moltnray')
    maker = os.path.join(args.build, 'make_large_board')
    work = args.work or os.path.join(args.build, 'bench')
    os.makedirs(work, exist_ok=True)
    sizes = [int(s) for s in args.sizes.split(',')]
    orders = args.orders.split(',')
    threads_list = args.threads.split(',')

    rows = []
    header = ('users', 'order', 'threads', 'floor s', 'top 10 s', 'ratio', 'top 10 MiB',
              'all s', 'ratio', 'all MiB')
    print('| ' + ' | '.join(header) + ' |')
    print('|' + '---|' * len(header))
    for size in sizes:
        for order in orders:
            board = os.path.join(work, '%d-%s' % (size, order))
            subprocess.run([maker, board, str(size), order], check=True,
                           stdout=subprocess.DEVNULL)
            # The new board goes to disk now, not while the runs are timed.
            os.sync()
            figures = time_board(program, board, threads_list, args.rounds)
            for t in threads_list:
                floor, top, top_mib, floor_all, every, every_mib = figures[t]
                row = (size, order, t, floor, top, top / floor, top_mib, every,
                       every / floor_all, every_mib)
                rows.append(row)
                print('| %d | %s | %s | %.4f | %.4f | %.2f | %.1f | %.4f | %.2f | %.1f |' % row,
                      flush=True)
            shutil.rmtree(board)

    true_s, start_s, start_mib = time_start(program, maker, work, max(21, 4 * args.rounds))
    print('10 users: /bin/true %.5f s, moltnray 1 10 U %.5f s: %.2f times, %.1f MiB' %
          (true_s, start_s, start_s / true_s, start_mib))

    if args.csv:
        with open(args.csv, 'w') as out:
            out.write('# ' + ','.join(h.replace(' ', '_') for h in header) + '\n')
            for row in rows:
                out.write(','.join(str(v) for v in row) + '\n')
            out.write('# 10 users: true_s,run_s,ratio,MiB\n')
            out.write('# %s,%s,%s,%s\n' % (true_s, start_s, start_s / true_s, start_mib))


if __name__ == '__main__':
    main()
