// The week loader, loadWeek over small pages and results files in a temporary folder:
// race IDs, kept races, names, the join and the matches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "WeekLoaderFixture.h"

namespace hoofmark {
namespace {

// Record number on the page of track t, race r, with R races a track.
int recordOf(int track, int race, int racesPerTrack) { return (track - 1) * racesPerTrack + race; }

// Every page record is kept, and record n is track (n-1)/R+1, race (n-1)%R+1, written week.TTRR:
// at 15 a track record 16 is "601.0201" and 840 is "601.5615"; week 400 has 12 a track, so record
// 13 is "400.0201".
TEST_F(WeekLoaderTest, RecordPositionsGiveRaceIds) {
    struct {
        Number week;
        int records;
        std::map<int, const char*> ids;
    } cases[] = {
        {601, 840, {{1, "601.0101"}, {16, "601.0201"}, {840, "601.5615"}}},
        {102, 140, {{1, "102.0101"}, {11, "102.0201"}, {140, "102.1410"}}},
        {103, 160, {{160, "103.1610"}}},
        {400, 432, {{13, "400.0201"}}},
        {1000, 1080, {{1, "0.0101"}, {1080, "0.7215"}}},
        {1601, 1290, {{1, "601.0101"}, {1290, "601.8615"}}},
    };
    for (const auto& c : cases) {
        std::map<int, PageRecord> all;
        for (int n = 1; n <= c.records; ++n) all[n] = PageRecord{};
        serve(c.week, makeWeekPage(c.records, all), makeResultsFile(c.records, {}));
        load(c.week);
        // With an empty results file nothing joins, yet every page record still counts as kept.
        EXPECT_EQ(loaded.keptRaces, c.records) << c.week;
        EXPECT_TRUE(loaded.races.empty()) << c.week;  // nothing joined
        for (auto [n, id] : c.ids) EXPECT_EQ(rid(n), id) << c.week << " record " << n;
        // The fetched page is saved to the scratch file with CRLF added, the caption callback gets
        // the week's text, and the page is asked at the week.asp address.
        EXPECT_EQ(dir.read(kScratchFileName), makeWeekPage(c.records, all) + "\r\n");
        EXPECT_EQ(captions.back(), numberText(c.week));
        EXPECT_EQ(pages.asked.back(),
                  "http://game.test/hr/runtime/week.asp?week=" + numberText(c.week));
    }
}

// Only records 3 and 17 carry data; kept races are numbered 1 and 2 in page order, but their IDs
// come from page position, so record 17 is track 2 race 2.
TEST_F(WeekLoaderTest, KeptRacesWithGapsAreNumberedByPagePosition) {
    PageRecord second;
    second.grade = "G2";
    second.distance = "10";
    second.purse = "1500000";
    serve(601, makeWeekPage(840, {{3, PageRecord{}}, {17, second}}),
          makeResultsFile(
              840, {{"601.0103", podium("A", "B", "C")}, {"601.0202", podium("D", "E", "F")}}));
    load(601);
    EXPECT_EQ(loaded.keptRaces, 2);
    EXPECT_EQ(loaded.races.size(), 2u);
    EXPECT_EQ(rid(1), "601.0103");
    EXPECT_EQ(rid(2), "601.0202");
    EXPECT_EQ(kept(2).grade, "G2");
    // Record 3 uses PageRecord's default fields, which must come through as 8.5, 3YO, Dirt and
    // Open.
    EXPECT_EQ(kept(1).distance, "8.5");
    EXPECT_EQ(kept(2).distance, "10");
    EXPECT_EQ(kept(2).purse, "1500000");
    EXPECT_EQ(kept(1).age, "3YO");
    EXPECT_EQ(kept(1).surface, "Dirt");
    EXPECT_EQ(kept(1).sex, "Open");
    // The second joined race is record 17, whose results block 601.0202 puts D first.
    EXPECT_EQ(loaded.races[1].winner, "D");
}

// Grades are matched as whole strings with case: g1, G4, G11 and Listed never pass, and G11 is not
// taken for G1.
TEST_F(WeekLoaderTest, GradeFilterComparesWholeGradesWithCase) {
    std::map<int, PageRecord> records;
    const char* grades[] = {"G1", "G2", "G3", "g1", "G4", "G11", "Listed"};
    for (int n = 1; n <= 7; ++n) {
        records[n].grade = grades[n - 1];
        records[n].name = grades[n - 1];
    }
    serve(601, makeWeekPage(840, records), makeResultsFile(840, {}));
    // The third pass clears g1Only again and must bring G2 and G3 back on the same loader.
    for (auto [flag, wanted] :
         {std::pair<bool, std::vector<std::string>>{false, {"G1", "G2", "G3"}},
          {true, {"G1"}},
          {false, {"G1", "G2", "G3"}}}) {
        request.g1Only = flag;
        load(601);
        std::vector<std::string> names;
        for (int i = 1; i <= loaded.keptRaces; ++i) names.push_back(kept(i).name);
        EXPECT_EQ(names, wanted) << "g1Only " << flag;
    }
}

// cleanRaceName is called directly; namestart and nameend come back as 1-based positions, e.g. 30
// just after the 29-character opening tag and 42 where "</a>" begins.
TEST(RaceNameCleanupTest, LongNamesLoseTheirAnchor) {
    struct {
        std::string name;
        std::string cleaned;
        int namestart;
        int nameend;
    } cases[] = {
        // 45 characters: anchor start tag, Derby Stakes, end tag.
        {"<a href=/hr/race.asp?id=1234>Derby Stakes</a>", "Derby Stakes", 30, 42},
        // No opening tag, only "</a>": the text before "</a>".
        {"The Breeders Cup Classic Championship</a> (R)", "The Breeders Cup Classic Championship",
         1, 38},
        // A ">" but no "</a>" after it: unchanged.
        {"<a href=/hr/race.asp?id=12345678>Derby Stakes",
         "<a href=/hr/race.asp?id=12345678>Derby Stakes", 34, 0},
        // "</a>" must begin at or after the start; case counts.
        {"</a><b>The Travers Stakes of Saratoga Springs</A>",
         "</a><b>The Travers Stakes of Saratoga Springs</A>", 8, 0},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        // Both start at -1, so each case shows cleanRaceName sets them on its path.
        std::int16_t namestart = -1;
        std::int16_t nameend = -1;
        cleanRaceName(name, namestart, nameend);
        EXPECT_EQ(name, c.cleaned) << c.name;
        EXPECT_EQ(namestart, c.namestart) << c.name;
        EXPECT_EQ(nameend, c.nameend) << c.name;
    }
}

// The cleanup runs only for names over 40 characters: the 45-character anchored name becomes
// "Derby Stakes", while the 40-character one keeps its tags.
TEST_F(WeekLoaderTest, OnlyNamesLongerThanFortyAreCleaned) {
    PageRecord longName;
    longName.name = "<a href=/hr/race.asp?id=1234>Derby Stakes</a>";  // 45
    PageRecord fortyName;
    fortyName.name = "<a href=x.asp?id=123456>Derby Stakes</a>";  // 40
    ASSERT_EQ(longName.name.size(), 45u);
    ASSERT_EQ(fortyName.name.size(), 40u);
    serve(601, makeWeekPage(840, {{1, longName}, {2, fortyName}}), makeResultsFile(840, {}));
    load(601);
    EXPECT_EQ(kept(1).name, "Derby Stakes");
    EXPECT_EQ(kept(2).name, fortyName.name);
}

// Results blocks are read in file order against kept races in page order; blocks before a kept
// race's ID are passed over, and a kept race with no block stops the join, so later races do not
// join either.
TEST_F(WeekLoaderTest, ResultsJoinInPageOrder) {
    struct Case {
        const char* name;
        Number week;
        std::vector<int> keptRecords;
        std::vector<testing::ResultsRace> blocks;
        Number joined;
        std::vector<std::string> winners;
    };
    // R is the races per track of every week used in these cases.
    const int R = 15;
    // In the 1601 case record 2 joins C from block 601.0102, not B from 1601.0102; in the 2048
    // case both the 2048 and 1048 forms join.
    const Case cases[] = {
        {"week1601_trackOneRaceOneLowered",
         1601,
         {1, 2, 3},
         {{"1601.0101", podium("A", "x", "x")},
          {"1601.0102", podium("B", "x", "x")},
          {"601.0102", podium("C", "x", "x")},
          {"601.0103", podium("D", "x", "x")}},
         3,
         {"A", "C", "D"}},
        {"week601_noCorrection", 601, {1}, {{"601.0101", podium("A", "x", "x")}}, 1, {"A"}},
        {"week1000_noCorrection", 1000, {1}, {{"0.0101", podium("A", "x", "x")}}, 1, {"A"}},
        {"week2048_correctionStillSeesTheFourthDecimal",
         2048,
         {1, 2},
         {{"2048.0101", podium("A", "x", "x")}, {"1048.0102", podium("B", "x", "x")}},
         2,
         {"A", "B"}},
        {"fifthDecimalRoundsAway",
         601,
         {recordOf(12, 3, R)},
         {{"601.12031", podium("A", "x", "x")}},
         1,
         {"A"}},
        {"blocksPassedOver",
         601,
         {recordOf(1, 3, R), recordOf(2, 5, R)},
         {{"601.0102", podium("x", "x", "x")},
          {"601.0103", podium("A", "x", "x")},
          {"601.0104", podium("x", "x", "x")},
          {"601.0201", podium("x", "x", "x")},
          {"601.0205", podium("B", "x", "x")}},
         2,
         {"A", "B"}},
        {"missingFirstRaceHoldsTheJoin",
         601,
         {recordOf(1, 3, R), recordOf(2, 5, R)},
         {{"601.0205", podium("B", "x", "x")}},
         0,
         {}},
    };
    for (const Case& c : cases) {
        std::map<int, PageRecord> kept;
        for (int n : c.keptRecords) kept[n] = PageRecord{};
        // Page and results file are sized to the week's own record count, so week 1601 gets 1290
        // records and week 1000 gets 1080.
        const int records = racesPerWeek(c.week).records;
        serve(c.week, makeWeekPage(records, kept), makeResultsFile(records, c.blocks));
        load(c.week);
        EXPECT_EQ(loaded.races.size(), static_cast<std::size_t>(c.joined)) << c.name;
        EXPECT_EQ(loaded.keptRaces, static_cast<int>(c.keptRecords.size())) << c.name;
        EXPECT_EQ(winners(), c.winners) << c.name;
    }
}

// A joined race takes its winner's ID, owner and a speed figure built from the first finisher;
// results().finisher keeps the raw figure 97.
TEST_F(WeekLoaderTest, JoinedRacesGetWinnerIdOwnerAndSpeedFigure) {
    auto finishers = [](const char* id, const char* figure) {
        return std::vector<Finisher>{{"Winner", id, figure, "Owner " + std::string(id)}};
    };
    serve(601, makeWeekPage(840, {{1, {}}, {2, {}}, {3, {}}, {4, {}}}),
          makeResultsFile(840, {{"601.0101", finishers("5127", "97")},
                                {"601.0102", finishers("10", "100")},
                                {"601.0103", finishers("7", "88")},
                                {"601.0104", finishers("3.5", "90.25")}}));
    load(601);
    ASSERT_EQ(loaded.races.size(), 4u);
    const float speeds[] = {95, 101, 88, 88.25f};  // 3.5: 90.25 + 3 - 5
    const float ids[] = {5127, 10, 7, 3.5f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.races[i].speed, speeds[i]) << i;
        EXPECT_EQ(loaded.races[i].winnerId, ids[i]) << i;
        EXPECT_EQ(loaded.races[i].week, 601.0f) << i;
    }
    EXPECT_EQ(loaded.races[0].owner, "Owner 5127");
    EXPECT_EQ(loader.results().finisher(1, 1).figure, 97.0f);
}

// A horse search keeps each race whose place names contain the searched name exactly, with case:
// race 3's lowercase form misses, and race 4, holding it in two places, yields one entry, so 4
// kept races give 3.
TEST_F(WeekLoaderTest, HorseMatchesCopyEachPlacedRaceOnce) {
    serve(601, makeWeekPage(840, {{1, {}}, {2, {}}, {3, {}}, {4, {}}}),
          makeResultsFile(840, {{"601.0101", podium("Seabiscuit", "B", "C")},
                                {"601.0102", podium("A", "B", "Seabiscuit")},
                                {"601.0103", podium("A", "seabiscuit", "C")},
                                {"601.0104", podium("Seabiscuit", "Seabiscuit", "C")}}));
    request.collect = WeekRequest::Collect::Horse;
    request.horse = "Seabiscuit";
    load(601);
    ASSERT_EQ(loaded.races.size(), 3u);
    EXPECT_EQ(loaded.keptRaces, 4);
    EXPECT_EQ(loaded.races[0].winner, "Seabiscuit");
    EXPECT_EQ(loaded.races[1].show, "Seabiscuit");
    EXPECT_EQ(fixedText(loaded.races[2].raceId, 4), "601.0104");
    EXPECT_EQ(loaded.races[1].week, 601.0f);
    EXPECT_EQ(loaded.races[0].name, "Derby Stakes");
    EXPECT_EQ(loaded.races[0].winnerId, 5127.0f);
    EXPECT_EQ(loaded.races[0].owner, "Seabiscuit's owner");
    EXPECT_EQ(loaded.races[0].purse, "250000");
    EXPECT_EQ(loaded.races[0].distance, "8.5");
}

// Race names must match whole and with case: "derby" and "Derby " with its trailing space miss,
// and record 6 has no results block, so only records 1 and 4 return.
TEST_F(WeekLoaderTest, RaceNameMatchesAreExactWithCaseAndOnlyJoinedRaces) {
    std::map<int, PageRecord> records;
    const char* names[] = {"Derby", "derby", "Derby ", "Derby", "Oaks", "Derby"};
    for (int n = 1; n <= 6; ++n) records[n].name = names[n - 1];
    std::vector<testing::ResultsRace> blocks;
    for (int n = 1; n <= 5; ++n) {  // the sixth race has no results and is not joined
        blocks.push_back(
            {"601.010" + std::to_string(n), podium("Winner " + std::to_string(n), "B", "C")});
    }
    serve(601, makeWeekPage(840, records), makeResultsFile(840, blocks));
    request.collect = WeekRequest::Collect::RaceName;
    request.raceName = "Derby";
    load(601);
    EXPECT_EQ(winners(), (std::vector<std::string>{"Winner 1", "Winner 4"}));
}

// Track 12 race 3 is found in weeks below 1000, at 1000 (IDs 0.xxxx) and at 1601 (IDs 601.xxxx),
// while track 13 race 15 of week 601 is not taken.
TEST_F(WeekLoaderTest, TrackMatchesFindTheTrackInEveryWeekForm) {
    const int track12race3 = recordOf(12, 3, 15);
    const int track13race15 = recordOf(13, 15, 15);
    std::vector<Finisher> fast{{"Flyer", "7", "95.26", "O"}};
    serve(601, makeWeekPage(840, {{track12race3, {}}, {track13race15, {}}}),
          makeResultsFile(840, {{"601.1203", fast}, {"601.1315", podium("A", "B", "C")}}));
    serve(1000, makeWeekPage(1080, {{track12race3, {}}}),
          makeResultsFile(1080, {{"0.1203", fast}}));
    serve(1601, makeWeekPage(1290, {{track12race3, {}}}),
          makeResultsFile(1290, {{"601.1203", fast}}));
    const char* ids[] = {"601.1203", "0.1203", "601.1203"};
    const Number weeks[] = {601, 1000, 1601};
    for (int v = 0; v < 3; ++v) {
        request.collect = WeekRequest::Collect::Track;
        // The wanted track part is built with roundToNumber to two decimals, the same form
        // trackPart returns.
        request.trackPart = roundToNumber(12 * 0.01, 2);
        load(weeks[v]);
        ASSERT_EQ(loaded.races.size(), 1u) << weeks[v];
        EXPECT_EQ(fixedText(loaded.races[0].raceId, 4), ids[v]) << v;
        // The week field holds the real week asked for, not the stored form that drops 1000.
        EXPECT_EQ(loaded.races[0].week, weeks[v]) << v;
        // The figure 95.26 with ID 7 stays 95.26 (+7 - 7), and a track search rounds it to one
        // decimal, 95.3.
        EXPECT_EQ(loaded.races[0].speed, roundToNumber(95.3, 1)) << v;
        EXPECT_EQ(loaded.races[0].winner, "Flyer") << v;
        // A horse search keeps the figure unrounded.
        request.collect = WeekRequest::Collect::Horse;
        request.horse = "Flyer";
        load(weeks[v]);
        ASSERT_EQ(loaded.races.size(), 1u) << weeks[v];
        EXPECT_EQ(loaded.races[0].speed, 95.26f);
    }
}

// Week 608 loads right after 601 into the same tables, so finishers left over from 601's podiums
// would show if unfilled places kept them: one finisher leaves place and show empty, and none
// gives an empty winner and owner, zero ID and speed, and a race not finished.
TEST_F(WeekLoaderTest, PlacesARaceDidNotFillStayEmpty) {
    serve(601, makeWeekPage(840, {{1, {}}, {2, {}}}),
          makeResultsFile(
              840, {{"601.0101", podium("A", "B", "C")}, {"601.0102", podium("D", "E", "F")}}));
    serve(608, makeWeekPage(840, {{1, {}}, {2, {}}}),
          makeResultsFile(840, {{"608.0101", {{"Lonely", "42", "80", "O"}}}, {"608.0102", {}}}));
    load(601);
    load(608);
    ASSERT_EQ(loaded.races.size(), 2u);
    EXPECT_EQ(loaded.races[0].winner, "Lonely");
    EXPECT_EQ(loaded.races[0].place, "");
    EXPECT_EQ(loaded.races[0].show, "");
    EXPECT_EQ(loaded.races[1].winner, "");
    EXPECT_EQ(loaded.races[1].owner, "");
    EXPECT_EQ(loaded.races[1].winnerId, 0.0f);
    EXPECT_EQ(loaded.races[1].speed, 0.0f);
    EXPECT_FALSE(loaded.races[1].finished());
    request.collect = WeekRequest::Collect::Horse;
    request.horse = "";
    load(608);
    EXPECT_TRUE(loaded.races.empty());  // an empty name matches no empty place
}

}  // namespace
}  // namespace hoofmark
