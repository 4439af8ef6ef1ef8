// The week loader, loadWeek: the page fetched and saved while the results file is read
// on the side thread, then the page's races read, the results joined to them, and
// the page told to the page source as loaded.
#include "WeekLoader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "OutsideText.h"
#include "WeekFiles.h"

namespace hoofmark {

WeekLoader::WeekLoader(PageSource& pages, std::string server, std::filesystem::path workDir,
                       CaptionSink caption, char decimalPoint)
    : pages_(pages),
      server_(std::move(server)),
      workDir_(std::move(workDir)),
      caption_(std::move(caption)),
      decimalPoint_(decimalPoint) {}

std::string WeekLoader::weekAddress(Number week) const {
    return server_ + kWeekPagePath + numberText(week);
}

void WeekLoader::expectWeeks(const std::vector<Number>& weeks) {
    std::vector<std::string> addresses;
    addresses.reserve(weeks.size());
    for (Number week : weeks) addresses.push_back(weekAddress(week));
    pages_.expect(addresses);
}

std::filesystem::path WeekLoader::resultsPath(Number week) const {
    return workDir_ / (numberText(week) + ".zip");
}

WeekRaces WeekLoader::loadWeek(Number w, const WeekRequest& request) {
    const std::string address = weekAddress(w);
    if (caption_) caption_(numberText(w));
    if (loadFromIndex(w, address, request.g1Only)) {
        unsavedPage_ = address;
        unsavedWeek_ = w;
        return WeekRaces{keptCount_, join(w, request)};
    }
    const bool indexing = pages_.indexesWeeks();
    const WeekShape shape = racesPerWeek(w);
    ResultsFailure sideFailure;
    ResultsFailure ownFailure;
    racesPhase_.set(kRacesReading);
    {
        // The results file is read into the results races on the side thread while
        // the page is fetched and its races kept: the two share no record and no
        // buffer. Leaving the block waits for it, on a failure of the page
        // too, whose error then comes first.
        auto readResultsHere = [&] {
            try {
                readResults(w, shape, sideFailure);
            } catch (...) {
                // Out of memory, say, where no race was being read.
                if (!sideFailure.error) sideFailure = {0, std::current_exception()};
            }
        };
        struct WaitAtEnd {
            SideThread* side;
            ~WaitAtEnd() {
                if (side) side->wait();
            }
        } waitAtEnd{&side_};
        // Nothing grows while both threads write the results races.
        results_.prepare(shape.records);
        if (!side_.start(readResultsHere)) {
            waitAtEnd.side = nullptr;
            readResultsHere();  // no thread to be had: read it here first
        }
        fetchAndSavePage(w, address);
        // The index keeps every graded race, whatever this search keeps.
        readRaceList(w, shape, request.g1Only && !indexing);
        cleanNames();
        if (indexing) {
            indexRaces();
            if (request.g1Only) keepOnlyG1();
        }
        // Then this thread takes its share of the races not read yet: each race
        // goes to one thread and writes only its own record and finishers.
        if (racesPhase_.waitWhile(kRacesReading) == kRacesReady) {
            readRaceChunks(w, shape.records, ownFailure);
        }
    }
    const ResultsFailure& failure =
        ownFailure.error && (!sideFailure.error || ownFailure.race < sideFailure.race)
            ? ownFailure
            : sideFailure;
    if (failure.error) std::rethrow_exception(failure.error);
    if (indexing) indexResults();
    std::vector<JoinedRace> wanted = join(w, request);
    // The page as fetched, up to the end of its last record: the saved page without
    // the line end added to it, and without whatever a server sent after the races
    // (the loader never reads it, so a page source need not keep it).
    const std::string_view saved = page_.view();
    const std::size_t fetched = saved.size() - std::strlen(kPageEnding);
    pages_.loaded(address, saved.substr(0, std::min(pageRead_, fetched)),
                  indexing ? &indexed_ : nullptr);
    return WeekRaces{keptCount_, std::move(wanted)};
}

void WeekLoader::fetchAndSavePage(Number w, const std::string& address) {
    FetchResult fetched = pages_.fetch(address);
    if (!fetched.ok()) {
        throw LoadError(LoadFailure::PageNotFetched, w, "the week page " + shownAddress(address),
                        "", fetched.error);
    }

    const std::filesystem::path scratch = scratchPath();
    const std::string place = "the scratch file " + scratch.string();
    if (std::string cause = writeWholeFile(scratch, fetched.body, kPageEnding); !cause.empty()) {
        throw LoadError(LoadFailure::ScratchFile, w, place, "", cause);
    }
    // For the week index: the file system dated the scratch file before now, by
    // its own clock (a network folder's runs apart from this machine's, and a file
    // system may date in whole seconds), so whatever it dates later it dates no
    // earlier than now and this difference, the least it can be.
    folderClockAhead_.reset();
    if (pages_.indexesWeeks()) {
        const std::int64_t writtenBy = nanosecondsNow();
        int error = 0;
        const PlatformFile written = PlatformFile::openForReading(scratch, error, false);
        PlatformFile::Status status;
        if (written.isOpen() && written.status(status) == 0) {
            folderClockAhead_ = status.stamp.modified - writtenBy;
        }
    }
    unsavedPage_.clear();
    // The page as saved, its line end added, is read from what was written rather
    // than from the file, which another Hoofmark in the same folder may be writing.
    page_.assign(fetched.body, kPageEnding);
}

}  // namespace hoofmark
