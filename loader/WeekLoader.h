// The week loader, loadWeek: fetches a week's page, keeps and numbers its graded races,
// reads the week's results file, joins results to races and collects the matches
// of a track or horse search.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FieldCursor.h"
#include "JoinedRace.h"
#include "LoadError.h"
#include "Numbers.h"
#include "PageSource.h"
#include "SideThread.h"
#include "WeekFiles.h"
#include "WeekRecords.h"

namespace hoofmark {

inline constexpr const char* kWeekPagePath = "/hr/runtime/week.asp?week=";
inline constexpr const char* kScratchFileName = "weekpage.txt";
// What the scratch file adds after the page.
inline constexpr const char* kPageEnding = "\r\n";
inline constexpr int kPageRecordFields = 12;
inline constexpr int kResultsRaceFields = 13;
inline constexpr int kResultsFinisherFields = 14;

// Race names longer than this lose the hyperlink markup around them.
inline constexpr std::size_t kLongRaceName = 40;

// Cuts the text between the first ">" and the "</a>" after it out of a long race
// name, leaving the working positions where the clean-up found them.
void cleanRaceName(std::string& name, std::int16_t& namestart, std::int16_t& nameend);

// The most matches a search collects: a search that finds more lists these and
// stops with a message.
inline constexpr int kMaxMatches = 10000;

// What a search asks of each week: the graded races it keeps, and which of its
// joined races it wants back.
struct WeekRequest final {
    bool g1Only = false;
    enum class Collect {
        JoinedRaces,  // every joined race: the week search's rows
        Horse,        // the races `horse` was first, second or third in
        Track,        // the races whose race ID has the track part `trackPart`
        RaceName,     // the races named exactly `raceName`
    } collect = Collect::JoinedRaces;
    std::string horse;
    Number trackPart = 0;
    std::string raceName;
};

// What loadWeek gives back of a week.
struct WeekRaces final {
    int keptRaces = 0;              // the graded races kept of its page
    std::vector<JoinedRace> races;  // those joined with their results that the request wants
};

// Adds `found`, the matches of a week, to those of the weeks before it; past
// kMaxMatches, throws LimitError saying what was searched (`searched`: "horse",
// "track", "race name") and the week, with the first kMaxMatches kept.
void addMatches(std::vector<JoinedRace>& matches, std::vector<JoinedRace>&& found, Number week,
                const char* searched);

class WeekLoader final {
  public:
    using CaptionSink = std::function<void(const std::string&)>;

    // server: base address of the game's web server; workDir: where the scratch
    // file is written and the results files are read (empty for the current
    // directory); decimalPoint: the separator of distances and purses as text.
    WeekLoader(PageSource& pages, std::string server, std::filesystem::path workDir,
               CaptionSink caption, char decimalPoint = '.');

    // Loads `week`: its graded races as the request keeps them, joined with its
    // results, and those the request wants. Throws LoadError naming the week, the
    // address or file, the place in it and the cause; the loader stays usable for
    // the next week.
    WeekRaces loadWeek(Number week, const WeekRequest& request);

    // The graded races kept of the week loaded last, in page order, and its
    // results races: what the join worked on.
    std::span<const KeptRace> keptRaces() const {
        return {kept_.data(), static_cast<std::size_t>(keptCount_)};
    }
    const WeekResults& results() const { return results_; }

    // After a search's last week: when that week came from the page source's week
    // index, which leaves the scratch file as an earlier week left it, writes its page
    // there, as loading it from its files would have. Throws LoadError.
    void savePageOfIndexedWeek();

    // The weeks that loadWeek will load next, in order, the next one first: their pages
    // may be fetched ahead. An empty list gives up the pages fetched ahead.
    void expectWeeks(const std::vector<Number>& weeks);

    std::string weekAddress(Number week) const;
    std::filesystem::path scratchPath() const { return workDir_ / kScratchFileName; }
    std::filesystem::path resultsPath(Number week) const;

  private:
    void fetchAndSavePage(Number w, const std::string& address);
    void readRaceList(Number w, const WeekShape& shape, bool g1Only);
    void cleanNames();
    // Serves week w from the page source's week index, when it holds the week for
    // its results file as it stands: the kept races and results races as the
    // files would give them. False to read the files.
    bool loadFromIndex(Number w, const std::string& address, bool g1Only);
    // What the index keeps of a week read from its files: its graded races, taken
    // before the G1-only search keeps fewer, and the results races among them.
    void indexRaces();
    void keepOnlyG1();
    void indexResults();
    // A thread's failure while reading the results file and the race it came in (0
    // for the file as a whole); a thread stops at its first. Of the two threads'
    // failures, the one in the earlier race is the week's.
    struct ResultsFailure {
        int race = 0;
        std::exception_ptr error;
    };
    // Reads the week's results file into the results tables (resultrid, finishers
    // and the finisher tables), and nothing else: loadWeek runs it on the side thread,
    // beside the page, and its own thread helps with the races once it is free.
    void readResults(Number w, const WeekShape& shape, ResultsFailure& failure);
    // Finds where each race begins from the field ends alone, as far as every
    // field of a race has its end found and its finisher count is whole from 0 to
    // 20: those races can be read in any order, by either thread. Returns how many;
    // restStart is the field after the last of them (0: not even the leading one).
    int walkRaces(int races, std::size_t& restStart);
    // Reads the walked races a few at a time until none is left to take.
    void readRaceChunks(Number w, int races, ResultsFailure& failure);
    // Joins the results races to the kept races in page order; gives back the
    // joined races the request wants.
    std::vector<JoinedRace> join(Number w, const WeekRequest& request) const;

    PageSource& pages_;
    std::string server_;
    std::filesystem::path workDir_;
    CaptionSink caption_;
    char decimalPoint_;
    // The week's kept races (the first keptCount_; the rest keep their storage for
    // the weeks after) and its results races.
    std::vector<KeptRace> kept_;
    int keptCount_ = 0;
    WeekResults results_;
    // Working positions of the race-name clean-up.
    std::int16_t nameStart_ = 0, nameEnd_ = 0;
    // Whole-file buffers, kept from week to week so that a week allocates nothing
    // once the first has been loaded.
    FileBuffer page_;
    FileBuffer resultsFile_;
    // Bytes of the saved page up to the end of its last race record.
    std::size_t pageRead_ = 0;
    // Where the fields of the page and of the results file end.
    FieldEnds pageEnds_;
    FieldEnds resultsEnds_;
    // The walked races of the results file: where each begins, how many there are,
    // and the next few to take, shared by the two threads once the phase says so.
    enum RacesPhase : int { kRacesReading, kRacesReady, kRacesEnded };
    std::string resultsPlace_;
    std::vector<std::size_t> raceStart_;
    int walked_ = 0;
    std::atomic<int> nextChunk_{0};
    SharedState racesPhase_{kRacesReading};
    // What the week index keeps of the week, made or read by the loader; the
    // address and week of a week it served whose page the scratch file lacks.
    IndexedWeek indexed_;
    std::int64_t resultsOpenedAt_ = 0;  // by this machine's clock
    // How far the clock of the results folder's file system, which dates the
    // results files, is ahead of this machine's at the least (behind: below 0), as
    // the date it gave the scratch file this week shows; none when unknown.
    std::optional<std::int64_t> folderClockAhead_;
    std::string unsavedPage_;
    Number unsavedWeek_ = 0;
    // Reads the results file beside the page; last, so that it stops first.
    SideThread side_;
};

}  // namespace hoofmark
