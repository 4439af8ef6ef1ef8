// The join, results races matched to the kept races strictly in page order, and
// the joined races a search wants of the week.
#include <string>
#include <string_view>

#include "Numbers.h"
#include "WeekLoader.h"

namespace hoofmark {

std::vector<JoinedRace> WeekLoader::join(Number w, const WeekRequest& request) const {
    using Collect = WeekRequest::Collect;
    std::vector<JoinedRace> joined;
    // Kept races and results races both come in page order: each results race
    // either joins the next kept race or is passed over.
    int next = 0;  // the kept race the next results race may join
    for (int k = 1; k <= results_.raceCount() && next < keptCount_; ++k) {
        const KeptRace& kept = kept_[static_cast<std::size_t>(next)];
        const ResultsRace& race = results_.race(k);
        if (kept.raceId != race.raceId) continue;
        ++next;
        // Places the race did not fill stay empty.
        const int finishers = race.finisherCount;
        const std::string_view none;
        const std::string_view winner = finishers >= 1 ? results_.finisher(k, 1).horse : none;
        const std::string_view place = finishers >= 2 ? results_.finisher(k, 2).horse : none;
        const std::string_view show = finishers >= 3 ? results_.finisher(k, 3).horse : none;

        bool wanted = true;
        switch (request.collect) {
            case Collect::JoinedRaces:
                break;
            case Collect::Horse:
                // Only places the race filled can match, so an empty name never
                // matches the empty places of a race with fewer than three finishers.
                wanted = (finishers >= 1 && request.horse == winner) ||
                         (finishers >= 2 && request.horse == place) ||
                         (finishers >= 3 && request.horse == show);
                break;
            case Collect::Track:
                wanted = trackPart(kept.raceId, w) == request.trackPart;
                break;
            case Collect::RaceName:
                wanted = kept.name == request.raceName;
                break;
        }
        if (!wanted) continue;
        const ResultsFinisher* first = finishers >= 1 ? &results_.finisher(k, 1) : nullptr;
        const Number speed = first ? first->speed : 0;
        joined.push_back(JoinedRace{
            kept.name, kept.raceId, kept.sex, kept.age, kept.distance, kept.surface, kept.grade,
            std::string(winner), std::string(place), std::string(show), first ? first->id : 0,
            first ? std::string(first->owner) : std::string(), kept.purse,
            // A track match keeps the speed figure to one decimal.
            request.collect == Collect::Track ? roundToNumber(speed, 1) : speed, w});
    }
    return joined;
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
