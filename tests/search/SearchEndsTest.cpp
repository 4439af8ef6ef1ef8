// How the searches end: a second search over the first, matches across week
// 1000, weeks asked for again, a failed week and a stop.
#include "SearchFixture.h"

namespace hoofmark::searchtest {
namespace {

// Each search runs twice on one screen, and the narrower second range must clear the first
// search's second row. column() stops at the last row with text, so a left-over row would show up
// as an extra entry. at(3, 1) is record 31, shown as "601.0301".
TEST_F(SearchTest, ASecondSearchWithFewerMatchesShowsNoRowOfTheFirst) {
    serve(601, {race(at(3, 1), "Derby", podium("Zenyatta", "B", "C"))});
    serve(608, {race(at(3, 2), "Derby", podium("Zenyatta", "B", "C"))});
    struct {
        SearchFn search;
        const char* term;
    } cases[] = {{searchByTrack, "3"}, {searchByHorse, "Zenyatta"}, {searchByRaceName, "Derby"}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.search, "601", "608", c.term), SearchEnd::Done);
        EXPECT_EQ(column(1), (std::vector<std::string>{"601.0301", "608.0302"})) << c.term;
        EXPECT_EQ(run(c.search, "608", "608", c.term), SearchEnd::Done);
        EXPECT_EQ(column(1), std::vector<std::string>{"608.0302"}) << c.term;
        // 1000 rows: the 999 every search sets, plus the one match.
        EXPECT_EQ(screen.store.rowCount(), 1000);
    }
}

TEST_F(SearchTest, MatchesAcrossWeek1000ShowRaceIdsInTheFormOfTheirWeek) {
    for (Number week : {993, 1000, 1007}) {
        // The same race, record at(2, 4) shown as "0204", in weeks on both sides of 1000. Week
        // 1000 keeps the stored form "0.0204", while week 1007 gets its full ID.
        serve(week, {race(at(2, 4), "Derby", podium("Zenyatta", "B", "C"))});
    }
    const std::vector<std::string> ids{"993.0204", "0.0204", "1007.0204"};
    struct {
        SearchFn search;
        const char* term;
    } cases[] = {{searchByTrack, "2"}, {searchByHorse, "Zenyatta"}, {searchByRaceName, "Derby"}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.search, "993", "1007", c.term), SearchEnd::Done);
        EXPECT_EQ(column(1), ids) << c.term;
    }
    EXPECT_EQ(run(searchByWeek, "993", "1007"), SearchEnd::Done);
    EXPECT_EQ(column(1), ids);

    // A range at or below 1000 whose step leads past it keeps the stored form.
    EXPECT_EQ(run(searchByRaceName, "993", "998", "Derby"), SearchEnd::Done);
    EXPECT_EQ(column(1), std::vector<std::string>{"993.0204"});
}

TEST_F(SearchTest, RejectedWeeksAreAskedForAgainAndCancelEndsQuietly) {
    serve(601, {race(1, "Derby", podium("Zenyatta", "B", "C"))});
    serve(608, {race(1, "Derby", podium("Zenyatta", "B", "C"))});
    using Answers = std::vector<std::optional<std::string>>;
    // Dialogue entries read as title, colon, then text, and prompts begin with "prompt".
    const std::string invalid = "ERROR!!: Invalid week selection.  Try again.";
    const std::string first = "prompt First Week: Please Enter First week of search";
    const std::string last = "prompt Week: Please Enter most recent week";
    const std::string done = "Done: Done!";
    struct {
        const char* first;
        const char* last;
        Answers answers;
        SearchEnd end;
        std::vector<std::string> dialogue;
        Weeks weeks;
    } cases[] = {
        // Both boxes filled and valid: no prompt.
        {"601", "608", {}, SearchEnd::Done, {done}, {"601", "608"}},
        // One box empty: both prompts, the filled box ignored.
        {"601", "", {"608", "608"}, SearchEnd::Done, {first, last, done}, {"608"}},
        // A reversed range in the boxes: said so, asked for, searched.
        {"615", "601", {"601", "601"}, SearchEnd::Done, {invalid, first, last, done}, {"601"}},
        // Zero, letters and a blank answer are refused until a range is valid.
        {"",
         "",
         {"0", "608", "abc", "608", "", "608", "601", "608"},
         SearchEnd::Done,
         {first, last, invalid, first, last, invalid, first, last, invalid, first, last, done},
         {"601", "608"}},
        // Cancel on either prompt ends the search without a load or a message.
        {"", "", {std::nullopt}, SearchEnd::Cancelled, {first}, {}},
        {"", "608", {"601", std::nullopt}, SearchEnd::Cancelled, {first, last}, {}},
        {"608", "601", {std::nullopt}, SearchEnd::Cancelled, {invalid, first}, {}},
    };
    // Only these two searches prompt. Every case checks that all queued answers were used and
    // which weeks loaded. It also checks that each loaded week added one row, since each served
    // week holds one matching race.
    for (SearchFn search : {searchByHorse, searchByRaceName}) {
        const char* term = search == searchByHorse ? "Zenyatta" : "Derby";
        for (const auto& c : cases) {
            screen.answers.assign(c.answers.begin(), c.answers.end());
            EXPECT_EQ(run(search, c.first, c.last, term), c.end) << c.first << "/" << c.last;
            EXPECT_EQ(dialogue(), c.dialogue) << c.first << "/" << c.last;
            EXPECT_EQ(loaded(), c.weeks) << c.first << "/" << c.last;
            EXPECT_TRUE(screen.answers.empty());
            EXPECT_EQ(column(0).size(), c.weeks.size());
        }
    }
}

TEST_F(SearchTest, AWeekThatFailsToLoadEndsTheSearchWithTheRowsFoundBeforeIt) {
    serve(601, {race(1, "Derby", podium("Zenyatta", "B", "C"))});
    serve(608, {race(1, "Derby", podium("Zenyatta", "B", "C"))});
    serve(615, {race(1, "Derby", podium("Zenyatta", "B", "C"))});
    // Removing the results file makes week 608 fail while its page is still served.
    std::filesystem::remove(dir.path() / "608.zip");
    // A stop asked for while the failing week loads does not hide its failure.
    stop = [this] { return loaded().size() >= 2; };
    struct {
        SearchFn search;
        const char* term;
    } cases[] = {{searchByWeek, ""},
                 {searchByTrack, "1"},
                 {searchByHorse, "Zenyatta"},
                 {searchByRaceName, "Derby"}};
    for (const auto& c : cases) {
        // Every search returns Failed rather than Stopped and shows one error naming the week and
        // its file. It keeps the row found in week 601 and hides the progress label.
        EXPECT_EQ(run(c.search, "601", "615", c.term), SearchEnd::Failed) << c.term;
        EXPECT_EQ(loaded(), (Weeks{"601", "608"}));
        ASSERT_EQ(screen.messages.size(), 1u) << c.term;
        EXPECT_EQ(screen.messages[0].title, "ERROR!!");
        EXPECT_NE(screen.messages[0].text.find("Week 608"), std::string::npos);
        EXPECT_NE(screen.messages[0].text.find("608.zip"), std::string::npos);
        EXPECT_EQ(column(1), std::vector<std::string>{"601.0101"}) << c.term;
        EXPECT_FALSE(screen.progressVisible);
    }
    // The next search starts clean.
    stop = nullptr;
    // Serving 608 again restores its file, and with stop cleared the same range lists all three
    // weeks.
    serve(608, {race(1, "Derby", podium("Zenyatta", "B", "C"))});
    EXPECT_EQ(run(searchByHorse, "601", "615", "Zenyatta"), SearchEnd::Done);
    EXPECT_EQ(column(1), (std::vector<std::string>{"601.0101", "608.0101", "615.0101"}));
}

TEST_F(SearchTest, AStopEndsTheSearchAfterTheWeekWithTheRowsSoFar) {
    for (Number week : {601, 608, 615}) {
        serve(week, {race(1, "Derby", podium("Zenyatta", "B", "C"))});
    }
    // The stop check turns true once two weeks have shown in the progress label, so week 615 is
    // never loaded.
    stop = [this] { return loaded().size() >= 2; };
    for (SearchFn search : {searchByWeek, searchByHorse}) {
        EXPECT_EQ(run(search, "601", "615", "Zenyatta"), SearchEnd::Stopped);
        EXPECT_EQ(loaded(), (Weeks{"601", "608"}));
        // A stopped search shows no message at all, not even Done.
        EXPECT_TRUE(screen.messages.empty());
        EXPECT_EQ(column(1), (std::vector<std::string>{"601.0101", "608.0101"}));
        EXPECT_FALSE(screen.progressVisible);
    }
}

}  // namespace
}  // namespace hoofmark::searchtest
