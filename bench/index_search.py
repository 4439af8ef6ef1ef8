#!/usr/bin/env python3
"""A repeated whole-game search, served by the week index, against cat of the same
results files.

Writes the results files of the weeks that a week search from FIRST to LAST loads
(the whole game by default: 289 weeks, about 308 MB), starts hoofmark-gameserver,
waits until the files have settled (a results file is indexed only when it last
changed at least two seconds before it was read), and fills a fresh page cache
and week index with one week search. Then each round times, in alternating order:

  cat      cat of every results file of the weeks to /dev/null, the files in the
           system's page cache: what reading them takes at the least
  week     hoofmark-cli --format csv week FIRST LAST, from the week index
  horse    hoofmark-cli --format csv horse FIRST LAST HORSE, from the week index
  files    the week search with the index's entries removed first: every results
           file read again (and the week indexed anew), the pages from the cache

Every week search's rows must be the bytes of the first search's, and every
horse search's those of a search without any cache, or the script ends with
status 1. It prints the medians, the ratios to cat, and the index's size on disk.

Run from the project root after scripts/setup.sh:

  bench/index_search.py                      # weeks 1 to 2023, 5 rounds
  bench/index_search.py --first 601 --last 1600 --rounds 3
"""

import glob
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402

NAMES = ("cat", "week", "horse", "files")
SETTLE_SECONDS = 2.1


def main(argv=None):
    parser = bs.argument_parser(
        __doc__, epilog="Exit status: 0 done, 1 a program failed or the rows differ.")
    parser.add_argument("--first", type=int, default=1, help="first week (default 1)")
    parser.add_argument("--last", type=int, default=2023, help="last week (default 2023)")
    parser.add_argument("--horse", default="Majestic Wonder",
                        help="the horse searched (default Majestic Wonder)")
    parser.add_argument("--rounds", type=int, default=5, help="rounds (default 5)")
    args = parser.parse_args(argv)
    if args.rounds < 1:
        parser.error("--rounds needs at least 1")
    return bs.run_in_folder(lambda data: compare(args, data), "hoofmark-index-search-")


def run_cli(cli, url, data, arguments, cache):
    """hoofmark-cli --verbose ARGUMENTS in data with the cache in `cache`: the wall
    time, the rows and the line that says where the weeks came from."""
    command = [cli, "--server", url, "--verbose", "--format", "csv", *arguments]
    env = dict(os.environ, HOOFMARK_CACHE_DIR=cache)
    start = time.perf_counter()
    finished = subprocess.run(command, cwd=data, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    messages = finished.stderr.decode("utf-8", "replace")
    if finished.returncode != 0 or "Done: Done!" not in messages:
        raise bs.Failure("%s ended with status %d: %s"
                         % (" ".join(command), finished.returncode, messages.strip()))
    sources = [line for line in messages.splitlines() if line.startswith("Weeks: ")]
    return elapsed, finished.stdout, sources[0] if sources else ""


def run_cat(paths):
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        subprocess.run(["cat", *paths], stdout=sink, check=True)
    return time.perf_counter() - start


def folder_bytes(cache, pattern):
    return sum(os.path.getsize(path) for path in glob.glob(os.path.join(cache, pattern)))


def compare(args, data):
    cli = bs.program(args.build, "cli/hoofmark-cli")
    weeks = bs.walk_weeks(args.first, args.last)
    cache = os.path.join(data, "cache")
    paths = [os.path.join(data, "%d.zip" % w) for w in weeks]
    week_search = ["week", str(args.first), str(args.last)]
    horse_search = ["horse", str(args.first), str(args.last), args.horse]
    with bs.GameServer(args.build, data, weeks) as server:
        time.sleep(SETTLE_SECONDS)
        _, horse_rows, _ = run_cli(cli, server.url, data, horse_search, "off")
        first, rows, _ = run_cli(cli, server.url, data, week_search, cache)
        results_bytes = bs.warm(paths)
        print("week search %d to %d: %d weeks, %d rows, %.0f MB of results files; the "
              "first search took %.2f s and kept %d entries"
              % (args.first, args.last, len(weeks), rows.count(b"\n") - 1,
                 results_bytes / 1e6, first, len(os.listdir(cache))))
        print("on disk: pages %.1f MB, week index %.2f MB (%d entries)"
              % (folder_bytes(cache, "*.page") / 1e6, folder_bytes(cache, "*.week") / 1e6,
                 len(glob.glob(os.path.join(cache, "*.week")))))
        seconds = {name: [] for name in NAMES}
        said = {}
        for number, order in enumerate(bs.round_orders(NAMES, args.rounds), start=1):
            for name in order:
                if name == "cat":
                    seconds[name].append(run_cat(paths))
                    continue
                if name == "files":
                    for entry in glob.glob(os.path.join(cache, "*.week")):
                        os.remove(entry)
                search, expected = (horse_search, horse_rows) if name == "horse" else (
                    week_search, rows)
                elapsed, out, sources = run_cli(cli, server.url, data, search, cache)
                if out != expected:
                    raise bs.Failure("round %d: the %s search's rows differ" % (number, name))
                seconds[name].append(elapsed)
                said[name] = sources
            print("round %d (%s): %s" % (number, ", ".join(order), "  ".join(
                "%s %.3f s" % (name, seconds[name][-1]) for name in NAMES)))
    for name in ("week", "horse", "files"):
        print("%-5s %s" % (name, said[name]))
    medians = {name: bs.median(seconds[name]) for name in NAMES}
    print("rows of every search identical to the first search's (week) and to a search "
          "without a cache (horse)")
    print("median of %d rounds: %s" % (args.rounds, ", ".join(
        "%s %.3f s" % (name, medians[name]) for name in NAMES)))
    print("ratios to cat: week %.2fx  horse %.2fx  files %.2fx"
          % (medians["week"] / medians["cat"], medians["horse"] / medians["cat"],
             medians["files"] / medians["cat"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
