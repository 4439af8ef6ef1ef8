"""What the comparison scripts share: where the programs are, the stand-in game
server on a free port, the week step, fetching pages, and reading the
key=value lines that the timed programs print."""

import argparse
import contextlib
import http.client
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WEEK_PAGE_PATH = "/hr/runtime/week.asp?week="


def argument_parser(doc, epilog=None):
    """A benchmark's arguments: its docstring's first paragraph as the description,
    and --build, the build folder its programs come from."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0], epilog=epilog)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="build folder (default: build/ of the project)")
    return parser


class Failure(Exception):
    """A program failed or two of them disagree: the comparison ends with status 1."""


def program(build, relative):
    path = os.path.join(build, relative)
    if not os.access(path, os.X_OK):
        raise Failure("%s is missing: run scripts/setup.sh, or cmake --build %s --target %s"
                      % (path, build, os.path.basename(relative)))
    # Absolute: programs run in a folder of their own.
    return os.path.abspath(path)


def parse_week_list(text):
    """Weeks of "601-620,1581-1600", each range with every week in it."""
    weeks = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        first = int(first)
        last = int(last) if last else first
        if not (1 <= first <= last <= 2023):
            raise ValueError("not a week range of the game: %s" % part)
        weeks.extend(range(first, last + 1))
    return weeks


def step_week(week):
    """The searches' week step: 7 on, past weeks 544, 33 and 47; 593 becomes 592."""
    week += 7
    if week in (544, 33, 47):
        week += 7
    elif week == 593:
        week -= 1
    return week


def walk_weeks(first, last):
    """The weeks that a week search from first to last loads."""
    weeks = []
    week = first
    while week <= last:
        weeks.append(week)
        week = step_week(week)
    return weeks


class GameServer:
    """hoofmark-gameserver on a free loopback port, optionally writing results files
    first. Use as a context manager; the server is stopped on leaving."""

    def __init__(self, build, results_dir=None, weeks=None):
        command = [program(build, "tools/gameserver/hoofmark-gameserver"), "--port", "0"]
        if results_dir is not None:
            command += ["--write-results", results_dir, "--weeks", ",".join(map(str, weeks)),
                        "--serve"]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
        self.url = None
        for line in self.process.stdout:
            found = re.match(r"listening on (http://\S+)", line)
            if found:
                self.url = found.group(1)
                break
        if self.url is None:
            self.stop()
            raise Failure("hoofmark-gameserver did not start (exit status %s)"
                          % self.process.returncode)
        parts = urllib.parse.urlsplit(self.url)
        self.host, self.port = parts.hostname, parts.port

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class CountingConnection(http.client.HTTPConnection):
    """An HTTP connection that counts how often it had to connect: http.client opens
    the connection again by itself when the server has closed it."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.connects = 0

    def connect(self):
        self.connects += 1
        super().connect()


def fetch_page(connection, week):
    connection.request("GET", WEEK_PAGE_PATH + str(week))
    response = connection.getresponse()
    body = response.read()
    if response.status != 200:
        raise Failure("week %d: the server answered %d %s" % (week, response.status,
                                                              response.reason))
    return body


def parse_figures(line):
    """The key=value pairs of a timed program's line."""
    return dict(pair.split("=", 1) for pair in line.split() if "=" in pair)


def checksum_of(figures):
    return "kept=%s joined=%s speedsum=%s" % (figures["kept"], figures["joined"],
                                               figures["speedsum"])


def run_figures(command, cwd=None):
    """Runs a timed program and returns the pairs of its last output line."""
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise Failure("%s failed (exit status %d): %s"
                      % (" ".join(command), done.returncode, done.stderr.strip()))
    lines = done.stdout.strip().splitlines()
    if not lines:
        raise Failure("%s printed nothing" % " ".join(command))
    return parse_figures(lines[-1])


def round_orders(names, rounds):
    """Each round runs every contender once, every other round in reverse order."""
    return [list(names) if i % 2 == 0 else list(reversed(names)) for i in range(rounds)]


def median(values):
    return statistics.median(values)


def warm(paths):
    """Reads every file once so that the timed reads come from the page cache."""
    total = 0
    for path in paths:
        with open(path, "rb") as handle:
            total += len(handle.read())
    return total


def fail_exit(error):
    print("%s: %s" % (os.path.basename(sys.argv[0]), error), file=sys.stderr)
    return 1


@contextlib.contextmanager
def scratch_folder(prefix, given=None):
    """The folder a benchmark works in, as an absolute path: `given` when there is
    one, else a new temporary folder named PREFIX..., removed afterwards."""
    folder = given or tempfile.mkdtemp(prefix=prefix)
    try:
        yield os.path.abspath(folder)
    finally:
        if not given:
            shutil.rmtree(folder, ignore_errors=True)


def run_in_folder(work, prefix, given=None):
    """A benchmark's exit status: work(folder) run in scratch_folder(prefix,
    given), what it returns (0 for none), or 1 with the failure printed when it
    raises Failure."""
    try:
        with scratch_folder(prefix, given) as folder:
            return work(folder) or 0
    except Failure as error:
        return fail_exit(error)


def run_week_search(cli, url, data, first, last, options=(), cache="off"):
    """Runs hoofmark-cli (cli: its path, or a command list such as wine and the
    .exe) --format csv week FIRST LAST against url, in data, with
    the page cache in `cache` ("off" for none); returns the wall time and the rows
    printed. A run that does not end with "Done!" raises Failure."""
    prefix = list(cli) if isinstance(cli, (list, tuple)) else [cli]
    command = [*prefix, "--server", url, *options, "--format", "csv", "week", str(first),
               str(last)]
    env = dict(os.environ, HOOFMARK_CACHE_DIR=cache)
    start = time.perf_counter()
    finished = subprocess.run(command, cwd=data, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    messages = finished.stderr.decode("utf-8", "replace").strip()
    if finished.returncode != 0 or "Done: Done!" not in messages:
        raise Failure("%s ended with status %d: %s"
                      % (" ".join(command), finished.returncode, messages))
    return elapsed, finished.stdout
