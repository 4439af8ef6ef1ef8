// The week loader, loadWeek when a page, a results file or the folder is at fault, with
// and without its side thread, and at the bounds of its tables.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "TestFiles.h"
#include "WeekFiles.h"
#include "WeekLoaderFixture.h"

namespace hoofmark {
namespace {

TEST_F(WeekLoaderTest, FailuresNameWeekPlaceAndCauseAndLeaveTablesUsable) {
    struct Case {
        const char* name;
        std::string page;                    // empty: the page is not served
        std::optional<std::string> results;  // none: no results file
        std::string place;
        std::string location;
        std::string cause;
        LoadFailure kind = LoadFailure::ResultsDamaged;
    };
    const std::map<int, PageRecord> one{{1, {}}};
    PageRecord badDistance;
    badDistance.distance = "eight";
    std::vector<Finisher> badId = podium("A", "B", "C");
    badId[1].id = "81x2";
    std::vector<Finisher> negativeId = podium("A", "B", "C");
    negativeId[2].id = "-7";
    const std::vector<Finisher> twentyOne(21, Finisher{"H"});
    // Bytes of every value, NUL and 0xFF among them, the same every run.
    std::string binary(64 * 1024, '\0');
    std::mt19937 random(601);
    for (char& byte : binary) byte = static_cast<char>(random() & 0xFF);
    // A corrupted file: 30 MB without a comma where the first race's ID belongs.
    std::string hugeField = makeResultsFile(840, {});
    hugeField.insert(hugeField.find("R,") + 2, std::string(30 * 1024 * 1024, '9'));
    const Case cases[] = {
        {"fetch_failed", "", makeResultsFile(840, {}),
         "the week page http://game.test/hr/runtime/week.asp?week=601", "", "no such page",
         LoadFailure::PageNotFetched},
        {"short_page", makeWeekPage(839, one), makeResultsFile(840, {}), "the week page",
         "race record 840, field 1", "the file ends here", LoadFailure::PageDamaged},
        {"page_number_with_letters", makeWeekPage(840, {{5, badDistance}}),
         makeResultsFile(840, {}), "the week page", "race record 5, field 6",
         "\"eight\" is not a number", LoadFailure::PageDamaged},
        {"missing_results", makeWeekPage(840, one), std::nullopt, "the results file", "",
         "could not be opened", LoadFailure::ResultsNotOpened},
        {"empty_results", makeWeekPage(840, one), "", "601.zip", "the leading field",
         "the file ends here"},
        {"binary_results", makeWeekPage(840, one), binary, "601.zip", "race record 1, field 2",
         "is not a number"},
        {"huge_number_field", makeWeekPage(840, one), hugeField, "601.zip",
         "race record 1, field 2", "too large"},
        {"short_results", makeWeekPage(840, one), makeResultsFile(839, {}), "601.zip",
         "race record 840, field 1", "the file ends here"},
        {"twenty_one_finishers", makeWeekPage(840, one),
         makeResultsFile(840, {{"601.0101", twentyOne}}), "601.zip", "race record 1, field 7",
         "21, is not a whole number from 0 to 20"},
        {"results_number_with_letters", makeWeekPage(840, one),
         makeResultsFile(840, {{"601.0101", badId}}), "601.zip",
         "finisher 2 of race record 1, field 2", "\"81x2\" is not a number"},
        {"negative_horse_id", makeWeekPage(840, one),
         makeResultsFile(840, {{"601.0101", negativeId}}), "601.zip",
         "finisher 3 of race record 1, field 2", "does not begin and end with a digit"},
    };
    for (const Case& c : cases) {
        pages.pages.clear();
        std::filesystem::remove(dir.path() / "601.zip");
        if (!c.page.empty()) pages.pages[loader.weekAddress(601)] = FetchResult{c.page, ""};
        if (c.results) dir.write("601.zip", *c.results);
        try {
            load(601);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LoadError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(error.week(), 601) << c.name;
            EXPECT_NE(error.place().find(c.place), std::string::npos)
                << c.name << ": " << error.place();
            EXPECT_EQ(error.location(), c.location) << c.name;
            EXPECT_NE(error.cause().find(c.cause), std::string::npos)
                << c.name << ": " << error.cause();
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("Week 601 could not be loaded from ", 0), 0u)
                << message.substr(0, 300);
            // Short enough to read in a message box, whatever the file held.
            EXPECT_LT(error.cause().size(), 300u) << c.name << ": " << error.cause().substr(0, 300);
        }
        // The same tables load the next week.
        serve(608, makeWeekPage(840, {{2, {}}}),
              makeResultsFile(840, {{"608.0102", podium("Next", "B", "C")}}));
        load(608);
        EXPECT_EQ(winners(), std::vector<std::string>{"Next"}) << c.name;
    }
}

// The races of a results file are read by two threads, a few at a time, once
// the side thread has found where each begins; a finisher count that is not whole
// from 0 to 20 ends that walk, and the rest is read in file order. Whichever
// thread meets which fault, the week's failure is the first in the file. Each case
// is loaded again and again, so that the threads divide the races differently.
TEST_F(WeekLoaderTest, TheFirstFaultInTheResultsFileIsTheWeeksWhicheverThreadReadsIt) {
    auto fileWith = [](std::map<int, std::vector<Finisher>> faulty) {
        std::vector<testing::ResultsRace> races;
        for (int k = 1; k <= 840; ++k) {
            const auto found = faulty.find(k);
            races.push_back({resultsRaceId(601, k),
                             found != faulty.end() ? found->second : podium("A", "B", "C")});
        }
        return makeResultsFile(840, races);
    };
    std::vector<Finisher> letters = podium("A", "B", "C");
    letters[1].figure = "9x7";
    const std::vector<Finisher> twentyOne(21, Finisher{"H"});
    const char* notANumber = "\"9x7\" is not a number";
    const char* notACount = "21, is not a whole number from 0 to 20";
    struct Case {
        const char* name;
        std::map<int, std::vector<Finisher>> faulty;
        std::string location;
        const char* cause;
    } cases[] = {
        {"letters_then_a_bad_count",
         {{40, letters}, {700, twentyOne}},
         "finisher 2 of race record 40, field 3",
         notANumber},
        {"letters_before_a_bad_count",
         {{90, letters}, {100, twentyOne}},
         "finisher 2 of race record 90, field 3",
         notANumber},
        {"a_bad_count_then_letters",
         {{100, twentyOne}, {101, letters}},
         "race record 100, field 7",
         notACount},
        {"letters_far_apart",
         {{33, letters}, {800, letters}},
         "finisher 2 of race record 33, field 3",
         notANumber},
        {"letters_in_the_last_race",
         {{840, letters}},
         "finisher 2 of race record 840, field 3",
         notANumber},
    };
    for (const Case& c : cases) {
        serve(601, makeWeekPage(840, {{1, {}}}), fileWith(c.faulty));
        for (int round = 0; round < 20; ++round) {
            try {
                load(601);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const LoadError& error) {
                EXPECT_EQ(error.location(), c.location) << c.name << ", round " << round;
                EXPECT_NE(error.cause().find(c.cause), std::string::npos)
                    << c.name << ": " << error.cause();
            }
        }
    }
    // The same races without faults load and join.
    serve(601, makeWeekPage(840, {{1, {}}}), fileWith({}));
    load(601);
    EXPECT_EQ(winners(), std::vector<std::string>{"A"});
    EXPECT_EQ(loader.results().race(840).finisherCount, 3);
    EXPECT_EQ(loader.results().finisher(840, 3).horse, "C");
}

TEST_F(WeekLoaderTest, ResultsFileWithTensOfMegabytesAfterItsRacesLoads) {
    // The week's races whole, then about 30 MB of finisher records that belong to
    // no race: they are never read as races.
    std::string results = makeResultsFile(
        840, {{"601.0101", podium("A", "B", "C")}, {"601.0102", podium("Big", "E", "F")}});
    const std::string extra = "\"Extra\",5127,97,a,b,c,d,e,f,g,h,i,j,\"Owner\"\r\n";
    const std::size_t extraRecords = 30 * 1024 * 1024 / extra.size() + 1;
    results.reserve(results.size() + extraRecords * extra.size());
    for (std::size_t i = 0; i < extraRecords; ++i) results += extra;
    ASSERT_GT(results.size(), 30u * 1024 * 1024);
    serve(601, makeWeekPage(840, {{2, {}}}), results);
    load(601);
    EXPECT_EQ(winners(), std::vector<std::string>{"Big"});
    // No horse of the extra records is taken for a finisher.
    request.collect = WeekRequest::Collect::Horse;
    request.horse = "Extra";
    load(601);
    EXPECT_TRUE(loaded.races.empty());
    request = WeekRequest{};

    // The next week, of the usual size, loads into the same tables.
    std::filesystem::remove(dir.path() / "601.zip");
    serve(608, makeWeekPage(840, {{2, {}}}),
          makeResultsFile(
              840, {{"608.0101", podium("x", "x", "x")}, {"608.0102", podium("Next", "B", "C")}}));
    load(608);
    EXPECT_EQ(winners(), std::vector<std::string>{"Next"});
}

TEST_F(WeekLoaderTest, TwoLoadersInOneFolderBothWriteTheScratchFile) {
    // Two Hoofmarks in one folder make a file that is not there yet at the same
    // moment, again and again: neither fails because the other made it first.
    std::atomic<int> failures{0};
    auto write = [&](char fill) {
        for (int round = 0; round < 2000; ++round) {
            const std::filesystem::path scratch =
                dir.path() / ("weekpage-" + std::to_string(round) + ".txt");
            if (!writeWholeFile(scratch, std::string(100, fill), "\r\n").empty()) ++failures;
        }
    };
    std::thread other(write, 'b');
    write('a');
    other.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(WeekLoaderTest, UnwritableScratchFileIsAnError) {
    std::filesystem::create_directory(dir.path() / kScratchFileName);  // a folder in its way
    serve(601, makeWeekPage(840, {}), makeResultsFile(840, {}));
    try {
        load(601);
        FAIL() << "no error";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.kind(), LoadFailure::ScratchFile);
        EXPECT_NE(error.place().find("the scratch file"), std::string::npos);
        EXPECT_NE(error.cause().find("could not be written"), std::string::npos);
    }
}

TEST_F(WeekLoaderTest, OnlyARegularResultsFileOfAtMost64MegabytesIsRead) {
    serve(601, makeWeekPage(840, {}), makeResultsFile(840, {}));
    const std::filesystem::path results = dir.path() / "601.zip";
    const char* notRegular = "it is not a regular file";
    const std::optional<std::filesystem::path> endless = testing::endlessDevice();
    const bool fifos = testing::fileSystemHasFifos();
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* cause;
        bool possible = true;  // FIFOs and devices are not in every file system
    } cases[] = {
        // A FIFO nobody writes to would block a plain open for ever.
        {"fifo", [&] { ASSERT_TRUE(testing::makeFifo(results)); }, notRegular, fifos},
        {"folder", [&] { std::filesystem::create_directory(results); }, notRegular},
        // A link to an endless device is followed, and found not to be a file.
        {"link_to_endless_device",
         [&] { ASSERT_TRUE(testing::makeSymlink(endless.value_or(""), results)); }, notRegular,
         endless.has_value() && testing::canMakeSymlinks()},
        // 3 GB that take no room on the disk.
        {"sparse_3_gb",
         [&] {
             dir.write("601.zip", "");
             std::filesystem::resize_file(results, std::uintmax_t{3} << 30);
         },
         "more than 64 MB"},
        {"one_byte_past_64_mb",
         [&] {
             dir.write("601.zip", "");
             std::filesystem::resize_file(results, (std::uintmax_t{64} << 20) + 1);
         },
         "more than 64 MB"},
    };
    for (const Case& c : cases) {
        if (!c.possible) continue;
        std::filesystem::remove_all(results);
        c.make();
        try {
            load(601);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LoadError& error) {
            EXPECT_EQ(error.kind(), LoadFailure::ResultsUnreadable) << c.name;
            EXPECT_EQ(error.place(), "the results file " + results.string()) << c.name;
            EXPECT_NE(error.cause().find(c.cause), std::string::npos)
                << c.name << ": " << error.cause();
        }
    }
    // A file of exactly 64 MB is read: a valid week followed by blanks.
    std::filesystem::remove_all(results);
    std::string full = makeResultsFile(840, {});
    full.resize(std::size_t{64} << 20, ' ');
    dir.write("601.zip", full);
    EXPECT_NO_THROW(load(601));
}

TEST_F(WeekLoaderTest, TheSavedPageNeverGoesThroughALinkOrIntoAnotherFile) {
    const std::string page = makeWeekPage(840, {});
    serve(601, page, makeResultsFile(840, {}));
    testing::TempDir outside;
    const std::string kept = "a file of the user's, outside the working directory\n";
    outside.write("mine.txt", kept);
    const std::filesystem::path mine = outside.path() / "mine.txt";
    const std::filesystem::path scratch = dir.path() / kScratchFileName;
    const bool links = testing::canMakeSymlinks();
    struct Case {
        const char* name;
        std::function<void()> make;
        bool possible = true;  // links and FIFOs are not made everywhere
    } cases[] = {
        {"symbolic_link", [&] { ASSERT_TRUE(testing::makeSymlink(mine, scratch)); }, links},
        {"hard_link", [&] { std::filesystem::create_hard_link(mine, scratch); }},
        {"dangling_link",
         [&] { ASSERT_TRUE(testing::makeSymlink(outside.path() / "new", scratch)); }, links},
        {"fifo", [&] { ASSERT_TRUE(testing::makeFifo(scratch)); }, testing::fileSystemHasFifos()},
        {"longer_file", [&] { dir.write(kScratchFileName, std::string(page.size() * 2, 'x')); }},
    };
    for (const Case& c : cases) {
        if (!c.possible) continue;
        std::filesystem::remove(scratch);
        c.make();
        load(601);
        EXPECT_EQ(outside.read("mine.txt"), kept) << c.name;
        EXPECT_FALSE(std::filesystem::exists(outside.path() / "new")) << c.name;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(scratch)))
            << c.name;
        EXPECT_EQ(dir.read(kScratchFileName), page + "\r\n") << c.name;
    }
}

TEST(WeekLoaderWithoutThreadsTest, LoadsAndFailsAsWithTheSideThread) {
    // The same weeks, loaded by a loader whose side thread started and by one that
    // found no thread to be had and read each results file itself.
    const std::string page = makeWeekPage(840, {{2, {}}, {40, {}}});
    const std::string good = makeResultsFile(
        840,
        {{"601.0102", podium("Zenyatta", "Rachel", "Blame")}, {"601.0310", podium("A", "B", "C")}});
    std::string bad = good;
    bad.replace(bad.find("Zenyatta\",") + 10, 1, "x");  // the winner's ID is no number
    struct Outcome {
        std::vector<std::string> winners;
        std::string error;
        bool operator==(const Outcome&) const = default;
    };
    auto loadBoth = [&](bool refused) {
        SideThread::refuseNewThreads(refused);
        testing::TempDir dir;
        testing::MemoryPages pages;
        WeekLoader loader{pages, "http://game.test", dir.path(), {}};
        std::vector<Outcome> outcomes;
        for (const std::string& results : {good, bad, good}) {
            pages.pages[loader.weekAddress(601)] = FetchResult{page, ""};
            dir.write("601.zip", results);
            Outcome outcome;
            try {
                for (const JoinedRace& race : loader.loadWeek(601, WeekRequest{}).races)
                    outcome.winners.push_back(race.winner);
            } catch (const LoadError& error) {
                outcome.error = error.what();
                const std::size_t dirAt = outcome.error.find(dir.path().string());
                if (dirAt != std::string::npos)
                    outcome.error.erase(dirAt, dir.path().string().size());
            }
            outcomes.push_back(outcome);
        }
        SideThread::refuseNewThreads(false);
        return outcomes;
    };
    const std::vector<Outcome> threaded = loadBoth(false);
    const std::vector<Outcome> alone = loadBoth(true);
    ASSERT_EQ(threaded.size(), 3u);
    EXPECT_EQ(threaded[0].winners, (std::vector<std::string>{"Zenyatta", "A"}));
    EXPECT_NE(threaded[1].error.find("finisher 1 of race record 1, field 2"), std::string::npos)
        << threaded[1].error;
    EXPECT_TRUE(threaded == alone);
}

}  // namespace
}  // namespace hoofmark
