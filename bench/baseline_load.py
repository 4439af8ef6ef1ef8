#!/usr/bin/env python3
"""Hoofmark's week load and join in plain Python: the baseline for the C++ loader.

Standard library only: the csv module reads the fields, float() the number
fields. For each week it does the loader's work: writes the week page to the
scratch file weekpage.txt and reads it back as N race records of 12 fields,
keeps the graded races (G1, G2, G3) with their race IDs by the races-per-week
table, cleans long race names, reads the results file WEEK.zip, corrects race
IDs over week 1000, computes every finisher's speed figure, and joins the
results to the kept races in page order. Numbers that the loader holds in
single precision are held in array('f') here, so the checksum comes out the
same to the last bit.

Prints the same line as hoofmark-load-weeks:

  kept=K joined=J speedsum=S bytes=B seconds=T best=T MB/s=M rounds=R
"""

import argparse
import csv
import os
import statistics
import sys
import time
from array import array

PAGE_FIELDS = 12
RACE_FIELDS = 13
FINISHER_FIELDS = 14
MAX_FINISHERS = 20
LONG_RACE_NAME = 40
GRADED = ("G1", "G2", "G3")
SCRATCH_FILE = "weekpage.txt"

# Races-per-week table: (week below, race records N, races per track R); a week of
# 1544 or more takes the last row.
RACES_PER_WEEK = (
    (103, 140, 10), (110, 160, 10), (117, 180, 10), (145, 200, 10), (152, 220, 10),
    (236, 240, 10), (250, 270, 10), (285, 290, 10), (334, 300, 10), (362, 384, 12),
    (404, 432, 12), (439, 528, 12), (558, 576, 12), (579, 672, 12), (620, 840, 15),
    (711, 900, 15), (830, 960, 15), (928, 1020, 15), (1103, 1080, 15), (1215, 1140, 15),
    (1292, 1170, 15), (1544, 1230, 15),
)


class LoadError(Exception):
    pass


def races_per_week(week):
    for below, records, per_track in RACES_PER_WEEK:
        if week < below:
            return records, per_track
    return 1290, 15


def number(field):
    """A number field: a decimal number with a point; an empty field reads as 0."""
    return float(field) if field else 0.0


def single(x):
    """x as the single-precision number nearest to it."""
    return array("f", (x,))[0]


def number_text(x):
    """General form of a single-precision number: at most seven significant digits."""
    return "0" if x == 0 else "%.7G" % x


def stored_race_id(week, track, race):
    full = round(week + 0.01 * track + 0.0001 * race, 4)
    return round(full - 1000, 4) if full > 1000 else full


def clean_race_name(name):
    """Cuts the text between the first opening tag's ">" and the "</a>" after it."""
    start = 0
    gt = name.find(">")
    while gt >= 0 and gt >= 3 and name[gt - 3:gt + 1] == "</a>":
        gt = name.find(">", gt + 1)
    if gt >= 0:
        start = gt + 1
    end = name.find("</a>", start)
    return name[start:end] if end >= 0 else name


class Fields:
    """The fields of a comma-delimited file, taken a record at a time. Records are
    not tied to lines: a line that holds exactly the next record is taken whole,
    any other is split or joined with the next to make up the record."""

    def __init__(self, path):
        self.path = path
        self.handle = open(path, newline="", encoding="latin-1")
        self.rows = csv.reader(self.handle, skipinitialspace=True)
        self.pending = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.handle.close()

    def take(self, count, record, finisher=0):
        if not self.pending:
            row = next(self.rows, None)
            if row is not None and len(row) == count:
                return row
            self.pending = row or []
        while len(self.pending) < count:
            row = next(self.rows, None)
            if row is None:
                where = "record %s" % record
                if finisher:
                    where = "finisher %d of %s" % (finisher, where)
                raise LoadError("%s: %s ends after %d of its %d fields"
                                % (self.path, where, len(self.pending), count))
            self.pending.extend(row)
        values = self.pending[:count]
        del self.pending[:count]
        return values


def load_week(week, page, workdir):
    """Loads one week from its page text and workdir/WEEK.zip.

    Returns (kept races, winspeed of the joined races in page order)."""
    records, per_track = races_per_week(week)

    # First half: the week page through the scratch file.
    scratch = os.path.join(workdir, SCRATCH_FILE)
    with open(scratch, "w", newline="", encoding="latin-1") as out:
        out.write(page)
        out.write("\r\n")
    rid = array("f")
    rname, ratype, raage, rdist, rsurf, rsex, rapurse = [], [], [], [], [], [], []
    pagedist = array("f")
    pagepurse = array("f")
    with Fields(scratch) as fields:
        for n in range(records):
            record = fields.take(PAGE_FIELDS, n + 1)
            grade = record[1]
            number(record[2])
            pagedist.append(number(record[5]))
            pagepurse.append(number(record[8]))
            if grade in GRADED:
                track, race = divmod(n, per_track)
                rid.append(stored_race_id(week, track + 1, race + 1))
                ratype.append(grade)
                rname.append(record[9])
                raage.append(record[4])
                rdist.append(number_text(pagedist[n]))
                rsurf.append(record[6])
                rapurse.append(number_text(pagepurse[n]))
                rsex.append(record[7])
    for i, name in enumerate(rname):
        if len(name) > LONG_RACE_NAME:
            rname[i] = clean_race_name(name)

    # Second half: the results file, speed figures, the join.
    path = os.path.join(workdir, "%d.zip" % week)
    resultrid = array("f")
    finishers = []
    finhorse, finid, finfigure, finown, finspeed = [], [], [], [], []
    with Fields(path) as fields:
        fields.take(1, "leading")
        for k in range(records):
            record = fields.take(RACE_FIELDS, k + 1)
            race_id = number(record[1])
            number(record[5])
            count = single(number(record[6]))
            number(record[7])
            # In weeks over 1000 the file gives the week's track 1, race 1 with its
            # full race ID and every other race already 1000 lower.
            if week > 1000 and round(race_id - week, 4) == 0.0101:
                race_id -= 1000
            resultrid.append(round(race_id, 4))
            if not (0 <= count <= MAX_FINISHERS and count == int(count)):
                raise LoadError("%s: race record %d: %s finishers" % (path, k + 1, count))
            horses, owners = [], []
            ids, figures, speeds = array("f"), array("f"), array("f")
            for j in range(int(count)):
                finisher = fields.take(FINISHER_FIELDS, k + 1, j + 1)
                horses.append(finisher[0])
                ids.append(number(finisher[1]))
                figures.append(number(finisher[2]))
                owners.append(finisher[13])
                id_text = number_text(ids[j])
                if not (id_text[0].isdigit() and id_text[-1].isdigit()):
                    raise LoadError("%s: race record %d, finisher %d: horse ID %s"
                                    % (path, k + 1, j + 1, id_text))
                speeds.append(figures[j] + int(id_text[0]) - int(id_text[-1]))
            finishers.append(int(count))
            finhorse.append(horses)
            finid.append(ids)
            finfigure.append(figures)
            finown.append(owners)
            finspeed.append(speeds)

    kept = len(rid)
    winhorse, placehorse, showhorse, winown = [], [], [], []
    winid, winspeed = array("f"), array("f")
    q = 0
    for k in range(records):
        if q < kept and rid[q] == resultrid[k]:
            # Places the race did not fill stay empty.
            count = finishers[k]
            horses = finhorse[k]
            winhorse.append(horses[0] if count >= 1 else "")
            placehorse.append(horses[1] if count >= 2 else "")
            showhorse.append(horses[2] if count >= 3 else "")
            winid.append(finid[k][0] if count >= 1 else 0.0)
            winown.append(finown[k][0] if count >= 1 else "")
            winspeed.append(finspeed[k][0] if count >= 1 else 0.0)
            q += 1
    return kept, winspeed


class Checksum:
    def __init__(self):
        self.kept = 0
        self.joined = 0
        self.speedsum = 0.0

    def add(self, kept, winspeed):
        self.kept += kept
        self.joined += len(winspeed)
        for speed in winspeed:
            self.speedsum += speed

    def text(self):
        return "kept=%d joined=%d speedsum=%.4f" % (self.kept, self.joined, self.speedsum)


def parse_weeks(items):
    weeks = []
    for item in items:
        for part in item.split(","):
            first, _, last = part.partition("-")
            first = int(first)
            last = int(last) if last else first
            if not (1 <= first <= last <= 9999):
                raise ValueError(part)
            weeks.extend(range(first, last + 1))
    return weeks


def timing_text(nbytes, seconds):
    median = statistics.median(seconds)
    return "bytes=%d seconds=%.6f best=%.6f MB/s=%.1f rounds=%d" % (
        nbytes, median, min(seconds), nbytes / median / 1e6 if median > 0 else 0.0, len(seconds))


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Loads weeks like hoofmark-load-weeks, in plain Python: pages from "
                    "DIR/pages/WEEK.txt (read into memory first), results from DIR/WEEK.zip.")
    parser.add_argument("dir", metavar="DIR")
    parser.add_argument("weeks", metavar="WEEKS", nargs="+",
                        help="weeks and ranges: 601 1581-1600 or 601-620,1581-1600")
    parser.add_argument("--rounds", type=int, default=5, help="timed passes (default 5)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="untimed passes before them (default 1)")
    args = parser.parse_args(argv)
    try:
        weeks = parse_weeks(args.weeks)
    except ValueError as error:
        parser.error("not a week or range: %s" % error)
    if args.rounds < 1 or args.warmup < 0:
        parser.error("--rounds needs at least 1, --warmup at least 0")

    pages = {}
    nbytes = 0
    try:
        for week in weeks:
            with open(os.path.join(args.dir, "pages", "%d.txt" % week), encoding="latin-1",
                      newline="") as page:
                pages[week] = page.read()
            nbytes += len(pages[week]) + os.path.getsize(os.path.join(args.dir, "%d.zip" % week))

        first = None
        seconds = []
        for i in range(args.warmup + args.rounds):
            start = time.perf_counter()
            checksum = Checksum()
            for week in weeks:
                checksum.add(*load_week(week, pages[week], args.dir))
            elapsed = time.perf_counter() - start
            if i >= args.warmup:
                seconds.append(elapsed)
            if first is None:
                first = checksum.text()
            elif checksum.text() != first:
                raise LoadError("a pass over the same weeks gave another checksum")
    except (OSError, LoadError, ValueError) as error:
        print("baseline_load.py: %s" % error, file=sys.stderr)
        return 1
    print(first + " " + timing_text(nbytes, seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
