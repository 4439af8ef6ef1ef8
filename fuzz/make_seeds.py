#!/usr/bin/env python3
"""Writes the seed inputs of the week-load and search fuzz targets into
corpus/week_load_fuzz and corpus/search_fuzz: small but whole weeks (a page of every
record and a results file of every race, a few graded races with finishers), each
after the byte that picks its week and search, the page and the results file split
by a 0xFF byte."""

import os

# Week, records, races a track, the choice byte (week index | flags: 16 horse
# search, 32 track search, 8 G1 only).
WEEKS = [(1, 140, 10, 0 | 16), (102, 140, 10, 1 | 32), (1001, 1080, 15, 3 | 16 | 32)]


def race_id(week, record, per_track):
    track, race = divmod(record - 1, per_track)
    full = round(week + (track + 1) * 0.01 + (race + 1) * 0.0001, 4)
    if full > 1000 and not (week > 1000 and track == 0 and race == 0):
        full = round(full - 1000, 4)
    return "%.4f" % full


def seed(week, records, per_track, choice):
    page, results = [], ['"Results"']
    for record in range(1, records + 1):
        graded = record % 7 == 1
        grade = ("G1", "G2", "G3")[record % 3] if graded else "Alw"
        name = ('"<a href=x>The %d Stakes, a long name for the cleaning</a>"' % record
                if record % 14 == 1 else "Race %d" % record)
        page.append("T,%s,%d,x,3YO,8.5,Dirt,Open,250000,%s,y,z" % (grade, record, name))
        finishers = 3 if graded else 0
        results.append("R,%s,a,b,c,6,%d,1,d,e,f,g,h" % (race_id(week, record, per_track), finishers))
        for place in range(1, finishers + 1):
            results.append('"Horse %d",%d,%d,a,b,c,d,e,f,g,h,i,j,"Owner %d"'
                           % (place, 5000 + record * 10 + place, 90 + place, place))
    return bytes([choice]) + ("\r\n".join(page) + "\r\n").encode() + b"\xff" + (
        "\r\n".join(results) + "\r\n").encode()


# search_fuzz's choice byte: week index | search << 3 (week, g1, track, horse,
# race) | format << 6 (csv, tsv, table).
SEARCHES = ["week", "g1", "track", "horse", "race"]


def main():
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    out = os.path.join(corpus, "week_load_fuzz")
    os.makedirs(out, exist_ok=True)
    for week, records, per_track, choice in WEEKS:
        with open(os.path.join(out, "week-%d" % week), "wb") as f:
            f.write(seed(week, records, per_track, choice))
    out = os.path.join(corpus, "search_fuzz")
    os.makedirs(out, exist_ok=True)
    for index, (week, records, per_track, _) in enumerate(WEEKS[:2]):
        for number, search in enumerate(SEARCHES):
            choice = index | number << 3 | (number % 3) << 6
            with open(os.path.join(out, "%s-%d" % (search, week)), "wb") as f:
                f.write(seed(week, records, per_track, choice))


if __name__ == "__main__":
    main()
