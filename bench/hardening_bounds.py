#!/usr/bin/env python3
"""What a server can make hoofmark-cli hold, measured: pages padded to 63 MB, and
the page cache over a whole game.

padded   The week pages of weeks FIRST to LAST (601 to 650 by default), each
         padded with blanks to 63 MB after its races and sent gzipped (a few
         hundred kB on the wire; with --plain, as they are) by a small
         keep-alive server of this script.
         hoofmark-cli --format csv week FIRST LAST runs with --read-ahead 1 and 8,
         uncached; the peak resident memory of each (getrusage of the child, via
         os.wait4) is printed, with the difference. Then one cached run: the
         size of each kept page against the page without its padding.
whole    A week search over the whole game (weeks 1 to 2023, 289 weeks) against
         hoofmark-gameserver with HOOFMARK_CACHE_MAX=16M: once uncached, then
         twice through one cache folder. Prints the folder's size after each
         cached run; the rows of all three must be the same bytes.

With --windows the padded runs are those of the Windows build's hoofmark-cli.exe
(WINDOWS_BUILD, build-windows by default) under wine, in that build's wine prefix
unless WINEPREFIX is set; the servers are still those of the Linux build.

The script ends with status 1 when a run fails, the rows differ, the cache holds
more than its limit, or read-ahead 8 peaks more than 64 MB above read-ahead 1.

  bench/hardening_bounds.py                # both
  bench/hardening_bounds.py --only padded
  bench/hardening_bounds.py --only padded --plain
  bench/hardening_bounds.py --only padded --windows --build build-ci
"""

import argparse
import gzip
import http.server
import multiprocessing
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402

MB = 1024 * 1024
PADDED_SIZE = 63 * MB


def run_measured(command, cwd, env):
    """Runs command; returns (exit status, stdout, stderr, peak RSS in MB)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return process.returncode, out.read(), err.read().decode("utf-8", "replace"), \
            usage.ru_maxrss / 1024.0


def serve_padded(pages, gzipped, connection):
    """The padded server, in a process of its own: the peak memory of a program
    counts the memory of the process it was forked from, which must stay small."""
    bodies = {}
    for week, page in pages.items():
        body = page + b" " * (PADDED_SIZE - len(page))
        bodies[week] = gzip.compress(body, 6) if gzipped else body

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            week = int(self.path.rsplit("=", 1)[-1]) if "week=" in self.path else -1
            body = bodies.get(week)
            if body is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            if gzipped:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    connection.send((server.server_address[1], sum(map(len, bodies.values()))))
    server.serve_forever()


class PaddedServer:
    """Serves padded week pages, gzipped unless told otherwise, over kept-alive
    HTTP/1.1 connections, from a process of its own."""

    def __init__(self, pages, gzipped=True):
        ours, theirs = multiprocessing.Pipe()
        context = multiprocessing.get_context("fork")
        self.process = context.Process(target=serve_padded, args=(pages, gzipped, theirs),
                                       daemon=True)
        self.process.start()
        port, self.wire_bytes = ours.recv()
        self.url = "http://127.0.0.1:%d" % port

    def stop(self):
        self.process.terminate()
        self.process.join()


def windows_cli(windows_build):
    """The command that runs the Windows build's hoofmark-cli.exe under wine."""
    exe = os.path.join(os.path.abspath(windows_build), "cli", "hoofmark-cli.exe")
    if not os.path.exists(exe):
        raise bs.Failure("%s is not built (scripts/test-windows.sh builds it)" % exe)
    os.environ.setdefault("WINEPREFIX", os.path.join(os.path.abspath(windows_build), "wineprefix"))
    os.environ.setdefault("WINEDEBUG", "-all")
    return ["wine", exe]


def padded(build, first, last, gzipped=True, cli_command=None):
    cli_command = cli_command or [bs.program(build, "cli/hoofmark-cli")]
    weeks = bs.walk_weeks(first, last)
    with bs.scratch_folder("hoofmark-padded-") as data:
        with bs.GameServer(build, data, weeks) as game:
            connection = bs.CountingConnection(game.host, game.port)
            pages = {week: bs.fetch_page(connection, week) for week in weeks}
        server = PaddedServer(pages, gzipped)
        print("padded: %d weeks, pages of %d MB, %.0f kB a page on the wire"
              % (len(weeks), PADDED_SIZE // MB,
                 server.wire_bytes / len(weeks) / 1024))
        peaks = {}
        rows = None
        for read_ahead in ("1", "8"):
            env = dict(os.environ, HOOFMARK_CACHE_DIR="off")
            command = cli_command + ["--server", server.url, "--read-ahead", read_ahead,
                                     "--format", "csv", "week", str(first), str(last)]
            status, out, err, peak = run_measured(command, data, env)
            if status != 0:
                raise bs.Failure("read-ahead %s: exit status %d: %s" % (read_ahead, status, err))
            if rows is not None and out != rows:
                raise bs.Failure("read-ahead %s printed other rows" % read_ahead)
            rows = out
            peaks[read_ahead] = peak
            print("  read-ahead %s: peak RSS %.1f MB" % (read_ahead, peak))
        print("  read-ahead 8 above read-ahead 1: %.1f MB" % (peaks["8"] - peaks["1"]))
        cache = os.path.join(data, "cache")
        env = dict(os.environ, HOOFMARK_CACHE_DIR=cache)
        status, out, err, _ = run_measured(
            cli_command + ["--server", server.url, "--format", "csv", "week", str(first),
                           str(last)],
            data, env)
        server.stop()
        if status != 0 or out != rows:
            raise bs.Failure("the cached run failed or printed other rows: %s" % err)
        kept = sorted(os.path.getsize(os.path.join(cache, name)) for name in os.listdir(cache))
        print("  kept: %d entries of %s bytes (pages without padding: %s bytes)"
              % (len(kept), ", ".join(map(str, kept)),
                 ", ".join(str(len(pages[week])) for week in weeks)))
        if peaks["8"] - peaks["1"] > 64:
            raise bs.Failure("read-ahead 8 peaked more than 64 MB above read-ahead 1")
        if max(kept) > max(map(len, pages.values())) + 4096:
            raise bs.Failure("a kept page holds its padding")


def folder_size(path):
    return sum(os.path.getsize(os.path.join(path, name)) for name in os.listdir(path))


def whole(build):
    cli = bs.program(build, "cli/hoofmark-cli")
    weeks = bs.walk_weeks(1, 2023)
    with bs.scratch_folder("hoofmark-whole-") as data:
        start = time.perf_counter()
        with bs.GameServer(build, data, weeks) as game:
            print("whole: %d weeks, results files written in %.1f s"
                  % (len(weeks), time.perf_counter() - start))
            _, rows = bs.run_week_search(cli, game.url, data, 1, 2023)
            cache = os.path.join(data, "cache")
            os.environ["HOOFMARK_CACHE_MAX"] = "16M"
            try:
                for run in (1, 2):
                    elapsed, cached = bs.run_week_search(cli, game.url, data, 1, 2023, cache=cache)
                    size = folder_size(cache)
                    print("  cached run %d: %.2f s, %d rows, the cache folder holds %d bytes "
                          "(%.2f MB) in %d entries"
                          % (run, elapsed, cached.count(b"\n") - 1, size, size / MB,
                             len(os.listdir(cache))))
                    if cached != rows:
                        raise bs.Failure("cached run %d printed other rows" % run)
                    if size > 16 * MB:
                        raise bs.Failure("the cache holds more than 16 MB")
            finally:
                del os.environ["HOOFMARK_CACHE_MAX"]
        print("  rows: the same bytes uncached and cached (%d bytes)" % len(rows))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(bs.ROOT, "build"))
    parser.add_argument("--first", type=int, default=601)
    parser.add_argument("--last", type=int, default=650)
    parser.add_argument("--only", choices=("padded", "whole"))
    parser.add_argument("--plain", action="store_true",
                        help="send the padded pages uncompressed")
    parser.add_argument("--windows", action="store_true",
                        help="run the Windows build's hoofmark-cli.exe under wine (padded only)")
    parser.add_argument("--windows-build", default=os.path.join(bs.ROOT, "build-windows"))
    args = parser.parse_args(argv)
    try:
        command = windows_cli(args.windows_build) if args.windows else None
        if args.only in (None, "padded"):
            padded(args.build, args.first, args.last, not args.plain, command)
        if args.only in (None, "whole") and not args.windows:
            whole(args.build)
    except bs.Failure as error:
        return bs.fail_exit(error)
    return 0


if __name__ == "__main__":
    sys.exit(main())
