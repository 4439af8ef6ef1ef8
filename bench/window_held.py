#!/usr/bin/env python3
"""How long the window's event loop is held during a whole-game week search.

Writes the results files of the weeks that a week search from FIRST to LAST
loads, starts hoofmark-gameserver on a free loopback port, and runs
build/bench/window_held (the window on the offscreen platform, its week search
from the click on "Search By Week(s)" to half a second after it has ended, a
5 ms timer ticking on the window's thread) the given number of rounds. With
--busy N, N processes spin on the processor meanwhile, as on a busy machine;
with --chart, the chart window is open and redrawn when the search ends.
Prints each round and the median and largest of the longest holds, with the
memory the window held (resident with the rows shown, and its peak).

Run from the project root after scripts/setup.sh:

  bench/window_held.py                        # weeks 1 to 2023, 5 rounds
  bench/window_held.py --busy 2               # the same, both cores kept busy
"""

import multiprocessing
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402

FIGURES = re.compile(r"held_max_ms=([0-9.]+) held_at_s=([0-9.]+) held_worked_ms=([0-9.]+) "
                     r"holds_over_50ms=(\d+) holds_over_100ms=(\d+) worked_max_ms=([0-9.]+) "
                     r"worked_s=([0-9.]+) seconds=([0-9.]+) rows=(\d+) rss_mib=([0-9.]+) peak_mib=([0-9.]+) "
                     r"event_max_ms=([0-9.]+) event=(\S+) .* charted=(-?\d+)")


def spin():
    while True:
        pass


def run(program, url, data, first, last, chart):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOOFMARK_CACHE_DIR="off")
    options = ["--chart"] if chart else []
    finished = subprocess.run([program, *options, url, data, str(first), str(last)], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    found = FIGURES.search(finished.stdout)
    if finished.returncode != 0 or not found:
        raise bs.Failure("window_held ended with status %d: %s"
                         % (finished.returncode, finished.stdout.strip()))
    (held, at, held_worked, over50, over100, worked, worked_s, seconds, rows, rss, peak, event_ms,
     event, charted) = found.groups()
    return {"held": float(held), "at": float(at), "held_worked": float(held_worked),
            "over50": int(over50), "over100": int(over100), "worked": float(worked),
            "worked_s": float(worked_s),
            "seconds": float(seconds), "rows": int(rows), "rss": float(rss), "peak": float(peak),
            "event_ms": float(event_ms), "event": event, "charted": int(charted)}


def main(argv=None):
    parser = bs.argument_parser(__doc__)
    parser.add_argument("--first", type=int, default=1, help="first week (default 1)")
    parser.add_argument("--last", type=int, default=2023, help="last week (default 2023)")
    parser.add_argument("--rounds", type=int, default=5, help="rounds (default 5)")
    parser.add_argument("--busy", type=int, default=0,
                        help="processes spinning meanwhile (default 0)")
    parser.add_argument("--chart", action="store_true",
                        help="the chart window open, redrawn when the search ends")
    args = parser.parse_args(argv)
    return bs.run_in_folder(lambda data: measure(args, data), "hoofmark-window-held-")


def measure(args, data):
    program = bs.program(args.build, "bench/window_held")
    weeks = bs.walk_weeks(args.first, args.last)
    spinners = [multiprocessing.Process(target=spin, daemon=True) for _ in range(args.busy)]
    runs = []
    with bs.GameServer(args.build, data, weeks) as server:
        bs.warm([os.path.join(data, "%d.zip" % w) for w in weeks])
        for spinner in spinners:
            spinner.start()
        try:
            for number in range(1, args.rounds + 1):
                runs.append(run(program, server.url, data, args.first, args.last, args.chart))
                got = runs[-1]
                print("round %d: longest hold %.1f ms at %.3f s (the window's thread worked "
                      "%.1f ms of it), %d over 50 ms, %d over 100 ms; most worked between two "
                      "ticks %.1f ms, %.3f s in all; longest event %.1f ms (%s); %.3f s to "
                      "Done!, %d rows%s, %.1f MiB (peak %.1f MiB)"
                      % (number, got["held"], got["at"], got["held_worked"], got["over50"],
                         got["over100"], got["worked"], got["worked_s"], got["event_ms"],
                         got["event"],
                         got["seconds"], got["rows"],
                         ", %d races charted" % got["charted"] if got["charted"] >= 0 else "",
                         got["rss"], got["peak"]))
        finally:
            for spinner in spinners:
                spinner.terminate()
    held = [run_["held"] for run_ in runs]
    worked = [run_["worked"] for run_ in runs]
    print("week search %d to %d%s, %d weeks, %d rows, %d busy processes, %d rounds: longest hold "
          "median %.1f ms, largest %.1f ms; the window's thread working between two ticks "
          "median %.1f ms, largest %.1f ms; search median %.3f s; memory median %.1f MiB "
          "resident, %.1f MiB at its peak"
          % (args.first, args.last, " with the chart open" if args.chart else "", len(weeks),
             runs[-1]["rows"], args.busy, args.rounds,
             bs.median(held), max(held), bs.median(worked), max(worked),
             bs.median([r["seconds"] for r in runs]),
             bs.median([r["rss"] for r in runs]), bs.median([r["peak"] for r in runs])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
