// The week index under the five searches: weeks of the stand-in game's data and a
// few made to show the join's rules, searched from their files and then from the
// index, byte for byte; results files that change, entries that are damaged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "GameData.h"
#include "GridText.h"
#include "MemoryScreen.h"
#include "Numbers.h"
#include "PageCache.h"
#include "SearchContext.h"
#include "WeekFixtures.h"
#include "WeekIndex.h"

namespace hoofmark {
namespace {

using namespace std::chrono_literals;
using testing::GradedRace;
using testing::PageRecord;
using testing::podium;
using testing::TempDir;

constexpr const char* kServer = "http://game.test";

// The weeks searched: game weeks around week 1000, and after them three made ones.
constexpr int kFirstWeek = 951;
constexpr int kLastGameWeek = 1217;
constexpr int kHoldWeek = 1224;        // a G2 race left out of the results holds the join
constexpr int kUnfinishedWeek = 1231;  // a G1 race without finishers
constexpr int kLastWeek = 1238;        // a week whose results name a race twice

PageRecord graded(const std::string& grade, const std::string& name) {
    PageRecord record;
    record.grade = grade;
    record.name = name;
    return record;
}

struct Output {
    SearchEnd end;
    std::string rows;  // the grid as the command line prints it
    std::string scratch;
    bool operator==(const Output&) const = default;
};

class WeekIndexTest : public ::testing::Test {
  protected:
    WeekIndexTest() {
        const gameserver::GameData data;
        for (int week = kFirstWeek; week <= kLastGameWeek; week += 7) {
            pages.pages[address(week)] = FetchResult{data.weekPage(week), ""};
            results.write(std::to_string(week) + ".zip", data.results(week));
        }
        for (const gameserver::GradedRace& race : data.gradedRaces(1000)) {
            if (horse.empty()) horse = race.win;
        }
        raceName = data.gradedRaces(993).front().name;
        serve(kHoldWeek, {{2, graded("G2", "Held Stakes"), podium("A", "B", "C"), false},
                          {5, graded("G1", "After The Hold"), podium(horse, "D", "E")}});
        serve(kUnfinishedWeek, {{1, graded("G1", raceName), {}},
                                {3, graded("G3", "Small Stakes"), podium("F", horse, "G")}});
        testing::WeekFiles twice = testing::makeWeek(
            kLastWeek, {{1, graded("G1", "Twice Stakes"), podium("H", "I", "J")}});
        // The results name race 1 again after an ungraded race: the second is
        // passed over by the join, the ungraded one by the index too.
        twice.results = testing::makeResultsFile(
            racesPerWeek(kLastWeek).records,
            {{testing::resultsRaceId(kLastWeek, 1), podium("H", "I", "J")},
             {testing::resultsRaceId(kLastWeek, 2), podium("N", "O", "P")},
             {testing::resultsRaceId(kLastWeek, 1), podium("K", "L", "M")}});
        pages.pages[address(kLastWeek)] = FetchResult{twice.page, ""};
        results.write(std::to_string(kLastWeek) + ".zip", twice.results);
    }

    static std::string address(int week) {
        return std::string(kServer) + kWeekPagePath + std::to_string(week);
    }
    void serve(int week, const std::vector<GradedRace>& races) {
        const testing::WeekFiles files = testing::makeWeek(week, races);
        pages.pages[address(week)] = FetchResult{files.page, ""};
        results.write(std::to_string(week) + ".zip", files.results);
    }
    static int weeks() { return (kLastWeek - kFirstWeek) / 7 + 1; }

    // Runs the search over every week with the cache on or off, as a new run of
    // the program would.
    Output search(const SearchEntry& entry, const std::string& term, bool cached,
                  bool fetchAgain = false, char decimalPoint = '.') {
        CachedPages source(pages, cached ? std::optional(cache.path()) : std::nullopt);
        source.setFetchAgain(fetchAgain);
        source.setSettleTime(0);
        SearchContext context(source, kServer, results.path(), decimalPoint);
        testing::MemoryScreen screen;
        screen.box1 = std::to_string(kFirstWeek);
        screen.box2 = std::to_string(kLastWeek);
        screen.box3 = term;
        const SearchEnd end = context.run(entry, screen, NumberFormat{});
        std::ostringstream rows;
        writeGridText(screen.store, GridTextFormat::Csv, rows);
        fromIndex = source.sources().fromIndex;
        return Output{end, rows.str(), results.read(kScratchFileName)};
    }
    Output weekSearch(bool cached) { return search(kSearchCatalog[0], "", cached); }

    TempDir results;
    TempDir cache;
    testing::MemoryPages pages;
    std::string horse, raceName;
    int fromIndex = 0;
};

TEST_F(WeekIndexTest, EverySearchListsFromTheIndexWhatItListsFromTheFiles) {
    for (const SearchEntry& entry : kSearchCatalog) {
        const std::string term = entry.kind == SearchKind::Track      ? "3"
                                 : entry.kind == SearchKind::Horse    ? horse
                                 : entry.kind == SearchKind::RaceName ? raceName
                                                                      : "";
        SCOPED_TRACE(entry.verb);
        const Output files = search(entry, term, false);
        EXPECT_EQ(files.end, SearchEnd::Done);
        EXPECT_GT(std::count(files.rows.begin(), files.rows.end(), '\n'), 1);
        // The first search with the cache reads the files and indexes every week;
        // the next ones read no file.
        const Output indexing = search(entry, term, true);
        EXPECT_EQ(indexing, files);
        const Output indexed = search(entry, term, true);
        EXPECT_EQ(indexed, files);
        EXPECT_EQ(fromIndex, weeks());
    }
    // Weeks indexed where the decimal point is a point list with a comma where
    // it is a comma.
    const Output comma = search(kSearchCatalog[0], "", false, false, ',');
    EXPECT_NE(comma.rows.find("8,5"), std::string::npos);
    EXPECT_EQ(search(kSearchCatalog[0], "", true, false, ','), comma);
    EXPECT_EQ(fromIndex, weeks());
    // Fetching the pages again reads every week from its files too.
    EXPECT_EQ(search(kSearchCatalog[0], "", true, true), weekSearch(false));
    EXPECT_EQ(fromIndex, 0);
}

// Moves a file's modification time by `by`.
void touch(const std::filesystem::path& path, std::chrono::seconds by) {
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + by);
}

TEST_F(WeekIndexTest, AResultsFileThatChangedIsReadAgain) {
    const std::filesystem::path file = results.path() / "1000.zip";
    const std::string before = TempDir::readFile(file);
    // The winner's name of week 1000's first graded race, written in capitals.
    std::string capitals = horse;
    for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(capitals, horse);
    std::string changed = before;
    const std::size_t at = changed.find(horse);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, horse.size(), capitals);
    struct Case {
        const char* name;
        std::function<void()> change;
        const std::string* content;  // what the file holds after the change
    };
    const Case cases[] = {
        {"written over in place", [&] { TempDir::writeFile(file, changed); }, &changed},
        {"touched", [&] { touch(file, -5s); }, &before},
        {"replaced by another file of the same size",
         [&] {
             TempDir::writeFile(results.path() / "other", changed);
             std::filesystem::rename(results.path() / "other", file);
         },
         &changed},
    };
    // A file system dates a change to its own time step, and the index takes a
    // file once its folder's clock has passed that step.
    const auto passStep = [] { std::this_thread::sleep_for(20ms); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::writeFile(file, before);
        passStep();
        weekSearch(true);
        ASSERT_EQ(weekSearch(true), weekSearch(false));
        ASSERT_EQ(fromIndex, weeks());
        passStep();
        c.change();
        ASSERT_EQ(TempDir::readFile(file), *c.content);
        passStep();
        const Output after = weekSearch(true);
        EXPECT_EQ(fromIndex, weeks() - 1);
        EXPECT_EQ(after, weekSearch(false));
        EXPECT_EQ(after.rows.find(capitals) != std::string::npos, c.content == &changed);
        weekSearch(true);
        EXPECT_EQ(fromIndex, weeks());
    }
}

TEST_F(WeekIndexTest, AFileChangedJustBeforeItWasReadIsNotIndexed) {
    // A results file changed within the file system's time step of being read may
    // change again without its stamp changing: it waits for a later search.
    CachedPages source(pages, cache.path());
    SearchContext context(source, kServer, results.path(), '.');
    results.write("1000.zip", TempDir::readFile(results.path() / "1000.zip"));
    for (int run = 0; run < 2; ++run) {
        testing::MemoryScreen screen;
        screen.box1 = screen.box2 = "1000";
        source.resetSources();
        EXPECT_EQ(context.run(kSearchCatalog[0], screen, NumberFormat{}), SearchEnd::Done);
        EXPECT_EQ(source.sources().fromIndex, 0);
    }
}

TEST_F(WeekIndexTest, ADamagedStaleOrForeignEntryIsReadFromTheFilesAndIndexedAgain) {
    const Output files = weekSearch(false);
    weekSearch(true);
    PageCache pagesKept(cache.path());
    const std::filesystem::path entry = pagesKept.weekPathOf(address(1000));
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"a byte changed", [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x20; }},
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() - 9); }},
        {"empty", [](std::string& bytes) { bytes.clear(); }},
        {"another week's",
         [&](std::string& bytes) {
             bytes = TempDir::readFile(pagesKept.weekPathOf(address(993)));
         }},
        {"a count past its end",
         [](std::string& bytes) {
             // The race count, after the head line and the stamps, set high and the
             // checksum made to match.
             const std::size_t count = bytes.find('\n', 16) + 1 + 7 * 8 + 1;
             bytes[count + 3] = 0x7f;
             bytes.resize(bytes.size() - 8);
             std::uint64_t sum = cacheChecksum(bytes);
             for (int i = 0; i < 8; ++i, sum >>= 8) bytes.push_back(static_cast<char>(sum & 0xff));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = TempDir::readFile(entry);
        c.damage(bytes);
        TempDir::writeFile(entry, bytes);
        EXPECT_EQ(weekSearch(true), files);
        EXPECT_EQ(fromIndex, weeks() - 1);
        EXPECT_EQ(weekSearch(true), files);
        EXPECT_EQ(fromIndex, weeks());
    }
    // A page kept anew (by a run stopped between keeping the page and the entry,
    // say) leaves the entry stale.
    const std::optional<std::string> page = pagesKept.read(address(1000));
    ASSERT_TRUE(page);
    pagesKept.write(address(1000), *page + "\r\n");
    EXPECT_EQ(weekSearch(true), files);
    EXPECT_EQ(fromIndex, weeks() - 1);
}

TEST_F(WeekIndexTest, TheIndexNamesTheHorsesAndRacesOfItsWeeks) {
    weekSearch(true);
    const IndexedNames names = indexedNames(cache.path());
    for (const char* race : {"Held Stakes", "After The Hold", "Twice Stakes"}) {
        EXPECT_TRUE(std::binary_search(names.races.begin(), names.races.end(), race)) << race;
    }
    EXPECT_TRUE(std::binary_search(names.races.begin(), names.races.end(), raceName));
    EXPECT_TRUE(std::binary_search(names.horses.begin(), names.horses.end(), horse));
    // Races the join never reached are indexed all the same; a horse of a results
    // race that no graded race has is not.
    EXPECT_TRUE(std::binary_search(names.horses.begin(), names.horses.end(), "D"));
    EXPECT_TRUE(std::binary_search(names.horses.begin(), names.horses.end(), "K"));
    EXPECT_FALSE(std::binary_search(names.horses.begin(), names.horses.end(), "N"));
    EXPECT_TRUE(std::is_sorted(names.horses.begin(), names.horses.end()));
    EXPECT_EQ(std::adjacent_find(names.horses.begin(), names.horses.end()), names.horses.end());
}

}  // namespace
}  // namespace hoofmark
