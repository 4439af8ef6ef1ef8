#!/usr/bin/env python3
"""A week search against a far server: hoofmark-cli with pages fetched ahead against
one page at a time, through a proxy on 127.0.0.1 that delays every request.

Writes the results files of the weeks that a week search from FIRST to LAST loads,
starts hoofmark-gameserver on a free loopback port and, in front of it, a proxy
that holds each request for a fixed delay before passing it on (a server far
away, or a slow one, seen from the client), and in each round times, in
alternating order:

  ahead   hoofmark-cli --read-ahead 4 --format csv week FIRST LAST (the default)
  single  hoofmark-cli --read-ahead 1, the same search

The rows of every run must be the same bytes, or the script ends with status 1.
For each delay it prints the median wall times and the ratio ahead/single. Then,
at the last delay, a search through a fresh page cache and the same search again:
the second must ask the server for nothing (no request reaches the proxy).

With --windows BUILD it times BUILD/cli/hoofmark-cli.exe under wine (WINEPREFIX
as set; start `wineserver -p` first, or each run costs seconds) against the Linux
stand-in server of --build.

Run from the project root after scripts/setup.sh:

  bench/read_ahead.py                                  # 30 and 150 ms, 3 rounds
  bench/read_ahead.py --delays 150 --rounds 1 --last 700
  bench/read_ahead.py --build build-ci --windows build-windows --delays 150 --last 700
"""

import asyncio
import os
import socket
import subprocess
import sys
import threading

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402

NAMES = ("ahead", "single")
READ_AHEAD = {"ahead": 4, "single": 1}


class DelayingProxy:
    """A TCP proxy on a free port of 127.0.0.1 to upstream (host, port): what the
    client sends is held for `delay` seconds before it goes on; answers go back at
    once. An HTTP/1.1 client sends a request at a time on a connection, so each
    request waits the delay once."""

    def __init__(self, upstream_host, upstream_port):
        self.upstream = (upstream_host, upstream_port)
        self.delay = 0.0
        self.requests = 0  # reads of what clients sent: at least one a request
        self.loop = asyncio.new_event_loop()
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(64)
        self.port = listener.getsockname()[1]
        self.url = "http://127.0.0.1:%d" % self.port
        ready = threading.Event()

        def run():
            asyncio.set_event_loop(self.loop)
            self.server = self.loop.run_until_complete(
                asyncio.start_server(self._serve, sock=listener))
            ready.set()
            self.loop.run_forever()

        self.thread = threading.Thread(target=run, daemon=True)
        self.thread.start()
        ready.wait()

    async def _pipe(self, reader, writer, delay):
        try:
            while True:
                data = await reader.read(256 * 1024)
                if not data:
                    break
                if delay:
                    self.requests += 1
                    await asyncio.sleep(self.delay)
                writer.write(data)
                await writer.drain()
        except (ConnectionError, asyncio.CancelledError):
            pass
        finally:
            try:
                writer.close()
            except ConnectionError:
                pass

    async def _serve(self, client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(*self.upstream)
        except OSError:
            client_writer.close()
            return
        for sock in (client_writer.get_extra_info("socket"),
                     server_writer.get_extra_info("socket")):
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        await asyncio.gather(self._pipe(client_reader, server_writer, True),
                             self._pipe(server_reader, client_writer, False))

    def close(self):
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(timeout=5)


def main(argv=None):
    parser = bs.argument_parser(
        __doc__, epilog="Exit status: 0 done, 1 a program failed or the rows differ.")
    parser.add_argument("--first", type=int, default=601, help="first week (default 601)")
    parser.add_argument("--last", type=int, default=1600, help="last week (default 1600)")
    parser.add_argument("--delays", default="30,150",
                        help="milliseconds each request is held, comma-separated "
                             "(default 30,150)")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds a delay, each running both (default 3)")
    parser.add_argument("--windows", metavar="BUILD",
                        help="time BUILD/cli/hoofmark-cli.exe under wine instead")
    args = parser.parse_args(argv)
    delays = [int(d) for d in args.delays.split(",")]
    if args.rounds < 1:
        parser.error("--rounds needs at least 1")

    return bs.run_in_folder(lambda data: compare(args, delays, data), "hoofmark-read-ahead-")


def compare(args, delays, data):
    if args.windows:
        cli = ["wine", bs.program(args.windows, "cli/hoofmark-cli.exe")]
        # The first wine program starts wine's services, which outlive it and would
        # hold on to the pipes of a timed run: they start here, away from them.
        subprocess.run(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    else:
        cli = bs.program(args.build, "cli/hoofmark-cli")
    weeks = bs.walk_weeks(args.first, args.last)
    with bs.GameServer(args.build, data, weeks) as server:
        proxy = DelayingProxy(server.host, server.port)
        try:
            print("week search %d to %d: %d weeks, through a proxy at %s"
                  % (args.first, args.last, len(weeks), proxy.url))
            rows = None
            summary = []
            for delay in delays:
                proxy.delay = delay / 1000.0
                seconds = {name: [] for name in NAMES}
                for number, order in enumerate(bs.round_orders(NAMES, args.rounds), start=1):
                    for name in order:
                        elapsed, out = bs.run_week_search(
                            cli, proxy.url, data, args.first, args.last,
                            ("--read-ahead", str(READ_AHEAD[name])))
                        if rows is None:
                            rows = out
                        elif out != rows:
                            raise bs.Failure("%d ms, round %d: the rows of %s differ"
                                             % (delay, number, name))
                        seconds[name].append(elapsed)
                    print("%d ms, round %d (%s): %s" % (
                        delay, number, ", ".join(order),
                        "  ".join("%s %.2f s" % (n, seconds[n][-1]) for n in NAMES)))
                medians = {name: bs.median(seconds[name]) for name in NAMES}
                summary.append((delay, medians))
            # Twice through one page cache: the second search's pages all come
            # from the cache.
            cache = os.path.join(data, "page-cache")
            asked = []
            for _ in range(2):
                before = proxy.requests
                elapsed, out = bs.run_week_search(cli, proxy.url, data, args.first, args.last,
                                                  cache=cache)
                if out != rows:
                    raise bs.Failure("a search through the page cache printed other rows")
                asked.append((proxy.requests - before, elapsed))
        finally:
            proxy.close()
    print("rows identical in every run (%d lines)" % rows.count(b"\n"))
    print("median of %d rounds:" % args.rounds)
    for delay, medians in summary:
        print("  %4d ms a request: read-ahead 4 %.2f s, read-ahead 1 %.2f s, ratio %.2f"
              % (delay, medians["ahead"], medians["single"],
                 medians["ahead"] / medians["single"]))
    print("through a page cache at %d ms: first search %.2f s, %d reads of requests; "
          "second %.2f s, %d" % (delays[-1], asked[0][1], asked[0][0], asked[1][1], asked[1][0]))
    if asked[1][0] != 0:
        print("the second search asked the server for pages", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
