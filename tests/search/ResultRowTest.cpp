// Numbers read from the user and shown in the grid, and the cells of a result row.
#include <gtest/gtest.h>

#include "GridSetUp.h"
#include "NumberFormat.h"
#include "RaceRecords.h"
#include "ResultRow.h"
#include "Searches.h"
#include "WeekStep.h"

namespace hoofmark {
namespace {

// kGerman's cases show its first string as the decimal mark and its second as the group separator:
// "1.103,5" reads as 1103.5, and "601,5" as 601.5.
const NumberFormat kPlain{};
const NumberFormat kGerman{",", ".", "-"};

TEST(NumberFormatTest, UserNumbersFollowTheUsersFormat) {
    struct {
        const char* text;
        const NumberFormat& format;
        std::optional<double> value;
    } cases[] = {
        {"601", kPlain, 601},
        {"  615\t", kPlain, 615},
        {"+03", kPlain, 3},
        {"3.0", kPlain, 3},
        {"-2.5", kPlain, -2.5},
        {".5", kPlain, 0.5},
        {"5.", kPlain, 5},
        {"1e3", kPlain, 1000},
        {"1,103", NumberFormat{".", ",", "-"}, 1103},
        {"1.103,5", kGerman, 1103.5},
        {"601,5", kGerman, 601.5},
        // Not numbers: empty, letters, a stray sign or point, the wrong separator,
        // groups of the wrong size, numbers beyond range.
        {"", kPlain, std::nullopt},
        {"   ", kPlain, std::nullopt},
        {"abc", kPlain, std::nullopt},
        {"6l5", kPlain, std::nullopt},
        {"601 615", kPlain, std::nullopt},
        {"-", kPlain, std::nullopt},
        {".", kPlain, std::nullopt},
        {"1e", kPlain, std::nullopt},
        {"1,103", kPlain, std::nullopt},
        {"601.5", kGerman, std::nullopt},
        {"1.10", kGerman, std::nullopt},
        {"1.1034", kGerman, std::nullopt},
        {"1e400", kPlain, std::nullopt},
        {"inf", kPlain, std::nullopt},
        {"nan", kPlain, std::nullopt},
    };
    // Each case pairs a text and a format with the expected value, where nullopt means the text is
    // refused. Group separators pass only before groups of exactly three digits, so "1.10" and
    // "1.1034" fail. Values beyond double range, "inf" and "nan" are refused like letters.
    for (const auto& c : cases) {
        EXPECT_EQ(readUserNumber(c.text, c.format), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberFormatTest, DecimalsAndFullRaceIdsInTheUsersFormat) {
    // Values round to the given number of decimals, half away from zero: -3.25 becomes -3.3. The
    // decimal mark and grouping follow the format, so 1234.5 shows as "1.234,5" under kGerman.
    EXPECT_EQ(shownWithDecimals(98.04f, 1, kPlain), "98.0");
    EXPECT_EQ(shownWithDecimals(97.95f, 1, kPlain), "98.0");  // half away from zero
    EXPECT_EQ(shownWithDecimals(-3.25f, 1, kPlain), "-3.3");
    EXPECT_EQ(shownWithDecimals(601.0203f, 4, kPlain), "601.0203");
    EXPECT_EQ(shownWithDecimals(1234.5f, 1, kGerman), "1.234,5");
    EXPECT_EQ(shownWithDecimals(98.04f, 1, kGerman), "98,0");
    // A full race ID has at least four integer digits and exactly four decimals, so 3.5 pads to
    // "0003.5000". Its decimal mark follows the format.
    EXPECT_EQ(shownAsFullRaceId(1103.0203, kPlain), "1103.0203");
    EXPECT_EQ(shownAsFullRaceId(1103.0203, kGerman), "1103,0203");  // the picture never groups
    EXPECT_EQ(shownAsFullRaceId(3.5, kPlain), "0003.5000");
}

// walkEnds tells whether stepping from first towards last terminates, and a reversed range counts
// as ending. Near 1e9 a float's spacing is 64, wider than the week step, so adding the step leaves
// the week unchanged and the walk could never finish.
TEST(WeekStepTest, WalksEndOnlyWhereTheStepAdvancesTheWeek) {
    struct {
        Number first, last;
        bool ends;
    } cases[] = {
        {601, 615, true},    {615, 601, true},    {-50, 10, true},    {1e6f, 2e6f, true},
        {1e9f, 1e9f, false}, {-1e9f, 601, false}, {601, 1e9f, false},
    };
    for (const auto& c : cases) EXPECT_EQ(walkEnds(c.first, c.last), c.ends) << c.first;
}

// One joined race written through the grid.
class ResultRowTest : public ::testing::Test {
  protected:
    // Writes the fixture race into row 1 with the given week and grid format, then returns the
    // text of every column. Tests change single fields of race before each call.
    std::vector<std::string> written(Number week, const NumberFormat& format = kPlain) {
        grid.setNumberFormat(format);
        race.week = week;
        writeResultRow(grid, 1, race);
        std::vector<std::string> texts;
        for (int col = 0; col < kGridCols; ++col) texts.push_back(grid.cell(1, col).text);
        return texts;
    }

    JoinedRace race = [] {
        JoinedRace derby =
            testing::joinedRace("Kentucky Derby", "Secretariat", "Sham", "Our Native");
        derby.raceId = 601.0203f;
        derby.winnerId = 812;
        derby.owner = "Meadow Stable";
        derby.speed = 98.04f;
        return derby;
    }();
    GridStore grid{3};
};

TEST_F(ResultRowTest, CellsCarryTheirTextsAndOnlyNameGenderAndAgeAreAligned) {
    // Columns: 0 race name, 1 race ID, 2 to 6 the race's fields with the grade in 6, 7 to 9 the
    // first three finishers, 10 winner ID, 11 owner, then two more numbers. The last of these is
    // the speed 98.04, shown with one decimal.
    EXPECT_EQ(written(601),
              (std::vector<std::string>{"Kentucky Derby", "601.0203", "Open", "3YO", "8.5f", "Dirt",
                                        "G1", "Secretariat", "Sham", "Our Native", "812",
                                        "Meadow Stable", "250000", "98.0"}));
    for (int col = 0; col < kGridCols; ++col) {
        const int expected = col == 0               ? kAlignLeftCenter
                             : col == 2 || col == 3 ? kAlignCenterBottom
                                                    : kDefaultAlignment;
        EXPECT_EQ(grid.cell(1, col).alignment, expected) << col;
        EXPECT_EQ(grid.cell(1, col).foreColor, kDefaultColor) << col;
        EXPECT_FALSE(grid.cell(1, col).bold) << col;
    }
    // After writing, the grid's cursor rests on the row's last cell, column 13.
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 13);
}

TEST_F(ResultRowTest, RaceIdShowsTheFullIdOnlyInWeeksOver1000) {
    struct {
        Number stored;
        Number week;
        const NumberFormat& format;
        const char* shown;
    } cases[] = {
        {601.0203f, 601, kPlain, "601.0203"},    {103.0203f, 1103, kPlain, "1103.0203"},
        {0.0203f, 1000, kPlain, "0.0203"},       {601.8615f, 1601, kPlain, "1601.8615"},
        {103.0203f, 1103, kGerman, "1103,0203"}, {601.0203f, 601, kGerman, "601,0203"},
    };
    // A week over 1000 replaces the stored ID's whole part with the week and keeps its four
    // decimals: stored 103.0203 in week 1103 shows "1103.0203". Week 1000 itself and lower weeks
    // show the stored value unchanged, e.g. "0.0203".
    for (const auto& c : cases) {
        race.raceId = c.stored;
        EXPECT_EQ(written(c.week, c.format)[1], c.shown) << c.week;
    }
}

TEST_F(ResultRowTest, WinnerIdIsPlainDigitsAndARaceWithoutFinishersShowsNoIdOrSpeed) {
    race.winnerId = 12345678;
    EXPECT_EQ(written(601)[10], "12345678");
    race.winnerId = 1e20f;  // every digit of the number, however large
    // 1e20f has no exact float form, so the text is the exact value of the nearest float, written
    // without an exponent.
    EXPECT_EQ(written(601)[10], "100000002004087734272");
    race.winnerId = 7;
    race.speed = -2.04f;
    EXPECT_EQ(written(601)[10], "7");
    EXPECT_EQ(written(601)[13], "-2.0");

    // A race without finishers: the empty names, the zero winner ID and the zero speed all show as
    // empty cells, while the race's own fields remain.
    race.winner = race.place = race.show = race.owner = "";
    race.winnerId = 0;
    race.speed = 0;
    const std::vector<std::string> row = written(601);
    for (int col : {7, 8, 9, 10, 11, 13}) EXPECT_EQ(row[col], "") << col;
    EXPECT_EQ(row[0], "Kentucky Derby");
}

TEST_F(ResultRowTest, MarkedHorseIsRedAndBoldOnlyWhereTheNameIsEqual) {
    race.winner = "Sham ";
    race.show = "sham";
    const std::string marked = "Sham";
    race.week = 601;
    // The marked name must match exactly, so "Sham " with a trailing blank and "sham" in lower
    // case stay unmarked. Only the place cell, column 8, turns red and bold.
    writeResultRow(grid, 1, race, &marked);
    for (int col = 0; col < kGridCols; ++col) {
        EXPECT_EQ(grid.cell(1, col).foreColor, col == 8 ? kMarkColor : kDefaultColor) << col;
        EXPECT_EQ(grid.cell(1, col).bold, col == 8) << col;
    }
}

TEST(GridRowsTest, ABatchGetsItsRowsAndNineHundredNinetyEightMore) {
    struct {
        Number base, n;
        int rows;
    } cases[] = {{0, 0, 999}, {0, 5, 1004}, {998, 5, 1004}, {999, 5, 1005}, {1680, 840, 2521}};
    for (const auto& c : cases) {
        GridStore grid(2);
        sizeGridForBatch(grid, c.base, c.n);
        EXPECT_EQ(grid.rowCount(), c.rows) << c.base << " + " << c.n;
    }
    // Past the grid's limit the search ends with a message rather than a grid too
    // large for memory.
    GridStore grid(2);
    // The throw comes before any resize, so the grid keeps its 2 rows.
    EXPECT_THROW(sizeGridForBatch(grid, 1'999'000, 1001), LimitError);
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST(MatchesTest, ASearchKeepsTheFirst10000MatchesAndSaysWhatItSearchedAndWhen) {
    auto named = [](int count, const std::string& prefix) {
        std::vector<JoinedRace> races(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            races[static_cast<std::size_t>(i)].winner = prefix + std::to_string(i);
        return races;
    };
    std::vector<JoinedRace> matches;
    // 9998 plus the next 2 matches reach the cap of 10000 exactly, without error.
    addMatches(matches, named(9998, "A"), 601, "race name");
    addMatches(matches, named(2, "B"), 608, "race name");  // the last two fit
    ASSERT_EQ(matches.size(), 10000u);
    EXPECT_EQ(matches.back().winner, "B1");
    try {
        // A batch that would pass the cap throws, naming the search and the week, and adds none of
        // its races: the size stays at 10000.
        addMatches(matches, named(3, "C"), 615, "race name");
        FAIL() << "no error";
    } catch (const LimitError& error) {
        EXPECT_STREQ(error.what(),
                     "More than 10000 races were found for the race name by week 615; the first "
                     "10000 are listed. Search fewer weeks.");
    }
    EXPECT_EQ(matches.size(), 10000u);
    EXPECT_EQ(matches.front().winner, "A0");
}

}  // namespace
}  // namespace hoofmark
