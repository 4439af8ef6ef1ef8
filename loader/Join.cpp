// The join, results races matched to the kept races strictly in page order, and
// every kind of match collected from the joined races.
#include <string>
#include <string_view>

#include "Matches.h"
#include "Numbers.h"
#include "WeekLoader.h"

namespace hoofmark {

namespace {

// The match tables hold kTableSize entries; a search that finds more stops here.
[[noreturn]] void throwTooManyMatches(Number w, const char* searched) {
    throw LimitError("More than " + std::to_string(kTableSize) + " races were found for the " +
                     searched + " by week " + numberText(w) + "; the first " +
                     std::to_string(kTableSize) + " are listed. Search fewer weeks.");
}

}  // namespace

void WeekLoader::join(WeekTables& t, Number w, int races) {
    // Kept races and results races both come in page order: each results race
    // either joins the next kept race or is passed over.
    t.joinedRaces = 0;
    for (int k = 1; k <= races; ++k) {
        const Number m = t.joinedRaces + 1;
        if (!(m <= t.keptRaces && t.RID(m) == t.resultrid(k))) continue;
        // Places the race did not fill stay empty.
        const int finishers = static_cast<int>(t.finishers(k));
        const std::string_view empty;
        t.winhorse(m) = finishers >= 1 ? t.finhorse(1, k) : empty;
        t.placehorse(m) = finishers >= 2 ? t.finhorse(2, k) : empty;
        t.showhorse(m) = finishers >= 3 ? t.finhorse(3, k) : empty;
        t.winid(m) = finishers >= 1 ? t.finid(1, k) : 0;
        t.winown(m) = finishers >= 1 ? t.finown(1, k) : empty;
        t.winspeed(m) = finishers >= 1 ? t.finspeed(1, k) : 0;

        collectJoinedMatches(t, w, m, finishers);
        t.joinedRaces = m;
    }
}

void keepMatch(WeekTables& t, MatchKind kind, Number entry, Number race, Number week) {
    const MatchTables<WeekTables> to = matchTables(t, kind);
    to.name(entry) = t.rname(race);
    to.raceId(entry) = t.RID(race);
    to.sex(entry) = t.rsex(race);
    to.age(entry) = t.raage(race);
    to.dist(entry) = t.rdist(race);
    to.surf(entry) = t.rsurf(race);
    to.type(entry) = t.ratype(race);
    to.win(entry) = t.winhorse(race);
    to.place(entry) = t.placehorse(race);
    to.show(entry) = t.showhorse(race);
    to.winnerId(entry) = t.winid(race);
    to.owner(entry) = t.winown(race);
    to.purse(entry) = t.rapurse(race);
    to.speed(entry) =
        kind == MatchKind::Track ? roundToNumber(t.winspeed(race), 1) : t.winspeed(race);
    to.week(entry) = week;
}

void collectJoinedMatches(WeekTables& t, Number w, Number m, int finishers) {
    if (t.collectHorseMatches) {
        // Only places the race filled can match, so an empty name never matches
        // the empty places of a race with fewer than three finishers.
        const std::string& horse = t.wantedHorse;
        const bool placed = (finishers >= 1 && horse == t.winhorse(m)) ||
                            (finishers >= 2 && horse == t.placehorse(m)) ||
                            (finishers >= 3 && horse == t.showhorse(m));
        if (placed) {
            if (t.horseMatchCount >= static_cast<Number>(kTableSize))
                throwTooManyMatches(w, "horse");
            t.horseMatchCount += 1;
            keepMatch(t, MatchKind::Horse, t.horseMatchCount, m, w);
        }
    }
    if (t.collectTrackMatches) {
        t.joinedTrackPart = trackPart(t.RID(m), w);
        if (t.joinedTrackPart == t.wantedTrackPart) {
            if (t.trackMatchCount >= static_cast<Number>(kTableSize))
                throwTooManyMatches(w, "track");
            t.trackMatchCount += 1;
            keepMatch(t, MatchKind::Track, t.trackMatchCount, m, w);
        }
    }
}

void collectRaceNameMatches(WeekTables& t, Number loadedWeek) {
    for (Number i = 1; i <= t.joinedRaces; ++i) {
        if (t.rname(i) != t.wantedRaceName) continue;
        if (t.raceNameMatchCount >= static_cast<Number>(kTableSize))
            throwTooManyMatches(loadedWeek, "race name");
        t.raceNameMatchCount += 1;
        keepMatch(t, MatchKind::RaceName, t.raceNameMatchCount, i, loadedWeek);
    }
}

}  // namespace hoofmark
