// Weeks served by the page source's week index, and what the index keeps of a week
// read from its files.
#include <algorithm>
#include <utility>

#include "OutsideText.h"
#include "WeekLoader.h"

namespace hoofmark {

namespace {

// A distance or purse kept with another decimal point, with this loader's.
void useDecimalPoint(std::string& number, char kept, char wanted) {
    // Each kept separator becomes the wanted one, so "1.25" kept with '.' reads "1,25" for a
    // loader that uses ','; when both separators are the same, the text is left as it is.
    if (kept != wanted) std::replace(number.begin(), number.end(), kept, wanted);
}

}  // namespace

// Returns false before kept_ or results_ change in any of these cases: the page source keeps no
// week index, the results file does not open, its status fails, it is not a regular file, or
// findWeek finds no week for this address and the file's stamp.
bool WeekLoader::loadFromIndex(Number w, const std::string& address, bool g1Only) {
    if (!pages_.indexesWeeks()) return false;
    int error = 0;
    const PlatformFile file = PlatformFile::openForReading(resultsPath(w), error);
    PlatformFile::Status status;
    if (!file.isOpen() || file.status(status) != 0 || !status.regular) return false;
    if (!pages_.findWeek(address, status.stamp, indexed_)) return false;

    // Races are copied in index order and, when g1Only is set, only G1 races are kept; entries of
    // kept_ past keptCount_ stay allocated for reuse.
    keptCount_ = 0;
    for (const KeptRace& race : indexed_.races) {
        if (g1Only && race.grade != "G1") continue;
        // The strings of the weeks before keep their storage.
        if (static_cast<int>(kept_.size()) == keptCount_) kept_.emplace_back();
        KeptRace& kept = kept_[static_cast<std::size_t>(keptCount_++)];
        kept = race;
        // Index texts carry the separator they were stored with, which may differ from this
        // loader's.
        useDecimalPoint(kept.distance, indexed_.decimalPoint, decimalPoint_);
        useDecimalPoint(kept.purse, indexed_.decimalPoint, decimalPoint_);
    }
    const int races = static_cast<int>(indexed_.results.size());
    // Results races are rebuilt 1-based with at most three finishers each, because the index holds
    // no more than that.
    results_.prepare(races);
    for (int k = 1; k <= races; ++k) {
        const IndexedResult& indexed = indexed_.results[static_cast<std::size_t>(k - 1)];
        results_.race(k) = ResultsRace{indexed.raceId, indexed.finisherCount};
        for (int j = 1; j <= indexed.finisherCount; ++j) {
            ResultsFinisher& finisher = results_.finisher(k, j);
            // A reused finisher is reset first, so places 2 and 3 keep default owner, ID and speed
            // rather than values from an earlier week.
            finisher = ResultsFinisher{};
            finisher.horse = indexed.horses[static_cast<std::size_t>(j - 1)];
            if (j == 1) {
                finisher.owner = indexed.owner;
                finisher.id = indexed.winnerId;
                finisher.speed = indexed.speed;
            }
        }
    }
    return true;
}

void WeekLoader::indexRaces() {
    indexed_.races.assign(kept_.begin(), kept_.begin() + keptCount_);
    indexed_.decimalPoint = decimalPoint_;
}

// Compacts G1 races to the front in their page order. For example, grades G3,G1,G2,G1 become G1,G1
// and keptCount_ becomes 2. Swapping rather than assigning leaves the dropped strings' storage in
// the tail for reuse.
void WeekLoader::keepOnlyG1() {
    int kept = 0;
    for (int i = 0; i < keptCount_; ++i) {
        if (kept_[static_cast<std::size_t>(i)].grade != "G1") continue;
        if (kept != i)
            std::swap(kept_[static_cast<std::size_t>(kept)], kept_[static_cast<std::size_t>(i)]);
        ++kept;
    }
    keptCount_ = kept;
}

void WeekLoader::indexResults() {
    indexed_.resultsFile = resultsFile_.stamp();
    // When the file was opened by the clock that dates it; unknown: never settled.
    indexed_.readAt = folderClockAhead_ ? resultsOpenedAt_ + *folderClockAhead_ : 0;
    // A results race joins a graded race only by its race ID: the others are
    // passed over by every search, and the index leaves them out.
    std::vector<Number> gradedIds;
    // Sorted so that each results race is checked with a binary search; duplicate IDs do no harm.
    gradedIds.reserve(indexed_.races.size());
    for (const KeptRace& race : indexed_.races) gradedIds.push_back(race.raceId);
    std::sort(gradedIds.begin(), gradedIds.end());
    indexed_.results.clear();
    for (int k = 1; k <= results_.raceCount(); ++k) {
        const ResultsRace& race = results_.race(k);
        if (!std::binary_search(gradedIds.begin(), gradedIds.end(), race.raceId)) continue;
        IndexedResult& indexed = indexed_.results.emplace_back();
        indexed.raceId = race.raceId;
        indexed.finisherCount = std::min(race.finisherCount, 3);
        for (int j = 1; j <= indexed.finisherCount; ++j) {
            indexed.horses[static_cast<std::size_t>(j - 1)] = results_.finisher(k, j).horse;
        }
        // A race without finishers keeps winnerId 0, an empty owner and speed 0.
        if (race.finisherCount >= 1) {
            const ResultsFinisher& winner = results_.finisher(k, 1);
            indexed.winnerId = winner.id;
            indexed.owner = winner.owner;
            indexed.speed = winner.speed;
        }
    }
}

void WeekLoader::savePageOfIndexedWeek() {
    // The address is taken and cleared before fetching, so a failed save is not repeated for the
    // same page.
    if (unsavedPage_.empty()) return;
    const std::string address = std::exchange(unsavedPage_, std::string());
    std::optional<std::string> kept = pages_.keptPage(address);
    // A page the source already keeps is used instead of fetching it again.
    FetchResult page = kept ? FetchResult{std::move(*kept), {}} : pages_.fetch(address);
    if (!page.ok()) {
        throw LoadError(LoadFailure::PageNotFetched, unsavedWeek_,
                        "the week page " + shownAddress(address), "", page.error);
    }
    const std::filesystem::path scratch = scratchPath();
    // An empty cause means the write succeeded.
    if (std::string cause = writeWholeFile(scratch, page.body, kPageEnding); !cause.empty()) {
        throw LoadError(LoadFailure::ScratchFile, unsavedWeek_,
                        "the scratch file " + scratch.string(), "", cause);
    }
}

}  // namespace hoofmark
