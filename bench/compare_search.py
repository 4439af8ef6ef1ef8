#!/usr/bin/env python3
"""A week search end to end: hoofmark-cli against the stand-in game server, beside
the floor and a plain Python baseline, in one run.

Writes the results files of the weeks that a week search from FIRST to LAST loads
(601, 608, ... by the week step), starts hoofmark-gameserver on a free loopback
port, and in each round times, in alternating order:

  floor   the same week pages fetched with http.client over one connection
          (opened again whenever the server closes it) and the same results
          files read whole
  cli     hoofmark-cli --format csv week FIRST LAST, rows to a file; its peak
          resident memory comes from wait4()
  python  the same walk in plain Python: each page fetched with http.client,
          then the load and join of bench/baseline_load.py

The rows that the command line prints must agree with the Python walk (races
joined, sum of the winners' speed figures), or the script ends with status 1.
It prints the per-week wall time medians, the ratios cli/floor and python/cli,
and the command line's peak memory.

Run from the project root after scripts/setup.sh:

  bench/compare_search.py                          # weeks 601 to 1600, 5 rounds
  bench/compare_search.py --rounds 2 --last 650    # a quick try
"""

import csv
import os
import subprocess
import sys
import time

# The helpers next to this script; no bytecode cache left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import baseline_load  # noqa: E402
import benchsupport as bs  # noqa: E402

NAMES = ("floor", "cli", "python")


def run_floor(server, data, weeks):
    start = time.perf_counter()
    connection = bs.CountingConnection(server.host, server.port, timeout=60)
    nbytes = 0
    try:
        for week in weeks:
            nbytes += len(bs.fetch_page(connection, week))
            with open(os.path.join(data, "%d.zip" % week), "rb") as results:
                nbytes += len(results.read())
    finally:
        connection.close()
    return time.perf_counter() - start, {"bytes": nbytes, "connects": connection.connects}


def run_cli(cli, server, data, first, last):
    rows = os.path.join(data, "cli-rows.csv")
    errors = os.path.join(data, "cli-messages.txt")
    command = [cli, "--server", server.url, "--format", "csv", "week", str(first), str(last)]
    with open(rows, "wb") as out, open(errors, "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=data, stdout=out, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    with open(errors, encoding="utf-8", errors="replace") as err:
        messages = err.read().strip()
    if process.returncode != 0 or "Done: Done!" not in messages:
        raise bs.Failure("%s ended with status %d: %s"
                         % (" ".join(command), process.returncode, messages))
    # Every printed row below the header is a joined race; its last column is the
    # winner's speed figure, empty for a race without finishers.
    joined = 0
    speedsum = 0.0
    with open(rows, newline="", encoding="utf-8") as out:
        reader = csv.reader(out)
        next(reader)
        for row in reader:
            joined += 1
            speedsum += float(row[-1]) if row[-1] else 0.0
    # ru_maxrss is in KiB on Linux.
    return elapsed, {"joined": joined, "speedsum": speedsum, "maxrss": usage.ru_maxrss}


def run_python(server, data, weeks):
    start = time.perf_counter()
    connection = bs.CountingConnection(server.host, server.port, timeout=60)
    checksum = baseline_load.Checksum()
    try:
        for week in weeks:
            page = bs.fetch_page(connection, week).decode("latin-1")
            checksum.add(*baseline_load.load_week(week, page, data))
    finally:
        connection.close()
    return time.perf_counter() - start, {"joined": checksum.joined,
                                         "speedsum": checksum.speedsum, "kept": checksum.kept}


def main(argv=None):
    parser = bs.argument_parser(
        __doc__, epilog="Exit status: 0 done, 1 a program failed or the results differ.")
    parser.add_argument("--first", type=int, default=601, help="first week (default 601)")
    parser.add_argument("--last", type=int, default=1600, help="last week (default 1600)")
    parser.add_argument("--rounds", type=int, default=5,
                        help="rounds, each running all three (default 5)")
    parser.add_argument("--data", help="folder for the results files (default: a temporary "
                                       "folder, removed at the end)")
    args = parser.parse_args(argv)
    if not (1 <= args.first <= args.last <= 2023):
        parser.error("the weeks must run from 1 to 2023, the first not after the last")
    if args.rounds < 1:
        parser.error("--rounds needs at least 1")

    return bs.run_in_folder(lambda data: compare(args, data), "hoofmark-compare-search-",
                            args.data)


def compare(args, data):
    cli = bs.program(args.build, "cli/hoofmark-cli")
    weeks = bs.walk_weeks(args.first, args.last)
    os.makedirs(data, exist_ok=True)
    # Only the weeks the search loads: the files of the weeks it steps over would
    # be written and never read.
    with bs.GameServer(args.build, data, weeks) as server:
        bs.warm([os.path.join(data, "%d.zip" % w) for w in weeks])
        _, floor = run_floor(server, data, weeks)  # untimed: warms the server too
        print("week search %d to %d: %d weeks, %.1f MB of pages and results files, in %s"
              % (args.first, args.last, len(weeks), floor["bytes"] / 1e6, data))
        print("the floor's client opened %d connections for %d pages"
              % (floor["connects"], len(weeks)))

        seconds = {name: [] for name in NAMES}
        peak = 0
        checksum = None
        for number, order in enumerate(bs.round_orders(NAMES, args.rounds), start=1):
            figures = {}
            for name in order:
                if name == "floor":
                    elapsed, figures[name] = run_floor(server, data, weeks)
                elif name == "cli":
                    elapsed, figures[name] = run_cli(cli, server, data, args.first, args.last)
                else:
                    elapsed, figures[name] = run_python(server, data, weeks)
                seconds[name].append(elapsed)
            ours = "joined=%d speedsum=%.1f" % (figures["cli"]["joined"],
                                                figures["cli"]["speedsum"])
            theirs = "joined=%d speedsum=%.1f" % (figures["python"]["joined"],
                                                  figures["python"]["speedsum"])
            if ours != theirs:
                raise bs.Failure("round %d: the results differ: cli %s, python %s"
                                 % (number, ours, theirs))
            if checksum is not None and ours != checksum:
                raise bs.Failure("round %d: the results changed to %s" % (number, ours))
            checksum = ours
            peak = max(peak, figures["cli"]["maxrss"])
            print("round %d (%s): %s  cli peak %.1f MiB" % (
                number, ", ".join(order),
                "  ".join("%s %.3f s" % (name, seconds[name][-1]) for name in NAMES),
                figures["cli"]["maxrss"] / 1024))

    medians = {name: bs.median(seconds[name]) for name in NAMES}
    print("results, the same for cli and python in every round: %s (python kept %d races)"
          % (checksum, figures["python"]["kept"]))
    print("median of %d rounds, wall time a week:" % args.rounds)
    for name in NAMES:
        print("  %-7s %8.2f ms  (%.3f s for %d weeks)"
              % (name, medians[name] / len(weeks) * 1e3, medians[name], len(weeks)))
    print("ratios: cli/floor %.2fx  python/cli %.1fx"
          % (medians["cli"] / medians["floor"], medians["python"] / medians["cli"]))
    print("hoofmark-cli peak memory: %.1f MiB (largest of %d runs)" % (peak / 1024, args.rounds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
