#!/usr/bin/env python3
"""The read pass's default plan against the best it could have chosen.

For each board (1,000,000 and 100,000 users, keys descending, page cache
warm), every configuration is timed once per round, 7 rounds interleaved:
`cat users.dat`, the plain reader (bench/plain_reader.c) on N threads, the
program pinned to each thread count and block size (MOLTNRAY_THREADS,
MOLTNRAY_BLOCK_RECORDS) and the program unpinned, for `1 10 U` (the top
ten) and `1 -1 U` (every user). It prints each configuration's median, and
for each round the default against the best pinned pair of that round.
Last, a 10-user board's run against the durable part of its work alone
(bench/durable_start.c), 41 interleaved pairs.

    bench/read_plan_protocol.py [--build DIR] [--work DIR] [--sizes N,N]
                                [--rounds R] [--cpus LIST]

--cpus runs everything under `taskset -c LIST` (say 0-3), the thread counts
up to as many processors as it names.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

BLOCKS = [128, 512, 1000, 4096]


def cpu_count(cpus):
    """The processors a LIST such as 0-3,8 names; all of them when none."""
    if not cpus:
        return os.cpu_count()
    count = 0
    for part in cpus.split(','):
        first, _, last = part.partition('-')
        count += int(last or first) - int(first) + 1
    return count


def timed(argv, env, prefix):
    start = time.perf_counter()
    result = subprocess.run(prefix + argv, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('%s exited with %d' % (' '.join(argv), result.returncode))
    return wall


def program_env(board, threads=None, blocks=None):
    env = dict(os.environ, SYSTEM=board)
    env.pop('MOLTNRAY_THREADS', None)
    env.pop('MOLTNRAY_BLOCK_RECORDS', None)
    if threads is not None:
        env['MOLTNRAY_THREADS'] = str(threads)
        env['MOLTNRAY_BLOCK_RECORDS'] = str(blocks)
    return env


def configurations(build, board, thread_counts, count):
    """(name, argv, env, kind) of every configuration of one board."""
    users = os.path.join(board, 'users.dat')
    bulletin = os.path.join(board, 'BULL.TXT')
    program = [os.path.join(build, 'moltnray'), '1', count, 'U', bulletin]
    found = [('cat', ['cat', users], None, 'floor')]
    for n in thread_counts:
        found.append(('plain %d' % n, [os.path.join(build, 'plain_reader'), users, str(n)], None,
                      'plain'))
    for n in thread_counts:
        for blocks in BLOCKS:
            found.append(('pinned %d x %d' % (n, blocks), program,
                          program_env(board, n, blocks), 'pinned'))
    found.append(('default', program, program_env(board), 'default'))
    return found


def protocol(build, board, thread_counts, count, rounds, prefix):
    configs = configurations(build, board, thread_counts, count)
    times = {name: [] for name, _, _, _ in configs}
    # Warm-up: the file into the page cache, each program into memory.
    for name, argv, env, _ in configs:
        timed(argv, env, prefix)
    for _ in range(rounds):
        for name, argv, env, _ in configs:
            times[name].append(timed(argv, env, prefix))
    print('\n%s, %s: medians of %d rounds' % (os.path.basename(board), count, rounds))
    print('| configuration | median ms | min ms | max ms |')
    print('|---|---|---|---|')
    for name, _, _, _ in configs:
        t = times[name]
        print('| %s | %.1f | %.1f | %.1f |' % (name, 1000 * statistics.median(t),
                                               1000 * min(t), 1000 * max(t)))
    pinned = [name for name, _, _, kind in configs if kind == 'pinned']
    plain = [name for name, _, _, kind in configs if kind == 'plain']
    ratios = []
    # A round's default is near the best when within 1.15 times the round's
    # best pinned pair, or within that pair's own spread across the rounds
    # (no slower than its slowest round) where that spread is wider.
    near = 0
    for r in range(rounds):
        best = min(pinned, key=lambda name: times[name][r])
        ratio = times['default'][r] / times[best][r]
        ratios.append(ratio)
        within_spread = times['default'][r] <= max(times[best])
        near += ratio <= 1.15 or within_spread
        print('round %d: default %.1f ms, best pinned %s %.1f ms (%.1f to %.1f over the rounds): '
              '%.2f times' % (r + 1, 1000 * times['default'][r], best, 1000 * times[best][r],
                              1000 * min(times[best]), 1000 * max(times[best]), ratio))
    best_plain = min(plain, key=lambda name: statistics.median(times[name]))
    print('default against the best pinned of its round: median %.2f, %d of %d rounds within '
          '1.15, %d of %d within 1.15 or the best pair\'s spread' %
          (statistics.median(ratios), sum(1 for x in ratios if x <= 1.15), rounds, near, rounds))
    print('default against the plain reader at its best (%s): %.2f times (medians)' %
          (best_plain, statistics.median(times['default']) / statistics.median(times[best_plain])))


def start_protocol(build, work, pairs, prefix):
    board = os.path.join(work, 'start-10')
    subprocess.run([os.path.join(build, 'make_large_board'), board, '10', 'random'], check=True,
                   stdout=subprocess.DEVNULL)
    run = [os.path.join(build, 'moltnray'), '1', '10', 'U', os.path.join(board, 'BULL.TXT')]
    durable = [os.path.join(build, 'durable_start'), board, os.path.join(board, 'DURABLE.TXT')]
    env = program_env(board)
    timed(run, env, prefix)
    timed(durable, env, prefix)
    ratios = []
    for _ in range(pairs):
        ratios.append(timed(run, env, prefix) / timed(durable, env, prefix))
    ratios.sort()
    print('\n10 users: the run against the durable part alone, %d pairs: median %.2f times '
          '(%.2f to %.2f)' % (pairs, statistics.median(ratios), ratios[0], ratios[-1]))
    shutil.rmtree(board)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(here, '..', 'build'))
    parser.add_argument('--work', default=None, help='where the boards go (default: BUILD/bench)')
    parser.add_argument('--sizes', default='1000000,100000')
    parser.add_argument('--rounds', type=int, default=7)
    parser.add_argument('--cpus', default=None, help='run under taskset -c CPUS')
    args = parser.parse_args()

    prefix = ['taskset', '-c', args.cpus] if args.cpus else []
    processors = cpu_count(args.cpus)
    thread_counts = sorted({n for n in (1, 2, 4, 8) if n <= processors} | {processors})
    work = args.work or os.path.join(args.build, 'bench')
    os.makedirs(work, exist_ok=True)
    print('processors: %d%s; load average %.1f' % (
        processors, ' (taskset -c %s)' % args.cpus if args.cpus else '', os.getloadavg()[0]))
    for size in [int(s) for s in args.sizes.split(',')]:
        board = os.path.join(work, 'protocol-%d' % size)
        subprocess.run([os.path.join(args.build, 'make_large_board'), board, str(size),
                        'descending'], check=True, stdout=subprocess.DEVNULL)
        os.sync()
        for count in ('10', '-1'):
            protocol(args.build, board, thread_counts, count, args.rounds, prefix)
        shutil.rmtree(board)
    start_protocol(args.build, work, 41, prefix)


if __name__ == '__main__':
    main()
