#!/usr/bin/env python3
"""The window's week search against the command line's, over the same weeks.

Writes the results files of the weeks that a week search from FIRST to LAST loads,
starts hoofmark-gameserver on a free loopback port, and in each round times, in
alternating order:

  window  build/bench/window_search on the offscreen platform: the window's week
          search from the click on "Search By Week(s)" to its "Done!" box
  cli     hoofmark-cli --format csv week FIRST LAST, the whole run

Neither uses the page cache. Both must list the same number of rows, or the
script ends with status 1. It prints the medians and the ratio window/cli, and
the memory the window holds with its rows listed (resident, and its peak).

Run from the project root after scripts/setup.sh:

  bench/window_vs_cli.py                     # weeks 601 to 1600, 5 rounds
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402

NAMES = ("window", "cli")


def run_window(program, url, data, first, last):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOOFMARK_CACHE_DIR="off")
    finished = subprocess.run([program, url, data, str(first), str(last)], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    found = re.search(r"seconds=([0-9.]+) rows=(\d+) rss_mib=([0-9.]+) peak_mib=([0-9.]+)",
                      finished.stdout)
    if finished.returncode != 0 or not found:
        raise bs.Failure("window_search ended with status %d: %s"
                         % (finished.returncode, finished.stdout.strip()))
    run_window.memory.append((float(found.group(3)), float(found.group(4))))
    return float(found.group(1)), int(found.group(2))


run_window.memory = []  # (resident, peak) in MiB, a pair a run


def run_cli(cli, url, data, first, last):
    env = dict(os.environ, HOOFMARK_CACHE_DIR="off")
    start = time.perf_counter()
    finished = subprocess.run([cli, "--server", url, "--format", "csv", "week", str(first),
                               str(last)], cwd=data, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if finished.returncode != 0:
        raise bs.Failure("hoofmark-cli ended with status %d" % finished.returncode)
    return elapsed, finished.stdout.count(b"\n") - 1


def main(argv=None):
    parser = bs.argument_parser(__doc__)
    parser.add_argument("--first", type=int, default=601, help="first week (default 601)")
    parser.add_argument("--last", type=int, default=1600, help="last week (default 1600)")
    parser.add_argument("--rounds", type=int, default=5, help="rounds (default 5)")
    args = parser.parse_args(argv)
    return bs.run_in_folder(lambda data: compare(args, data), "hoofmark-window-vs-cli-")


def compare(args, data):
    cli = bs.program(args.build, "cli/hoofmark-cli")
    window = bs.program(args.build, "bench/window_search")
    weeks = bs.walk_weeks(args.first, args.last)
    seconds = {name: [] for name in NAMES}
    with bs.GameServer(args.build, data, weeks) as server:
        bs.warm([os.path.join(data, "%d.zip" % w) for w in weeks])
        run_cli(cli, server.url, data, args.first, args.last)  # untimed: warms the server
        for number, order in enumerate(bs.round_orders(NAMES, args.rounds), start=1):
            rows = {}
            for name in order:
                run = run_window if name == "window" else run_cli
                program = window if name == "window" else cli
                elapsed, rows[name] = run(program, server.url, data, args.first, args.last)
                seconds[name].append(elapsed)
            if rows["window"] != rows["cli"]:
                raise bs.Failure("round %d: the window listed %d rows, the command line %d"
                                 % (number, rows["window"], rows["cli"]))
            print("round %d (%s): window %.3f s  cli %.3f s  (%d rows)"
                  % (number, ", ".join(order), seconds["window"][-1], seconds["cli"][-1],
                     rows["cli"]))
    medians = {name: bs.median(seconds[name]) for name in NAMES}
    print("week search %d to %d, %d weeks, median of %d rounds: window %.3f s, cli %.3f s, "
          "ratio window/cli %.2f" % (args.first, args.last, len(weeks), args.rounds,
                                     medians["window"], medians["cli"],
                                     medians["window"] / medians["cli"]))
    print("window memory with the rows listed: median %.1f MiB resident, %.1f MiB at its peak"
          % (bs.median([m[0] for m in run_window.memory]),
             bs.median([m[1] for m in run_window.memory])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
