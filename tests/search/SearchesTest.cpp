// The five searches against an in-memory screen: the week step, the boxes, the
// rows each search lists.
#include "SearchFixture.h"

namespace hoofmark::searchtest {
namespace {

TEST_F(SearchTest, WeekStepWalksTheRangeSkippingItsMissingWeeks) {
    // Every served week is empty, so the loaded list shows exactly which weeks each walk reached.
    // Only served weeks appear: 586 to 600 lists 586, 592 and 599, and 26 to 47 lists 26 and 40.
    serveEmpty({26, 40, 537, 544, 551, 586, 592, 599, 601, 608, 615});
    struct {
        const char* first;
        const char* last;
        Weeks weeks;
    } cases[] = {
        {"601", "615", {"601", "608", "615"}},
        {"586", "600", {"586", "592", "599"}},
        {"537", "544", {"537"}},
        {"26", "47", {"26", "40"}},
        {"544", "551", {"544", "551"}},
        {"608", "608", {"608"}},
        {"615", "601", {}},
    };
    // The reversed range 615 to 601 still ends Done for the week search, but it loads nothing.
    for (const auto& c : cases) {
        // Setting 1234 rows first shows whether the search resized the grid. A search that loads a
        // week sets 999 rows, while one that loads none leaves the count alone.
        screen.store.setRowCount(1234);
        EXPECT_EQ(run(searchByWeek, c.first, c.last), SearchEnd::Done) << c.first;
        EXPECT_EQ(loaded(), c.weeks) << c.first << " to " << c.last;
        EXPECT_EQ(screen.messages, std::vector<Shown>{kDone}) << c.first;
        EXPECT_FALSE(screen.progressVisible);
        // No graded race anywhere: the header and 999 rows, or the rows unchanged
        // when no week was loaded.
        EXPECT_EQ(screen.store.rowCount(), c.weeks.empty() ? 1234 : 999) << c.first;
        EXPECT_EQ(cell(0, 0), "Race Name");
    }
}

TEST_F(SearchTest, WeekBoxesThatAreNotAWeekRangeAreRefusedBeforeAnyLoad) {
    // The week a week search after each refused search lists: a G1 race and a G2
    // race on track 3.
    serve(601, {race(1, "Alpha", podium("A", "B", "C")),
                race(at(3, 2), "Beta", podium("D", "E", "F"), "G2")});
    struct {
        SearchFn search;
        const char* first;
        const char* last;
        const char* term;
        Shown message;
    } cases[] = {
        {searchByWeek, "", "615", "", kNoWeeks},
        {searchByWeek, "601", "", "", kNoWeeks},
        {searchByWeek, "abc", "615", "", kNoWeeks},
        {searchByWeek, "601", "6l5", "", kNoWeeks},
        {searchByWeek, "1e9", "1e9", "", kNoWeeks},  // a walk that would never end
        {searchByWeek, "601", "1e40", "", kNoWeeks},
        {searchG1Only, "", "", "", kNoWeeks},
        {searchG1Only, "x", "615", "", kNoWeeks},
        {searchByTrack, "", "615", "3", kNoWeeks},
        {searchByTrack, "601", "", "3", kNoWeeks},
        {searchByTrack, "601", "615", "", {"Please enter the number of a track!", "ERROR!!"}},
        {searchByTrack, "601", "615", "three", {"Please enter the number of a track!", "ERROR!!"}},
    };
    for (const auto& c : cases) {
        // Clearing the asked pages lets the test confirm that a refused search requests nothing.
        pages.asked.clear();
        screen.store.setRowCount(1234);
        // A refusal returns Rejected with exactly one message and leaves the row count and the
        // header untouched.
        EXPECT_EQ(run(c.search, c.first, c.last, c.term), SearchEnd::Rejected) << c.first;
        EXPECT_EQ(screen.messages, std::vector<Shown>{c.message}) << c.first << "/" << c.last;
        EXPECT_TRUE(pages.asked.empty());
        EXPECT_FALSE(screen.progressVisible);
        EXPECT_EQ(screen.store.rowCount(), 1234);
        EXPECT_EQ(cell(0, 13), "Winning SP");

        // Nothing of the refused search is left to change the next one: the week
        // search lists every graded race from row 1, not the G1s or track 3 only.
        EXPECT_EQ(run(searchByWeek, "601", "601"), SearchEnd::Done) << c.first;
        EXPECT_EQ(column(0), (std::vector<std::string>{"Alpha", "Beta"})) << c.first;
        // 1001 rows: 999 plus the two listed races.
        EXPECT_EQ(screen.store.rowCount(), 1001) << c.first;
    }
}

TEST_F(SearchTest, EachWeekFillsItsOwnBlockOfRows) {
    // Week 601 keeps three races but joins only two; 608 has no graded race.
    serve(601, {race(2, "Alpha", podium("A1", "A2", "A3")),
                race(5, "Beta", podium("B1", "B2", "B3"), "G2"),
                GradedRace{at(3, 1), named("Gamma", "G3"), podium("C1", "C2", "C3"), false}});
    serve(608, {});
    serve(615, {race(at(1, 1), "Delta", podium("D1", "D2", "D3")),
                race(at(2, 3), "Epsilon", podium("E1", "E2", "E3"))});
    EXPECT_EQ(run(searchByWeek, "601", "615"), SearchEnd::Done);
    // Week 601 reserves three rows but fills two, so row 3 stays blank. Week 608 reserves none,
    // and 615 fills rows 4 and 5.
    EXPECT_EQ(column(0), (std::vector<std::string>{"Alpha", "Beta", "", "Delta", "Epsilon"}));
    EXPECT_EQ(column(1),
              (std::vector<std::string>{"601.0102", "601.0105", "", "615.0101", "615.0203"}));
    // Row 2 holds Beta: record 5 shown as "601.0105", G2 in column 6 and its podium in columns 7
    // to 9.
    EXPECT_EQ(screen.row(2),
              (std::vector<std::string>{"Beta", "601.0105", "Open", "3YO", "8.5f", "Dirt", "G2",
                                        "B1", "B2", "B3", "5127", "B1's owner", "250000", "95.0"}));
    EXPECT_EQ(screen.store.rowCount(), 1001);  // 999 + the last week's two rows
    EXPECT_EQ(screen.messages, std::vector<Shown>{kDone});
}

TEST_F(SearchTest, G1OnlyKeepsG1RacesAndTheNextSearchAllGrades) {
    serve(601, {race(1, "First", podium("A", "B", "C"), "G1"),
                race(2, "Second", podium("D", "E", "F"), "G2"),
                race(3, "Third", podium("G", "H", "I"), "G3")});
    EXPECT_EQ(run(searchG1Only, "601", "601"), SearchEnd::Done);
    EXPECT_EQ(column(0), std::vector<std::string>{"First"});
    const std::vector<std::string> g1s{"G1"};
    const std::vector<std::string> allGrades{"G1", "G2", "G3"};
    // A week search after a G1-only search lists all three grades again, so the grade filter does
    // not carry over to the next search.
    for (SearchFn search : {searchByWeek, searchG1Only, searchByWeek}) {
        const bool g1 = search == searchG1Only;
        EXPECT_EQ(run(search, "601", "601"), SearchEnd::Done);
        EXPECT_EQ(column(6), g1 ? g1s : allGrades);
    }
    EXPECT_EQ(run(searchByRaceName, "601", "601", "Third"), SearchEnd::Done);
    EXPECT_EQ(column(6), std::vector<std::string>{"G3"});
}

TEST_F(SearchTest, GridGrowsWhenWeeksReserveMoreThan998Rows) {
    // Every race of weeks 601, 608 and 615 is graded: 840 rows a week.
    for (Number week : {601, 608, 615}) {
        std::vector<GradedRace> all;
        // Record 840 is at(56, 15), so the last race of each week shows as "5615".
        for (int n = 1; n <= 840; ++n) {
            all.push_back(race(n, "Race " + std::to_string(n), podium("A", "B", "C")));
        }
        serve(week, all);
    }
    EXPECT_EQ(run(searchByWeek, "601", "615"), SearchEnd::Done);
    // 2521 rows, as in the grid-row cases: max(1680, 998) + 840 + 1.
    EXPECT_EQ(screen.store.rowCount(), 2521);
    EXPECT_EQ(cell(840, 1), "601.5615");
    // Row 841 opens week 608, right after week 601's 840 rows.
    EXPECT_EQ(cell(841, 1), "608.0101");
    EXPECT_EQ(cell(2520, 1), "615.5615");
    EXPECT_EQ(cell(2520, 0), "Race 840");
}

TEST_F(SearchTest, HorseSearchListsPlacingsAndMarksTheHorseOnly) {
    // Weeks over 1000; in 1115 the horse is third in the week's first race, the one
    // the results file gives with its full race ID.
    serve(1101, {race(3, "Won", podium("Zenyatta", "Rachel", "Blame")),
                 race(4, "Other", podium("zenyatta", "Zenyatta ", "Blame"))});
    serve(1108, {race(at(2, 5), "Second", podium("Blame", "Zenyatta", "Rachel"))});
    serve(1115, {race(at(1, 1), "Third", podium("Blame", "Rachel", "Zenyatta")),
                 race(at(1, 2), "Short", {Finisher{"Rachel"}})});
    EXPECT_EQ(run(searchByHorse, "1101", "1115", "Zenyatta"), SearchEnd::Done);
    EXPECT_EQ(loaded(), (Weeks{"1101", "1108", "1115"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"Won", "Second", "Third"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"1101.0103", "1108.0205", "1115.0101"}));
    for (int row = 1; row <= 3; ++row) {
        for (int col = 0; col < 14; ++col) {
            // The horse wins in row 1, is second in row 2 and third in row 3, so the marked column
            // is 6 plus the row: 7, 8 and 9.
            const bool mark = col == 6 + row;
            EXPECT_EQ(screen.store.cell(row, col).foreColor, mark ? kMarkColor : kDefaultColor)
                << row << "," << col;
            EXPECT_EQ(screen.store.cell(row, col).bold, mark) << row << "," << col;
        }
    }
    // 1002 rows: 999 plus the three matches.
    EXPECT_EQ(screen.store.rowCount(), 1002);
    EXPECT_EQ(screen.messages, std::vector<Shown>{kDone});
    EXPECT_EQ(dialogue(), std::vector<std::string>{"Done: Done!"});  // no prompt

    // Another case or a trailing blank is another horse; an empty name matches no
    // empty place of a short race.
    for (const char* other : {"ZENYATTA", "Zenyatta  ", ""}) {
        EXPECT_EQ(run(searchByHorse, "1101", "1115", other), SearchEnd::Done);
        // With no match, the search shows a not-found message before Done and leaves 999 rows with
        // row 1 empty.
        EXPECT_EQ(screen.messages, (std::vector<Shown>{{"Horse Not Found", "Hoofmark"}, kDone}))
            << '"' << other << '"';
        EXPECT_EQ(screen.store.rowCount(), 999);
        EXPECT_TRUE(screen.rowEmpty(1));
        EXPECT_EQ(screen.store.cell(1, 7).foreColor, kDefaultColor);  // no mark survives
    }
}

TEST_F(SearchTest, TrackNumbersReadAlikeAndFractionsOrZeroFindNothing) {
    // at(3, 15) is record 45, shown as "0315". The track-3 races of weeks 601 and 608 make three
    // matches.
    serve(601, {race(at(3, 2), "Track Three A", podium("A", "B", "C")),
                race(at(4, 1), "Track Four", podium("A", "B", "C")),
                race(at(3, 15), "Track Three B", podium("A", "B", "C"))});
    serve(608, {race(at(3, 1), "Track Three C", podium("A", "B", "C"))});
    const std::vector<std::string> three{"Track Three A", "Track Three B", "Track Three C"};
    struct {
        const char* term;
        std::vector<std::string> names;
    } cases[] = {
        {"3", three},          {"03", three}, {"3.0", three}, {" 3 ", three},
        {"4", {"Track Four"}}, {"1.5", {}},   {"0", {}},      {"99", {}},
    };
    // The track term is read as a user number, so "03", "3.0" and " 3 " all mean 3. "1.5", "0" and
    // "99" are accepted but match no track, so the search ends Done with 999 rows.
    for (const auto& c : cases) {
        EXPECT_EQ(run(searchByTrack, "601", "608", c.term), SearchEnd::Done);
        EXPECT_EQ(column(0), c.names) << c.term;
        EXPECT_EQ(screen.messages, std::vector<Shown>{kDone}) << c.term;
        EXPECT_EQ(screen.store.rowCount(), 999 + static_cast<int>(c.names.size()));
    }
    EXPECT_EQ(run(searchByTrack, "601", "608", "3"), SearchEnd::Done);
    EXPECT_EQ(column(1), (std::vector<std::string>{"601.0302", "601.0315", "608.0301"}));
    EXPECT_EQ(column(13), (std::vector<std::string>{"95.0", "95.0", "95.0"}));
}

TEST_F(SearchTest, RaceNameMatchesExactlyInWeekThenPageOrder) {
    // Only names equal to "Derby" match, so "derby" and "Derby " are other races. Record 40 is
    // at(3, 10), shown as "608.0310".
    serve(601, {race(5, "Derby", podium("A", "B", "C"))});
    serve(608, {race(2, "Derby", podium("D", "E", "F")), race(20, "derby", podium("X", "X", "X")),
                race(40, "Derby", podium("G", "H", "I"))});
    serve(615, {race(7, "Derby ", podium("X", "X", "X")), race(8, "Derby", podium("J", "K", "L"))});
    EXPECT_EQ(run(searchByRaceName, "601", "615", "Derby"), SearchEnd::Done);
    // Rows follow week order, and page order within a week.
    EXPECT_EQ(column(7), (std::vector<std::string>{"A", "D", "G", "J"}));
    EXPECT_EQ(column(1),
              (std::vector<std::string>{"601.0105", "608.0102", "608.0310", "615.0108"}));
    EXPECT_EQ(screen.store.rowCount(), 1003);  // 999 + the four rows
    EXPECT_EQ(screen.messages, std::vector<Shown>{kDone});

    // Another case, a leading blank or another name finds nothing and shows the Race Not Found
    // message before Done.
    for (const char* other : {"DERBY", " Derby", "Oaks"}) {
        EXPECT_EQ(run(searchByRaceName, "601", "615", other), SearchEnd::Done);
        EXPECT_EQ(screen.messages, (std::vector<Shown>{{"Race Not Found", "Hoofmark"}, kDone}));
        EXPECT_EQ(screen.store.rowCount(), 999);
        EXPECT_TRUE(screen.rowEmpty(1));
    }
}

}  // namespace
}  // namespace hoofmark::searchtest
