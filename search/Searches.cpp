// The five searches and the race-name lookup.
#include "Searches.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GridSetUp.h"
#include "Numbers.h"
#include "ResultRow.h"
#include "WeekStep.h"

namespace hoofmark {

namespace {

struct WeekRange final {
    Number first;
    Number last;
};

std::optional<Number> asNumber(std::optional<double> value) {
    if (!value || std::fabs(*value) > std::numeric_limits<Number>::max()) return std::nullopt;
    return static_cast<Number>(*value);
}

// The start of every search: the grid cleared and headed (the progress label
// shown).
void startSearch(SearchScope& s) {
    s.screen.grid().clear();
    s.screen.grid().setNumberFormat(s.numbers);
    setUpGrid(s.screen);
}

SearchEnd finish(SearchScope& s, SearchEnd end) {
    s.screen.showProgress(false);
    return end;
}

bool stopRequested(const SearchScope& s) { return s.stopRequested && s.stopRequested(); }

// Weeks of the week, G1-only and track searches, from the two week boxes. No value
// when either is empty or not a number, or when the walk would never end.
std::optional<WeekRange> weeksFromBoxes(SearchScope& s) {
    const std::string firstText = s.screen.firstWeek();
    if (firstText.empty()) return std::nullopt;
    const std::optional<Number> first = asNumber(readUserNumber(firstText, s.numbers));
    const std::optional<Number> last = asNumber(readUserNumber(s.screen.lastWeek(), s.numbers));
    if (!first || !last || !walkEnds(*first, *last)) return std::nullopt;
    return WeekRange{*first, *last};
}

// A range of the horse and race-name searches: two numbers, neither 0, the last
// not before the first, and a walk that ends.
std::optional<WeekRange> checkedRange(SearchScope& s, const std::string& firstText,
                                      const std::string& lastText) {
    const std::optional<Number> first = asNumber(readUserNumber(firstText, s.numbers));
    const std::optional<Number> last = asNumber(readUserNumber(lastText, s.numbers));
    if (!first || !last) return std::nullopt;
    if (*last < *first || *first == 0 || *last == 0 || !walkEnds(*first, *last)) {
        return std::nullopt;
    }
    return WeekRange{*first, *last};
}

// Weeks of the horse and race-name searches: the week boxes when both hold text,
// otherwise two prompts. A rejected range is said so and asked for again; no
// value when a prompt is cancelled.
std::optional<WeekRange> askedWeeks(SearchScope& s) {
    std::string firstText = s.screen.firstWeek();
    std::string lastText = s.screen.lastWeek();
    bool fromBoxes = !firstText.empty() && !lastText.empty();
    for (;;) {
        if (!fromBoxes) {
            std::optional<std::string> first = s.screen.askText(kFirstWeekPrompt, kFirstWeekTitle);
            if (!first) return std::nullopt;
            std::optional<std::string> last = s.screen.askText(kLastWeekPrompt, kLastWeekTitle);
            if (!last) return std::nullopt;
            firstText = std::move(*first);
            lastText = std::move(*last);
        }
        fromBoxes = false;
        if (std::optional<WeekRange> range = checkedRange(s, firstText, lastText)) return range;
        s.screen.showMessage(kInvalidWeeksMessage, kErrorTitle);
    }
}

// Loads currentWeek to lastWeek by the week step, calling afterLoad with each week
// just loaded. A failed week ends the walk with its message in `failure`; a stop
// asked for ends it after the week.
// The week being loaded and those after it, as many as pages may be fetched ahead.
std::vector<Number> nextWeeks(Number week, Number lastWeek) {
    std::vector<Number> weeks;
    while (week <= lastWeek && weeks.size() < static_cast<std::size_t>(kMaxReadAhead)) {
        weeks.push_back(week);
        stepWeek(week);
    }
    return weeks;
}

// How many weeks the walk from first to last loads.
int weeksInWalk(Number first, Number last) {
    int weeks = 0;
    for (Number week = first; week <= last && weeks < std::numeric_limits<int>::max(); ++weeks) {
        stepWeek(week);
    }
    return weeks;
}

// Loads the weeks of `range` by the week step as `request` asks, calling
// afterLoad with each week just loaded and what it gave back. A failed week ends
// the walk with its message in `failure`; a stop asked for ends it after the
// week. s.currentWeek is the week being loaded, then the week after the last.
template <class AfterLoad>
SearchEnd walkEachWeek(SearchScope& s, const WeekRange& range, const WeekRequest& request,
                       SearchFailure& failure, AfterLoad&& afterLoad) {
    // However the walk ends, the pages fetched ahead are given up.
    struct GiveUpAhead {
        WeekLoader& loader;
        ~GiveUpAhead() { loader.expectWeeks({}); }
    } giveUpAhead{s.loader};
    s.currentWeek = range.first;
    const int total = weeksInWalk(range.first, range.last);
    int done = 0;
    s.screen.setProgressSteps(done, total);
    while (s.currentWeek <= range.last) {
        const Number loaded = s.currentWeek;
        s.loader.expectWeeks(nextWeeks(loaded, range.last));
        try {
            afterLoad(loaded, s.loader.loadWeek(loaded, request));
        } catch (const LoadError& error) {
            // A fetch given up because the window is closing is no failure.
            if (s.closing && s.closing()) return SearchEnd::Stopped;
            failure = {error.kind(), error.what()};
            return SearchEnd::Failed;
        } catch (const LimitError& error) {
            failure = {LoadFailure::Limit, error.what()};
            return SearchEnd::Failed;
        }
        s.screen.setProgressSteps(++done, total);
        stepWeek(s.currentWeek);
        if (stopRequested(s)) return SearchEnd::Stopped;
    }
    return SearchEnd::Done;
}

// walkEachWeek, and then the scratch file given the page of the last week
// loaded when the week index gave that week. A page that cannot be saved is the
// search's failure, unless it failed already or the window is closing.
template <class AfterLoad>
SearchEnd walkWeeks(SearchScope& s, const WeekRange& range, const WeekRequest& request,
                    SearchFailure& failure, AfterLoad&& afterLoad) {
    SearchEnd end = walkEachWeek(s, range, request, failure, std::forward<AfterLoad>(afterLoad));
    try {
        s.loader.savePageOfIndexedWeek();
    } catch (const LoadError& error) {
        if (end != SearchEnd::Failed && !(s.closing && s.closing())) {
            failure = {error.kind(), error.what()};
            end = SearchEnd::Failed;
        }
    }
    return end;
}

SearchEnd weekSearch(SearchScope& s, bool g1Only) {
    startSearch(s);
    const std::optional<WeekRange> range = weeksFromBoxes(s);
    if (!range) {
        s.screen.showMessage(kNoWeeksMessage, kErrorTitle);
        return finish(s, SearchEnd::Rejected);
    }
    WeekRequest request;
    request.g1Only = g1Only;

    // Each week owns a block of rows the size of its kept races, after the blocks
    // of the weeks before it; the joined races fill it from the top.
    GridStore& grid = s.screen.grid();
    int base = 0;
    SearchFailure failure;
    const SearchEnd end = walkWeeks(s, *range, request, failure, [&](Number, WeekRaces week) {
        const int n = static_cast<int>(week.races.size());
        sizeGridForBatch(grid, base, n);
        for (int i = 1; i <= n; ++i) {
            writeResultRow(grid, base + i, std::move(week.races[static_cast<std::size_t>(i - 1)]));
        }
        base += week.keptRaces;
    });
    if (end == SearchEnd::Done) s.screen.showDone();
    if (end == SearchEnd::Failed) s.screen.showFailure(failure);
    return finish(s, end);
}

// Writes the matches from grid row 1 on, in one batch.
void writeMatches(SearchScope& s, std::vector<JoinedRace>& matches,
                  const std::string* marked = nullptr) {
    GridStore& grid = s.screen.grid();
    const int n = static_cast<int>(matches.size());
    sizeGridForBatch(grid, 0, n);
    for (int k = 1; k <= n; ++k) {
        writeResultRow(grid, k, std::move(matches[static_cast<std::size_t>(k - 1)]), marked);
    }
}

// The end of the track, horse and race-name searches: the matches written, the
// closing messages, the progress label hidden. "Not found" comes before the rows, a failure
// after them.
template <class WriteRows>
SearchEnd finishMatches(SearchScope& s, SearchEnd end, const SearchFailure& failure,
                        const char* notFound, bool found, WriteRows writeRows) {
    if (end == SearchEnd::Done && notFound && !found) {
        s.screen.showMessage(notFound, kProgramTitle);
    }
    writeRows();
    if (end == SearchEnd::Done) s.screen.showDone();
    if (end == SearchEnd::Failed) s.screen.showFailure(failure);
    return finish(s, end);
}

// The track, horse and race-name searches' walk: the matches the request asks for
// kept week by week (`searched` names them past the bound), then listed, with
// `marked` the horse marked among them.
SearchEnd listMatches(SearchScope& s, const WeekRange& range, const WeekRequest& request,
                      const char* searched, const char* notFound, const std::string* marked) {
    std::vector<JoinedRace> matches;
    SearchFailure failure;
    const SearchEnd end = walkWeeks(s, range, request, failure, [&](Number week, WeekRaces found) {
        addMatches(matches, std::move(found.races), week, searched);
    });
    return finishMatches(s, end, failure, notFound, !matches.empty(),
                         [&] { writeMatches(s, matches, marked); });
}

}  // namespace

void Screen::showDone() { showMessage(kDoneMessage, kDoneTitle); }

void Screen::showFailure(const SearchFailure& failure) { showMessage(failure.words, kErrorTitle); }

SearchEnd searchByWeek(SearchScope& scope) { return weekSearch(scope, false); }

SearchEnd searchG1Only(SearchScope& scope) { return weekSearch(scope, true); }

SearchEnd searchByTrack(SearchScope& s) {
    startSearch(s);
    const std::optional<WeekRange> range = weeksFromBoxes(s);
    if (!range) {
        s.screen.showMessage(kNoWeeksMessage, kErrorTitle);
        return finish(s, SearchEnd::Rejected);
    }
    // The track number, read wide and taken to hundredths in single precision: a
    // track part is the track number divided by 100.
    const std::optional<double> track = readUserNumber(s.screen.term(), s.numbers);
    const std::optional<Number> target = track ? asNumber(*track * 0.01) : std::optional<Number>();
    if (!target) {
        s.screen.showMessage(kNoTrackMessage, kErrorTitle);
        return finish(s, SearchEnd::Rejected);
    }
    WeekRequest request;
    request.collect = WeekRequest::Collect::Track;
    request.trackPart = *target;
    return listMatches(s, *range, request, "track", nullptr, nullptr);
}

SearchEnd searchByHorse(SearchScope& s) {
    startSearch(s);
    WeekRequest request;
    request.collect = WeekRequest::Collect::Horse;
    request.horse = s.screen.term();
    const std::optional<WeekRange> range = askedWeeks(s);
    if (!range) return finish(s, SearchEnd::Cancelled);
    return listMatches(s, *range, request, "horse", kHorseNotFoundMessage, &request.horse);
}

SearchEnd searchByRaceName(SearchScope& s) {
    startSearch(s);
    WeekRequest request;
    request.collect = WeekRequest::Collect::RaceName;
    request.raceName = s.screen.term();
    const std::optional<WeekRange> range = askedWeeks(s);
    if (!range) return finish(s, SearchEnd::Cancelled);
    return listMatches(s, *range, request, "race name", kRaceNotFoundMessage, nullptr);
}

}  // namespace hoofmark
