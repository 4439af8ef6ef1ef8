#!/usr/bin/env python3
"""What a search costs before and around its first page: hoofmark-cli searching
one week, again and again, against the stand-in game server.

Writes week 601's results file, starts hoofmark-gameserver on a free loopback
port, and runs `hoofmark-cli week 601 601` and a search refused before any week
(`week x 601`) the given number of times, without the page cache. It prints the
median wall time and the largest peak resident memory of each (from wait4()).
The week tables' own set-up is timed by build/bench/loader_bench
(BM_MakeWeekTables).

Run from the project root after scripts/setup.sh:

  bench/startup.py --runs 20
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402


def run(cli, url, data, weeks):
    command = [cli, "--server", url, "week", *weeks]
    env = dict(os.environ, HOOFMARK_CACHE_DIR="off")
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=data, env=env, stdout=null, stderr=null)
        _, _, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
    return elapsed, usage.ru_maxrss / 1024.0  # KiB to MiB


def main(argv=None):
    parser = bs.argument_parser(__doc__)
    parser.add_argument("--runs", type=int, default=20, help="runs of each (default 20)")
    args = parser.parse_args(argv)
    return bs.run_in_folder(lambda data: measure(args, data), "hoofmark-startup-")


def measure(args, data):
    cli = bs.program(args.build, "cli/hoofmark-cli")
    with bs.GameServer(args.build, data, [601]) as server:
        for name, weeks in (("one week", ["601", "601"]), ("refused", ["x", "601"])):
            runs = [run(cli, server.url, data, weeks) for _ in range(args.runs)]
            print("%-9s median %.1f ms, peak memory %.1f MiB (largest of %d runs)"
                  % (name, bs.median([r[0] for r in runs]) * 1e3,
                     max(r[1] for r in runs), args.runs))


if __name__ == "__main__":
    sys.exit(main())
