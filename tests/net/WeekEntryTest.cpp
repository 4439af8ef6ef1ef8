// The week index's entries one by one: weeks of every shape kept and found again,
// and the names gathered from them within a budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PageCache.h"
#include "WeekFixtures.h"
#include "WeekIndex.h"

namespace hoofmark {
namespace {

using testing::TempDir;

// Cache key of the week page: each case keeps its page and week entry under it and finds the entry
// again by it and the week's stamp.
constexpr const char* kAddress = "http://game.test/hr/runtime/week.asp?week=601";

// Builds a result of raceId whose finisher count is the number of horses given, copied in order;
// winner, owner and speed are set only when there is at least one finisher, so an empty list
// leaves them at their defaults.
IndexedResult finished(Number raceId, std::vector<std::string> horses) {
    IndexedResult result;
    result.raceId = raceId;
    result.finisherCount = static_cast<int>(horses.size());
    for (std::size_t j = 0; j < horses.size(); ++j) result.horses[j] = horses[j];
    if (!horses.empty()) {
        result.winnerId = 5127;
        result.owner = "Owner";
        result.speed = 97.5f;
    }
    return result;
}

// A week of `races` graded races, whose results races have the finishers given.
IndexedWeek weekOf(int races, const std::vector<std::vector<std::string>>& results) {
    IndexedWeek week;
    // sameWeek and find both compare this stamp, whose last two fields lie above the 32-bit signed
    // range.
    week.resultsFile = FileStamp{1, 2, 3, 4'000'000'000, 4'000'000'000};
    week.readAt = 100'000'000'000;
    for (int i = 0; i < races; ++i) {
        KeptRace& race = week.races.emplace_back();
        race.name = "R" + std::to_string(i);
        // Ids step by a hundredth from 601.01, so race 2 gets 601.03, and result k is given the
        // same formula, so it carries the id of the race at its position.
        race.raceId = 601.01f + static_cast<float>(i) / 100;
        race.grade = "G1";
    }
    for (std::size_t k = 0; k < results.size(); ++k) {
        week.results.push_back(finished(601.01f + static_cast<float>(k) / 100, results[k]));
    }
    return week;
}

// Equal when the stamps, the race and result counts, and each result's id, finisher count, horses
// and owner match; race names, grades, readAt, winner and speed are not compared.
bool sameWeek(const IndexedWeek& a, const IndexedWeek& b) {
    if (a.resultsFile != b.resultsFile || a.races.size() != b.races.size() ||
        a.results.size() != b.results.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.results.size(); ++k) {
        const IndexedResult& x = a.results[k];
        const IndexedResult& y = b.results[k];
        if (x.raceId != y.raceId || x.finisherCount != y.finisherCount || x.horses != y.horses ||
            x.owner != y.owner) {
            return false;
        }
    }
    return true;
}

TEST(WeekEntryTest, AWeekIsFoundAgainWhateverItsRacesFinishers) {
    const struct {
        const char* name;
        IndexedWeek week;
    } cases[] = {
        {"no results race", weekOf(3, {})},
        {"a graded race without finishers", weekOf(1, {{}})},
        {"every graded race without finishers",
         weekOf(12, std::vector<std::vector<std::string>>(12, std::vector<std::string>{}))},
        {"races of one, two and three finishers", weekOf(3, {{"A"}, {"B", "C"}, {"D", "E", "F"}})},
        {"most without finishers", weekOf(8, {{}, {}, {}, {}, {}, {}, {"A", "B", "C"}, {}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so no entry of an earlier case can be found.
        TempDir folder;
        PageCache cache(folder.path());
        const std::string page = "the page of week 601\r\n";
        // The page is in the cache before the week is kept under the same address with the same
        // bytes.
        ASSERT_TRUE(cache.write(kAddress, page));
        WeekIndex index(cache);
        ASSERT_TRUE(index.keep(kAddress, page, c.week));
        IndexedWeek found;
        EXPECT_TRUE(index.find(kAddress, c.week.resultsFile, found));
        EXPECT_TRUE(sameWeek(found, c.week));
        // Found again, and again: the entry stays.
        EXPECT_TRUE(index.find(kAddress, c.week.resultsFile, found));
    }
}

TEST(WeekEntryTest, TheNamesGatheredKeepToTheirBudget) {
    TempDir folder;
    // Two weeks that share names; a race name of 10,000 characters in each.
    const std::string longName(10'000, 'L');
    IndexedWeek first = weekOf(0, {{"Rachel", "Blame", "Zenyatta"}, {"Goldikova"}});
    for (const std::string& name : {std::string("Derby"), longName}) {
        first.races.emplace_back().name = name;
    }
    IndexedWeek second = weekOf(0, {{"Rachel", "Seabiscuit"}});
    for (const std::string& name : {std::string("Oaks"), std::string("Derby"), longName}) {
        second.races.emplace_back().name = name;
    }
    // Both entries are encoded and written straight into the folder that indexedNames scans; no
    // page is kept for them.
    TempDir::writeFile(folder.path() / "hoofmark-0000000000000001.week",
                       encodeWeekEntry("a", {}, first));
    TempDir::writeFile(folder.path() / "hoofmark-0000000000000002.week",
                       encodeWeekEntry("b", {}, second));
    // Sorted, as the binary_search below needs; with the long name these make the eight distinct
    // names, races Derby, Oaks and the long one, horses Blame, Goldikova, Rachel, Seabiscuit and
    // Zenyatta.
    const std::vector<std::string> all{"Blame",  "Derby",      "Goldikova", "Oaks",
                                       "Rachel", "Seabiscuit", "Zenyatta"};
    // The default budget's name count, which the no-budget case shows admits all eight names,
    // fills each field a case does not limit.
    constexpr std::size_t kAny = NameBudget{}.mostNames;
    // Capping names at 160 bytes drops the 10,000-byte one, leaving 7; a 10-byte total admits only
    // two, since the three shortest, Oaks, Blame and Derby, already make 14 bytes.
    const struct {
        const char* name;
        NameBudget budget;
        std::size_t names;  // how many are taken
        bool longTaken;
    } cases[] = {
        {"no budget", {}, 8, true},
        {"names of at most 160 bytes", {160, kAny, kAny}, 7, false},
        {"at most 3 names", {160, 3, kAny}, 3, false},
        {"at most 10 bytes", {160, kAny, 10}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexedNames names = indexedNames(folder.path(), c.budget);
        // The count and byte checks run over races and horses together.
        std::vector<std::string> taken = names.races;
        taken.insert(taken.end(), names.horses.begin(), names.horses.end());
        EXPECT_EQ(taken.size(), c.names);
        // The long name appears in both weeks yet is taken at most once.
        EXPECT_EQ(std::count(taken.begin(), taken.end(), longName), c.longTaken ? 1 : 0);
        std::size_t bytes = 0;
        for (const std::string& name : taken) {
            bytes += name.size();
            EXPECT_TRUE(name == longName || std::binary_search(all.begin(), all.end(), name))
                << name;
        }
        EXPECT_LE(bytes, c.budget.mostBytes);
        // Each list is sorted and free of repeats, so Rachel and Derby, found in both weeks, show
        // up once.
        for (const std::vector<std::string>* list : {&names.races, &names.horses}) {
            EXPECT_TRUE(std::is_sorted(list->begin(), list->end()));
            EXPECT_EQ(std::adjacent_find(list->begin(), list->end()), list->end());
        }
    }
}

}  // namespace
}  // namespace hoofmark
