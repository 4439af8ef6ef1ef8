// All state of the week loader: the week, the per-week race tables, the week-page
// and results tables, the match tables, the race-name store, counters, flags and
// search terms. They read as zeroed from the start, take memory only as they are
// used, and are never cleared: each week overwrites the entries it writes and
// every reader bounds itself by a counter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Table.h"

namespace hoofmark {

inline constexpr std::size_t kTableSize = 10000;  // entries of every one-dimensional table
inline constexpr std::size_t kMaxFinishers = 20;  // finisher positions of a results race

// A number is a single-precision value, a text a string.
using Number = float;
using Text = std::string;
using NumberTable = Table<Number>;
using TextTable = Table<Text>;

struct WeekTables final {
    WeekTables();

    // The results tables of races 1 to races, made ready before two threads read
    // a week's results file into them at once.
    void prepareResults(std::size_t races);

    // The week being loaded and the last week of the walk.
    Number currentWeek = 0;
    Number lastWeek = 0;

    // Per-week race tables, by kept-race number in page order.
    TextTable rname, raage, rdist, rsurf, ratype, rsex, rapurse;
    NumberTable RID;
    TextTable winhorse, placehorse, showhorse, winown;
    NumberTable winid, winspeed;

    // Week-page record tables, by record number. The texts are views into the week
    // page the loader holds until it loads the next week; a kept race copies them
    // into its own tables.
    Table<std::string_view> pagename, pagegrade, pageage, pagesurf, pagesex;
    NumberTable pagedist, pagepurse;

    // Results tables, by results race k and finisher position j. The finishers'
    // names and owners are views into the week's results file, which the loader
    // holds until it loads the next week: copying every finisher's texts cost more
    // than reading them.
    NumberTable resultrid, finishers;
    Table2<std::string_view> finhorse, finown;
    Table2<Number> finid, finfigure, finspeed;

    // Horse-match tables: entries 1 to horseMatchCount.
    TextTable hname, hsex, hage, hdist, hsurf, htype, hwhorse, hphorse, hshorse, hwown, hpurse;
    NumberTable hoid, hwid, hspeed;
    NumberTable hweek;  // the week the race was run, for showing its race ID

    // Track-match tables: entries 1 to trackMatchCount.
    TextTable trackname, tracksex, trackage, trackdist, tracksurf, tracktype, trackwin, trackplace,
        trackshow, trackown, trackpurse;
    NumberTable trackid, trackspeed, trackrid;
    NumberTable trackweek;  // the week the race was run, for showing its race ID

    // Race-name store: entries 1 to raceNameMatchCount.
    TextTable sname, ssex, sage, sdist, ssurf, stype, swhorse, sphorse, sshorse, swown, spurse;
    NumberTable sid, swid, sspeed;
    NumberTable sweek;  // the week the race was run, for showing its race ID

    // Counts of the week just loaded: graded races kept from its page, and of
    // those the races joined with their results.
    Number keptRaces = 0, joinedRaces = 0;
    // Grid rows the week search has given to the weeks loaded so far.
    Number rowsReserved = 0;
    // Matches collected so far in a search.
    Number horseMatchCount = 0, trackMatchCount = 0, raceNameMatchCount = 0;
    // Race numbering of the week page: the track and race parts of the race being
    // read; the track part of the race being joined and the track searched for.
    Number trackPart = 0, racePart = 0, joinedTrackPart = 0, wantedTrackPart = 0;

    // What the loader does besides the join: keep only G1 races, and collect the
    // joined races of a track or of a horse.
    bool g1Only = false, collectTrackMatches = false, collectHorseMatches = false;

    // Search terms.
    Text wantedHorse, wantedRaceName;

    // Working positions of the race-name clean-up.
    std::int16_t namestart = 0, nameend = 0;
};

}  // namespace hoofmark
