// The week's results file: read whole on the side thread, its races found from
// the field ends, and read into the results races by both threads, a few races at
// a time, each finisher given its speed figure.
#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "FieldCursor.h"
#include "RecordReader.h"
#include "WeekLoader.h"

namespace hoofmark {

namespace {

// True for a number written with no exponent and at most four decimals.
bool atMostFourDecimals(std::string_view number) {
    if (number.find_first_of("eE") != std::string_view::npos) return false;
    const std::size_t point = number.find('.');
    return point == std::string_view::npos || number.size() - point - 1 <= 4;
}

// Races read at a time by either thread: enough to make taking them cheap, few
// enough to share a week's races evenly.
constexpr int kRacesPerChunk = 32;

// A race record's field that gives its number of finishers.
constexpr std::size_t kFinisherCountField = 7;

bool isFinisherCount(Number finishers) {
    return finishers >= 0 && finishers <= static_cast<Number>(kMaxFinishers) &&
           finishers == static_cast<Number>(static_cast<int>(finishers));
}

// Reads results race k, its record and its finishers, from where the record reader
// stands.
void readRace(WeekResults& results, Number w, const std::string& place, int k,
              RecordReader& record) {
    ResultsRace& race = results.race(k);
    const bool lateWeek = w > 1000.0f;
    record.start(k);
    record.skip(1);
    // Read wide: the correction below looks at the fourth decimal, which single
    // precision loses from week 2048 on.
    const std::string_view raceIdText = record.text();
    double raceId = parseWideNumberField(raceIdText);
    record.skip(3);
    record.number();
    const Number finishers = record.number();
    const int countField = record.field();
    record.number();
    record.skip(5);

    // In weeks over 1000 the file gives the week's track 1, race 1 with its
    // full race ID and every other race already 1000 lower.
    // (Only an ID near it is rounded to be sure.)
    if (lateWeek && std::fabs(raceId - w - 0.0101) < 0.0001 &&
        roundDecimals(raceId - w, 4) == 0.0101) {
        race.raceId = roundToNumber(raceId - 1000.0, 4);
    } else if (atMostFourDecimals(raceIdText)) {
        // Already a four-decimal number: rounding would give it back.
        race.raceId = static_cast<Number>(raceId);
    } else {
        race.raceId = roundToNumber(raceId, 4);
    }

    if (!isFinisherCount(finishers)) {
        throw LoadError(LoadFailure::ResultsDamaged, w, place,
                        RecordReader::location(k, 0, countField),
                        "the number of finishers, " + numberText(finishers) +
                            ", is not a whole number from 0 to " + std::to_string(kMaxFinishers));
    }
    race.finisherCount = static_cast<int>(finishers);
    for (int j = 1; j <= race.finisherCount; ++j) {
        ResultsFinisher& finisher = results.finisher(k, j);
        record.start(k, j);
        finisher.horse = record.text();
        const std::string_view idText = record.text();
        Number id = 0;
        const bool plainId = detail::parsePlainDigits(idText, id);
        if (!plainId) id = parseNumberField(idText);
        const Number figure = record.number();
        record.skip(10);
        finisher.owner = record.text();
        finisher.id = id;
        finisher.figure = figure;
        const std::optional<Number> speed =
            plainId ? speedFigureOfDigits(figure, id, idText) : speedFigure(figure, id);
        if (!speed) {
            throw LoadError(LoadFailure::ResultsDamaged, w, place, RecordReader::location(k, j, 2),
                            "the horse ID " + numberText(id) +
                                " does not begin and end with a digit, so it gives "
                                "no speed figure");
        }
        finisher.speed = *speed;
    }
}

// Runs `read`, which reads the results file with `record`, and gives back its
// failure, if any: a field error becomes the week's failure at the record's place.
template <class Read>
std::exception_ptr failureOf(Read read, Number w, const std::string& place,
                             const RecordReader& record, int races) {
    try {
        read();
        return nullptr;
    } catch (const FieldError& error) {
        return std::make_exception_ptr(
            LoadError(LoadFailure::ResultsDamaged, w, place, record.where(),
                      std::string(error.what()) + "; the file should hold a leading field and " +
                          std::to_string(races) + " races, each a record of " +
                          std::to_string(kResultsRaceFields) + " fields and its finishers of " +
                          std::to_string(kResultsFinisherFields) + " fields"));
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace

void WeekLoader::readResults(Number w, const WeekShape& shape, ResultsFailure& failure) {
    // However it ends, loadWeek's thread no longer waits for races to read.
    struct EndOfRaces {
        SharedState& phase;
        ~EndOfRaces() { phase.set(kRacesEnded); }
    } endOfRaces{racesPhase_};

    const std::filesystem::path path = resultsPath(w);
    resultsPlace_ = "the results file " + path.string();
    resultsOpenedAt_ = nanosecondsNow();
    if (std::string cause = resultsFile_.readFile(path); !cause.empty()) {
        const LoadFailure kind = resultsFile_.openFailed() ? LoadFailure::ResultsNotOpened
                                                           : LoadFailure::ResultsUnreadable;
        failure = {0, std::make_exception_ptr(LoadError(kind, w, resultsPlace_, "", cause))};
        return;
    }
    resultsEnds_.build(resultsFile_.view());
    std::size_t restStart = 0;
    walked_ = walkRaces(shape.records, restStart);
    nextChunk_.store(0, std::memory_order_relaxed);
    racesPhase_.set(kRacesReady);
    readRaceChunks(w, shape.records, failure);
    if (failure.error || walked_ == shape.records) return;

    // The races the walk did not reach, one after another as the file goes: from the
    // race whose fields run past the ends found, or whose finisher count stopped it.
    FieldCursor reader(resultsEnds_);
    RecordReader record(reader);
    int k = walked_ + 1;
    const std::exception_ptr error = failureOf(
        [&] {
            if (restStart == 0) {
                record.start(0);
                record.skip(1);
            } else {
                reader.seek(restStart);
            }
            for (; k <= shape.records; ++k) readRace(results_, w, resultsPlace_, k, record);
        },
        w, resultsPlace_, record, shape.records);
    if (error) failure = {k, error};
}

int WeekLoader::walkRaces(int races, std::size_t& restStart) {
    FieldCursor reader(resultsEnds_);
    const std::size_t kept = reader.keptEnds();
    if (raceStart_.size() < static_cast<std::size_t>(races) + 1) raceStart_.resize(races + 1);
    restStart = 0;
    if (kept == 0) return 0;
    std::size_t start = 1;  // past the leading field
    int k = 0;
    while (k < races && start + kResultsRaceFields <= kept) {
        reader.seek(start + kFinisherCountField - 1);
        Number finishers = 0;
        try {
            finishers = reader.number();
        } catch (const FieldError&) {
            break;
        }
        if (!isFinisherCount(finishers)) break;
        const std::size_t end = start + kResultsRaceFields +
                                kResultsFinisherFields * static_cast<std::size_t>(finishers);
        if (end > kept) break;
        raceStart_[++k] = start;
        start = end;
    }
    restStart = start;
    return k;
}

void WeekLoader::readRaceChunks(Number w, int races, ResultsFailure& failure) {
    FieldCursor reader(resultsEnds_);
    RecordReader record(reader);
    for (;;) {
        const int first = 1 + kRacesPerChunk * nextChunk_.fetch_add(1, std::memory_order_relaxed);
        if (first > walked_) return;
        const int last = std::min(walked_, first + kRacesPerChunk - 1);
        for (int k = first; k <= last; ++k) {
            reader.seek(raceStart_[k]);
            const std::exception_ptr error =
                failureOf([&] { readRace(results_, w, resultsPlace_, k, record); }, w,
                          resultsPlace_, record, races);
            if (error) {
                failure = {k, error};
                return;
            }
        }
    }
}

}  // namespace hoofmark
