// Numbers read from the user and shown in the grid, and the cells of a result row.
#include <gtest/gtest.h>

#include "GridSetUp.h"
#include "Matches.h"
#include "NumberFormat.h"
#include "ResultRow.h"
#include "Searches.h"
#include "WeekStep.h"

namespace hoofmark {
namespace {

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
    for (const auto& c : cases) {
        EXPECT_EQ(readUserNumber(c.text, c.format), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberFormatTest, DecimalsAndFullRaceIdsInTheUsersFormat) {
    EXPECT_EQ(shownWithDecimals(98.04f, 1, kPlain), "98.0");
    EXPECT_EQ(shownWithDecimals(97.95f, 1, kPlain), "98.0");  // half away from zero
    EXPECT_EQ(shownWithDecimals(-3.25f, 1, kPlain), "-3.3");
    EXPECT_EQ(shownWithDecimals(601.0203f, 4, kPlain), "601.0203");
    EXPECT_EQ(shownWithDecimals(1234.5f, 1, kGerman), "1.234,5");
    EXPECT_EQ(shownWithDecimals(98.04f, 1, kGerman), "98,0");
    EXPECT_EQ(shownAsFullRaceId(1103.0203, kPlain), "1103.0203");
    EXPECT_EQ(shownAsFullRaceId(1103.0203, kGerman), "1103,0203");  // the picture never groups
    EXPECT_EQ(shownAsFullRaceId(3.5, kPlain), "0003.5000");
}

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

// One row of the week tables written through the grid.
class ResultRowTest : public ::testing::Test {
  protected:
    ResultRowTest() {
        t->rname(1) = "Kentucky Derby";
        t->RID(1) = 601.0203f;
        t->rsex(1) = "Open";
        t->raage(1) = "3YO";
        t->rdist(1) = "8.5";
        t->rsurf(1) = "Dirt";
        t->ratype(1) = "G1";
        t->winhorse(1) = "Secretariat";
        t->placehorse(1) = "Sham";
        t->showhorse(1) = "Our Native";
        t->winid(1) = 812;
        t->winown(1) = "Meadow Stable";
        t->rapurse(1) = "250000";
        t->winspeed(1) = 98.04f;
    }
    std::vector<std::string> written(Number week, const NumberFormat& format = kPlain) {
        grid.setNumberFormat(format);
        writeResultRow(grid, 1, weekRow(*t, 1), week);
        std::vector<std::string> texts;
        for (int col = 0; col < kGridCols; ++col) texts.push_back(grid.cell(1, col).text);
        return texts;
    }

    std::unique_ptr<WeekTables> t = std::make_unique<WeekTables>();
    GridStore grid{3};
};

TEST_F(ResultRowTest, CellsCarryTheirTextsAndOnlyNameGenderAndAgeAreAligned) {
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
    for (const auto& c : cases) {
        t->RID(1) = c.stored;
        EXPECT_EQ(written(c.week, c.format)[1], c.shown) << c.week;
    }
}

TEST_F(ResultRowTest, WinnerIdIsPlainDigitsAndARaceWithoutFinishersShowsNoIdOrSpeed) {
    t->winid(1) = 12345678;
    EXPECT_EQ(written(601)[10], "12345678");
    t->winid(1) = 1e20f;  // every digit of the number, however large
    EXPECT_EQ(written(601)[10], "100000002004087734272");
    t->winid(1) = 7;
    t->winspeed(1) = -2.04f;
    EXPECT_EQ(written(601)[10], "7");
    EXPECT_EQ(written(601)[13], "-2.0");

    t->winhorse(1) = t->placehorse(1) = t->showhorse(1) = t->winown(1) = "";
    t->winid(1) = 0;
    t->winspeed(1) = 0;
    const std::vector<std::string> row = written(601);
    for (int col : {7, 8, 9, 10, 11, 13}) EXPECT_EQ(row[col], "") << col;
    EXPECT_EQ(row[0], "Kentucky Derby");
}

TEST_F(ResultRowTest, MarkedHorseIsRedAndBoldOnlyWhereTheNameIsEqual) {
    t->winhorse(1) = "Sham ";
    t->showhorse(1) = "sham";
    const std::string marked = "Sham";
    writeResultRow(grid, 1, weekRow(*t, 1), 601, &marked);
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
    EXPECT_THROW(sizeGridForBatch(grid, 1'999'000, 1001), LimitError);
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST(RaceSearcherTest, CopiesEveryRaceOfTheNameInPageOrderUpToTheStoresEnd) {
    auto t = std::make_unique<WeekTables>();
    const char* names[] = {"Derby", "derby", "Derby ", "Derby", "Oaks", "Derby"};
    for (int i = 1; i <= 6; ++i) {
        t->rname(i) = names[i - 1];
        t->RID(i) = 601.0101f + 0.0001f * i;
        t->winhorse(i) = "Winner " + std::to_string(i);
    }
    t->joinedRaces = 5;  // the sixth race was not joined
    t->wantedRaceName = "Derby";
    t->raceNameMatchCount = 0;
    collectRaceNameMatches(*t, 601);
    EXPECT_EQ(t->raceNameMatchCount, 2);
    EXPECT_EQ(t->swhorse(1), "Winner 1");
    EXPECT_EQ(t->swhorse(2), "Winner 4");
    EXPECT_EQ(t->sweek(2), 601);

    t->raceNameMatchCount = 9999;  // the last entry is still written
    EXPECT_THROW(collectRaceNameMatches(*t, 608), LimitError);
    EXPECT_EQ(t->swhorse(10000), "Winner 1");
    EXPECT_EQ(t->raceNameMatchCount, 10000);
}

}  // namespace
}  // namespace hoofmark
