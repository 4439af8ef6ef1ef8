#!/usr/bin/env python3
"""A second week search against a far server, its pages from the page cache.

Writes the results files of the weeks that a week search from FIRST to LAST loads,
starts hoofmark-gameserver and, in front of it, the delaying proxy of
read_ahead.py (150 ms a request by default). One search through the proxy fills a
fresh page cache; then each round times, in alternating order:

  floor    compare_search.py's floor, straight from the server, no delay: the
           same pages fetched with http.client and the same results files read
  cached   hoofmark-cli --format csv week FIRST LAST through the proxy, the
           pages from the cache
  nocache  the same without a cache (HOOFMARK_CACHE_DIR=off), straight from the
           server, no delay: the command line's own time for the search

The rows of every cached search must be the bytes of the first search's, or the
script ends with status 1. It prints the medians and the ratio cached/floor.

Run from the project root after scripts/setup.sh:

  bench/cache_search.py                       # weeks 601 to 1600, 5 rounds
  bench/cache_search.py --rounds 2 --last 700
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402
from compare_search import run_floor  # noqa: E402
from read_ahead import DelayingProxy  # noqa: E402

NAMES = ("floor", "cached", "nocache")


def main(argv=None):
    parser = bs.argument_parser(
        __doc__, epilog="Exit status: 0 done, 1 a program failed or the rows differ.")
    parser.add_argument("--first", type=int, default=601, help="first week (default 601)")
    parser.add_argument("--last", type=int, default=1600, help="last week (default 1600)")
    parser.add_argument("--delay", type=int, default=150,
                        help="milliseconds each request is held (default 150)")
    parser.add_argument("--rounds", type=int, default=5, help="rounds (default 5)")
    args = parser.parse_args(argv)
    if args.rounds < 1:
        parser.error("--rounds needs at least 1")
    return bs.run_in_folder(lambda data: compare(args, data), "hoofmark-cache-search-")


def compare(args, data):
    cli = bs.program(args.build, "cli/hoofmark-cli")
    weeks = bs.walk_weeks(args.first, args.last)
    cache = os.path.join(data, "cache")
    with bs.GameServer(args.build, data, weeks) as server:
        proxy = DelayingProxy(server.host, server.port)
        proxy.delay = args.delay / 1000.0
        try:
            first, rows = bs.run_week_search(cli, proxy.url, data, args.first, args.last,
                                             cache=cache)
            print("week search %d to %d: %d weeks; the first search through the proxy "
                  "(%d ms a request) took %.2f s and kept %d pages"
                  % (args.first, args.last, len(weeks), args.delay, first,
                     len(os.listdir(cache))))
            bs.warm([os.path.join(data, "%d.zip" % w) for w in weeks])
            seconds = {name: [] for name in NAMES}
            for number, order in enumerate(bs.round_orders(NAMES, args.rounds), start=1):
                for name in order:
                    if name == "floor":
                        elapsed, _ = run_floor(server, data, weeks)
                    elif name == "cached":
                        elapsed, out = bs.run_week_search(cli, proxy.url, data, args.first,
                                                          args.last, cache=cache)
                        if out != rows:
                            raise bs.Failure("round %d: the cached search's rows differ"
                                             % number)
                    else:
                        elapsed, _ = bs.run_week_search(cli, server.url, data, args.first,
                                                        args.last)
                    seconds[name].append(elapsed)
                print("round %d (%s): %s" % (number, ", ".join(order), "  ".join(
                    "%s %.3f s" % (name, seconds[name][-1]) for name in NAMES)))
        finally:
            proxy.close()
    medians = {name: bs.median(seconds[name]) for name in NAMES}
    print("rows of every cached search identical to the first search's")
    print("median of %d rounds: floor %.3f s, cached %.3f s, no cache and no delay %.3f s"
          % (args.rounds, medians["floor"], medians["cached"], medians["nocache"]))
    print("ratios: cached/floor %.2fx  cached/nocache %.2fx"
          % (medians["cached"] / medians["floor"], medians["cached"] / medians["nocache"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
