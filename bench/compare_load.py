#!/usr/bin/env python3
"""Week loads side by side: the raw read of the bytes, Hoofmark's loader and the
plain Python baseline, over the same weeks, in one run.

Makes a fixed set of weeks with the stand-in game server (results files WEEK.zip
and the week pages as pages/WEEK.txt), reads every file once to warm the page
cache, then in each round runs, in alternating order:

  raw     hoofmark-load-weeks --raw: each file with one read() into one buffer
  loader  hoofmark-load-weeks: Main over the weeks, pages from memory
  python  bench/baseline_load.py: the same load and join in plain Python

Each run is the median of a few timed passes over all weeks after an untimed one.
The loader and the baseline must print the same checksum (races kept, races
joined, sum of the joined races' speed figures) and all three the same byte
count, or the script ends with status 1. It prints the medians over the rounds
in MB/s (10^6 bytes a second) and the ratios.

Run from the project root after scripts/setup.sh:

  bench/compare_load.py                 # weeks 601-620,1581-1600, 5 rounds
  bench/compare_load.py --rounds 2 --passes 1 --weeks 601,1600   # a quick try
"""

import os
import sys

# The helpers next to this script; no bytecode cache left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402

NAMES = ("raw", "loader", "python")


def make_weeks(build, data, weeks):
    """Writes the results files and saves the pages the server serves for them."""
    os.makedirs(os.path.join(data, "pages"), exist_ok=True)
    with bs.GameServer(build, data, weeks) as server:
        connection = bs.CountingConnection(server.host, server.port, timeout=60)
        try:
            for week in weeks:
                with open(os.path.join(data, "pages", "%d.txt" % week), "wb") as page:
                    page.write(bs.fetch_page(connection, week))
        finally:
            connection.close()


def main(argv=None):
    parser = bs.argument_parser(
        __doc__, epilog="Exit status: 0 done, 1 a program failed or the checksums differ.")
    parser.add_argument("--weeks", default="601-620,1581-1600",
                        help="weeks to load (default 601-620,1581-1600)")
    parser.add_argument("--rounds", type=int, default=5,
                        help="rounds, each running all three (default 5)")
    parser.add_argument("--passes", type=int, default=3,
                        help="timed passes over the weeks in each run (default 3)")
    parser.add_argument("--data", help="folder for the generated weeks (default: a temporary "
                                       "folder, removed at the end)")
    args = parser.parse_args(argv)
    try:
        weeks = bs.parse_week_list(args.weeks)
    except ValueError as error:
        parser.error(str(error))
    if args.rounds < 1 or args.passes < 1:
        parser.error("--rounds and --passes need at least 1")

    return bs.run_in_folder(lambda data: compare(args, weeks, data), "hoofmark-compare-load-",
                            args.data)


def compare(args, weeks, data):
    loader = bs.program(args.build, "bench/hoofmark-load-weeks")
    baseline = os.path.join(bs.ROOT, "bench", "baseline_load.py")
    make_weeks(args.build, data, weeks)
    files = [os.path.join(data, "pages", "%d.txt" % w) for w in weeks]
    files += [os.path.join(data, "%d.zip" % w) for w in weeks]
    nbytes = bs.warm(files)
    print("%d weeks (%s), %.1f MB a pass, in %s" % (len(weeks), args.weeks, nbytes / 1e6, data))

    passes = ["--rounds", str(args.passes), "--warmup", "1"]
    week_args = [args.weeks]
    commands = {
        "raw": [loader, "--raw"] + passes + [data] + week_args,
        "loader": [loader] + passes + [data] + week_args,
        "python": [sys.executable, baseline] + passes + [data] + week_args,
    }
    seconds = {name: [] for name in NAMES}
    checksum = None
    for number, order in enumerate(bs.round_orders(NAMES, args.rounds), start=1):
        figures = {}
        for name in order:
            figures[name] = bs.run_figures(commands[name])
            seconds[name].append(float(figures[name]["seconds"]))
        for name in NAMES:
            if int(figures[name]["bytes"]) != nbytes:
                raise bs.Failure("round %d: %s read %s bytes, the files hold %d"
                                 % (number, name, figures[name]["bytes"], nbytes))
        ours, theirs = bs.checksum_of(figures["loader"]), bs.checksum_of(figures["python"])
        if ours != theirs:
            raise bs.Failure("round %d: the checksums differ: loader %s, python %s"
                             % (number, ours, theirs))
        if checksum is not None and ours != checksum:
            raise bs.Failure("round %d: the checksum changed to %s" % (number, ours))
        checksum = ours
        print("round %d (%s): %s" % (number, ", ".join(order), "  ".join(
            "%s %.4f s" % (name, seconds[name][-1]) for name in NAMES)))

    medians = {name: bs.median(seconds[name]) for name in NAMES}
    print("checksum, the same for loader and python in every round: %s" % checksum)
    print("median of %d rounds (each the median of %d passes after a warm-up pass):"
          % (args.rounds, args.passes))
    for name in NAMES:
        print("  %-7s %10.1f MB/s  %9.4f s a pass" % (name, nbytes / medians[name] / 1e6,
                                                      medians[name]))
    print("ratios: loader/python %.1fx  raw/loader %.1fx"
          % (medians["python"] / medians["loader"], medians["loader"] / medians["raw"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
