// The join, results races matched to the kept races strictly in page order, and
// the joined races a search wants of the week.
#include <string>
#include <string_view>

#include "Numbers.h"
#include "WeekLoader.h"

namespace hoofmark {

void WeekLoader::join(WeekTables& t, int races) {
    // Kept races and results races both come in page order: each results race
    // either joins the next kept race or is passed over.
    t.joinedRaces = 0;
    for (int k = 1; k <= races; ++k) {
        const int m = t.joinedRaces + 1;
        if (!(m <= t.keptRaces && t.RID(m) == t.resultrid(k))) continue;
        // Places the race did not fill stay empty.
        const int finishers = t.finishers(k);
        const std::string_view empty;
        t.winhorse(m) = finishers >= 1 ? t.finhorse(1, k) : empty;
        t.placehorse(m) = finishers >= 2 ? t.finhorse(2, k) : empty;
        t.showhorse(m) = finishers >= 3 ? t.finhorse(3, k) : empty;
        t.winid(m) = finishers >= 1 ? t.finid(1, k) : 0;
        t.winown(m) = finishers >= 1 ? t.finown(1, k) : empty;
        t.winspeed(m) = finishers >= 1 ? t.finspeed(1, k) : 0;
        t.winfinishers(m) = finishers;
        t.joinedRaces = m;
    }
}

std::vector<JoinedRace> WeekLoader::wanted(const WeekTables& t, Number w,
                                           const WeekRequest& request) const {
    using Collect = WeekRequest::Collect;
    std::vector<JoinedRace> races;
    for (int m = 1; m <= t.joinedRaces; ++m) {
        bool wanted = true;
        switch (request.collect) {
            case Collect::JoinedRaces:
                break;
            case Collect::Horse:
                // Only places the race filled can match, so an empty name never
                // matches the empty places of a race with fewer than three finishers.
                wanted = (t.winfinishers(m) >= 1 && request.horse == t.winhorse(m)) ||
                         (t.winfinishers(m) >= 2 && request.horse == t.placehorse(m)) ||
                         (t.winfinishers(m) >= 3 && request.horse == t.showhorse(m));
                break;
            case Collect::Track:
                wanted = trackPart(t.RID(m), w) == request.trackPart;
                break;
            case Collect::RaceName:
                wanted = t.rname(m) == request.raceName;
                break;
        }
        if (!wanted) continue;
        // A track match keeps the speed figure to one decimal.
        const Number speed =
            request.collect == Collect::Track ? roundToNumber(t.winspeed(m), 1) : t.winspeed(m);
        races.push_back(JoinedRace{t.rname(m), t.RID(m), t.rsex(m), t.raage(m), t.rdist(m),
                                   t.rsurf(m), t.ratype(m), t.winhorse(m), t.placehorse(m),
                                   t.showhorse(m), t.winid(m), t.winown(m), t.rapurse(m), speed,
                                   w});
    }
    return races;
}

void addMatches(std::vector<JoinedRace>& matches, std::vector<JoinedRace>&& found, Number week,
                const char* searched) {
    for (JoinedRace& race : found) {
        if (matches.size() >= static_cast<std::size_t>(kMaxMatches)) {
            throw LimitError("More than " + std::to_string(kMaxMatches) +
                             " races were found for the " + searched + " by week " +
                             numberText(week) + "; the first " + std::to_string(kMaxMatches) +
                             " are listed. Search fewer weeks.");
        }
        matches.push_back(std::move(race));
    }
}

}  // namespace hoofmark
