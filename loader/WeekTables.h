// The week loader's working tables of the week being loaded: its kept races, the
// week-page and results tables, and their counters. They read as zeroed from the
// start, take memory only as they are used, and are never cleared: each week
// overwrites the entries it writes and every reader bounds itself by a counter.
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

    // Per-week race tables, by kept-race number in page order.
    TextTable rname, raage, rdist, rsurf, ratype, rsex, rapurse;
    NumberTable RID;
    TextTable winhorse, placehorse, showhorse, winown;
    NumberTable winid, winspeed;
    Table<int> winfinishers;  // the joined results race's finishers

    // Week-page record tables, by record number. The texts are views into the week
    // page the loader holds until it loads the next week; a kept race copies them
    // into its own tables.
    Table<std::string_view> pagename, pagegrade, pageage, pagesurf, pagesex;
    NumberTable pagedist, pagepurse;

    // Results tables, by results race k and finisher position j. The finishers'
    // names and owners are views into the week's results file, which the loader
    // holds until it loads the next week: copying every finisher's texts cost more
    // than reading them.
    NumberTable resultrid;
    Table<int> finishers;
    Table2<std::string_view> finhorse, finown;
    Table2<Number> finid, finfigure, finspeed;

    // Counts of the week just loaded: graded races kept from its page, and of
    // those the races joined with their results.
    int keptRaces = 0, joinedRaces = 0;
    // Race numbering of the week page: the track and race parts of the race being
    // read.
    Number trackPart = 0, racePart = 0;

    // Working positions of the race-name clean-up.
    std::int16_t namestart = 0, nameend = 0;
};

}  // namespace hoofmark
