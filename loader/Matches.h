// The three kinds of matches a search collects (horse, track, race name), each in
// tables of its own, and the one way a joined race is copied into them.
#pragma once

#include <type_traits>

#include "WeekTables.h"

namespace hoofmark {

enum class MatchKind { Horse, Track, RaceName };

// The tables of one kind of match, entry by entry; Tables is WeekTables or
// const WeekTables.
template <class Tables>
struct MatchTables final {
    using TextT = std::conditional_t<std::is_const_v<Tables>, const TextTable, TextTable>;
    using NumberT = std::conditional_t<std::is_const_v<Tables>, const NumberTable, NumberTable>;
    TextT &name, &sex, &age, &dist, &surf, &type, &win, &place, &show, &owner, &purse;
    NumberT &raceId, &winnerId, &speed, &week;
};

template <class Tables>
MatchTables<Tables> matchTables(Tables& t, MatchKind kind) {
    switch (kind) {
        case MatchKind::Horse:
            return {t.hname,   t.hsex,  t.hage,   t.hdist, t.hsurf, t.htype,  t.hwhorse, t.hphorse,
                    t.hshorse, t.hwown, t.hpurse, t.hoid,  t.hwid,  t.hspeed, t.hweek};
        case MatchKind::Track:
            return {t.trackname,  t.tracksex, t.trackage,   t.trackdist,  t.tracksurf,
                    t.tracktype,  t.trackwin, t.trackplace, t.trackshow,  t.trackown,
                    t.trackpurse, t.trackrid, t.trackid,    t.trackspeed, t.trackweek};
        case MatchKind::RaceName:
            break;
    }
    return {t.sname,   t.ssex,  t.sage,   t.sdist, t.ssurf, t.stype,  t.swhorse, t.sphorse,
            t.sshorse, t.swown, t.spurse, t.sid,   t.swid,  t.sspeed, t.sweek};
}

// Copies joined race `race` of the week tables, run in `week`, into entry `entry`
// of the kind's tables. A track match keeps the speed figure to one decimal.
void keepMatch(WeekTables& t, MatchKind kind, Number entry, Number race, Number week);

// The horse and track matches of joined race m of week w, which had `finishers`
// finishers, as the flags ask; throws LimitError when a match table is full.
void collectJoinedMatches(WeekTables& t, Number w, Number m, int finishers);

// The races of the week just loaded whose name is exactly wantedRaceName, into the
// race-name store at namecount, in page order; throws LimitError when it is full.
void collectRaceNameMatches(WeekTables& t, Number loadedWeek);

}  // namespace hoofmark
