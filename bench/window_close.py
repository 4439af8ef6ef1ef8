#!/usr/bin/env python3
"""How soon the program ends after its window is closed during a search whose
page never comes: a server that accepts the connection, reads the request and
never answers.

Runs build/bench/window_close (the window on the offscreen platform, a week
search, a close a quarter of a second in) the given number of times and prints
the median and the largest time from the close to the end of the process, on
the steady clock the program printed.

Run from the project root after scripts/setup.sh:

  bench/window_close.py --runs 10
"""

import os
import socket
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchsupport as bs  # noqa: E402


class SilentServer:
    """Accepts every connection on a free loopback port, reads what comes and
    never answers; counts the connections."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.url = "http://127.0.0.1:%d" % self.listener.getsockname()[1]
        self.accepted = 0
        self.held = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.accepted += 1
            self.held.append(connection)


def run(program, url, data):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOOFMARK_CACHE_DIR="off")
    process = subprocess.Popen([program, url, data], cwd=data, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline()
    status = process.wait()
    ended = time.monotonic()
    figures = dict(part.split("=", 1) for part in line.split())
    if status != 0 or "closing" not in figures or figures.get("searching") != "1":
        raise bs.Failure("window_close did not close during a search: %r, status %d"
                         % (line, status))
    return ended - float(figures["closing"])


def main(argv=None):
    parser = bs.argument_parser(__doc__)
    parser.add_argument("--runs", type=int, default=10, help="runs (default 10)")
    args = parser.parse_args(argv)
    return bs.run_in_folder(lambda data: measure(args, data), "hoofmark-close-")


def measure(args, data):
    program = bs.program(args.build, "bench/window_close")
    server = SilentServer()
    times = [run(program, server.url, data) for _ in range(args.runs)]
    print("close to exit: median %.0f ms, largest %.0f ms (%d runs, %d connections "
          "left unanswered)" % (bs.median(times) * 1e3, max(times) * 1e3, args.runs,
                                server.accepted))


if __name__ == "__main__":
    sys.exit(main())
