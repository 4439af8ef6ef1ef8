// Race IDs, number text, the speed figure and the races-per-week table.
#include <gtest/gtest.h>

#include "Numbers.h"

namespace hoofmark {
namespace {

// One row of the parameterised test: a week, track and race, the full double-precision ID they
// make, and the four-decimal text of the stored ID, which for weeks of 1000 and up shows the week
// less 1000 (1601 gives "601.1203" and 1000 gives "0.0101").
struct RaceIdCase {
    const char* name;
    double week;
    int track;
    int race;
    double full;
    const char* storedText;  // the stored ID with four decimals
};

// GoogleTest calls this overload to print a parameter, so a failing row is reported by its name
// rather than as raw struct bytes.
void PrintTo(const RaceIdCase& c, std::ostream* os) { *os << c.name; }

class RaceIdTest : public ::testing::TestWithParam<RaceIdCase> {};

// Each row is checked three ways: the full ID built from its parts, the stored ID's four-decimal
// text, and the full ID rebuilt from the stored one and the week, which must add back any 1000 the
// stored form dropped, to within 1e-4.
TEST_P(RaceIdTest, FullAndStoredIdsFollowTheThousandRule) {
    const RaceIdCase& c = GetParam();
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so the built ID need not match the
    // literal bit for bit.
    EXPECT_DOUBLE_EQ(fullRaceId(c.week, c.track, c.race), c.full);
    const Number stored = storedRaceId(c.week, c.track, c.race);
    EXPECT_EQ(fixedText(stored, 4), c.storedText);
    // The stored number is the single-precision number nearest the decimal.
    EXPECT_EQ(stored, std::stof(c.storedText));
    // The full ID comes back from the stored one and the week.
    EXPECT_NEAR(fullRaceIdOf(stored, c.week), c.full, 1e-4);
}

// The closing lambda names each instance after the row's name field, so reports and filters show
// names such as week1601_loses1000.
INSTANTIATE_TEST_SUITE_P(
    Weeks, RaceIdTest,
    ::testing::Values(RaceIdCase{"week601_track12_race3", 601, 12, 3, 601.1203, "601.1203"},
                      RaceIdCase{"week1601_loses1000", 1601, 12, 3, 1601.1203, "601.1203"},
                      RaceIdCase{"week1000_isOver1000", 1000, 1, 1, 1000.0101, "0.0101"},
                      RaceIdCase{"week999_lastRace", 999, 72, 15, 999.7215, "999.7215"},
                      RaceIdCase{"week2023_lastExact", 2023, 86, 15, 2023.8615, "1023.8615"},
                      RaceIdCase{"week102_track2", 102, 2, 1, 102.0201, "102.0201"}),
    [](const auto& test) { return std::string(test.param.name); });

// IDs are compared as stored numbers: a results-file ID with a fifth decimal, 601.12031, rounds to
// the same stored ID as week 601 track 12 race 3, and weeks 1601 and 601 meet because the stored
// form drops 1000.
TEST(RaceIdTest, IdsThatPrintAlikeAreEqual) {
    // Same race reached by the page numbering and by a results-file ID.
    EXPECT_EQ(storedRaceId(601, 12, 3), storedRaceId(601.12031));
    EXPECT_EQ(storedRaceId(1601, 12, 3), storedRaceId(601, 12, 3));
    EXPECT_EQ(storedRaceId(1601.1203), storedRaceId(601.1203));
    // Track and race parts counted up in single precision, then added to the week,
    // land on the same ID.
    float trackStep = 0.01f;
    // trackStep ends as twelve single-precision additions of 0.01 (0.12) and raceStep as three of
    // 0.0001 (0.0003), each carrying rounding error; their sum with 601 must still give the stored
    // ID built from the exact parts.
    for (int t = 1; t < 12; ++t) trackStep += 0.01f;
    float raceStep = 0.0001f;
    for (int r = 1; r < 3; ++r) raceStep += 0.0001f;
    EXPECT_EQ(storedRaceId(601.0f + trackStep + raceStep), storedRaceId(601, 12, 3));
    // For every track 1 to 86 and race 1 to 15 of week 1601, the stored ID printed to four
    // decimals and read back with stof gives the identical float, so the text round-trips.
    for (int track = 1; track <= 86; ++track) {
        for (int race = 1; race <= 15; ++race) {
            const Number a = storedRaceId(1601, track, race);
            EXPECT_EQ(std::stof(fixedText(a, 4)), a) << track << " " << race;
        }
    }
}

TEST(RaceIdTest, TrackPartIsFullIdMinusWeekToTwoDecimals) {
    EXPECT_EQ(trackPart(storedRaceId(601, 12, 3), 601), roundToNumber(0.12, 2));
    EXPECT_EQ(trackPart(storedRaceId(1601, 12, 3), 1601), roundToNumber(0.12, 2));
    EXPECT_EQ(trackPart(storedRaceId(1000, 1, 1), 1000), roundToNumber(0.01, 2));
    EXPECT_EQ(trackPart(storedRaceId(999, 72, 15), 999), roundToNumber(0.72, 2));
    // Track 13 race 15 gives 0.1315, whose two-decimal track part 0.13 must not come out as 0.12.
    EXPECT_NE(trackPart(storedRaceId(601, 13, 15), 601), roundToNumber(0.12, 2));
}

// Race 15 makes the race part as large as it gets (0.0015) for every track; the weeks lie below
// 1000, at exactly 1000 and above it.
TEST(RaceIdTest, TrackPartOfEveryTrackMatchesTheTypedTrack) {
    for (double week : {102.0, 601.0, 1000.0, 1601.0, 2023.0}) {
        for (int track = 1; track <= 86; ++track) {
            EXPECT_EQ(trackPart(storedRaceId(week, track, 15), static_cast<Number>(week)),
                      roundToNumber(track * 0.01, 2))
                << week << " track " << track;
        }
    }
}

// Halves round away from zero as the number prints, not by its binary value: the double 2.675 sits
// just under 2.675 yet gives "2.68", -2.25 gives "-2.3", and the float 99.95 carries to "100.0".
TEST(RoundingTest, HalvesRoundAwayFromZeroAsTheNumberIsWritten) {
    struct {
        double value;
        bool single;  // held as a single-precision number
        int decimals;
        const char* text;
    } cases[] = {
        {95.25, false, 1, "95.3"},
        {95.26, true, 2, "95.26"},
        {95.26, true, 1, "95.3"},
        {98.04, true, 1, "98.0"},
        {0.45, true, 1, "0.5"},
        {2.675, false, 2, "2.68"},
        {-2.25, false, 1, "-2.3"},
        {9.96, false, 1, "10.0"},
        {99.95, true, 1, "100.0"},
        {0.5, false, 0, "1"},
        {601.12031, false, 4, "601.1203"},
        {601.12035, false, 4, "601.1204"},
        {101, true, 1, "101.0"},
        {0.0101, false, 4, "0.0101"},
    };
    // Each row is checked as text and as a rounded number, and the number must equal the parsed
    // text, so fixedText and roundDecimals agree.
    for (const auto& c : cases) {
        const std::string text = c.single ? fixedText(static_cast<float>(c.value), c.decimals)
                                          : fixedText(c.value, c.decimals);
        EXPECT_EQ(text, c.text) << c.value;
        const double rounded = c.single ? roundDecimals(static_cast<float>(c.value), c.decimals)
                                        : roundDecimals(c.value, c.decimals);
        EXPECT_EQ(rounded, std::stod(c.text)) << c.value;
    }
}

// numberText writes a float in general form: whole values with no point, 1000000 in full, 12345678
// with seven significant digits in exponent form, and an optional separator in place of the point.
TEST(NumberTextTest, GeneralFormOfSinglePrecision) {
    struct {
        float value;
        const char* text;
    } cases[] = {
        {8, "8"},      {8.5f, "8.5"},          {250000, "250000"},   {601, "601"},
        {0, "0"},      {-2.25f, "-2.25"},      {1000000, "1000000"}, {12345678, "1.234568E+07"},
        {0.1f, "0.1"}, {601.1203f, "601.1203"}};
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.text;
    EXPECT_EQ(numberText(8.5f, ','), "8,5");
}

// The figure gains the ID's first digit and loses its last: 97 with 5127 is 97 + 5 - 7 = 95, 100
// with 10 is 101, and 88 with 7 is 88 + 7 - 7 = 88.
TEST(SpeedFigureTest, FirstDigitAddedLastDigitTakenOff) {
    EXPECT_EQ(speedFigure(97, 5127), 95.0f);
    EXPECT_EQ(speedFigure(100, 10), 101.0f);
    EXPECT_EQ(speedFigure(88, 7), 88.0f);
    EXPECT_EQ(speedFigure(95.26f, 11), 95.26f);
    // A negative ID's text does not begin with a digit: no figure.
    EXPECT_EQ(speedFigure(90, -512), std::nullopt);
}

// Each listed bound (102, 109, 333, 578, 1102, 1543) still takes the smaller row and the next week
// starts the larger one, so 102 gives 140 records and 103 gives 160; 5000 keeps the last row.
TEST(RacesPerWeekTest, EachBoundBelongsToTheRowBelow) {
    struct {
        double week;
        int records;
        int racesPerTrack;
    } cases[] = {{1, 140, 10},     {102, 140, 10},   {103, 160, 10},   {109, 160, 10},
                 {110, 180, 10},   {333, 300, 10},   {334, 384, 12},   {578, 672, 12},
                 {579, 840, 15},   {601, 840, 15},   {1102, 1080, 15}, {1103, 1140, 15},
                 {1543, 1230, 15}, {1544, 1290, 15}, {5000, 1290, 15}};
    for (const auto& c : cases) {
        const WeekShape shape = racesPerWeek(c.week);
        EXPECT_EQ(shape.records, c.records) << c.week;
        EXPECT_EQ(shape.racesPerTrack, c.racesPerTrack) << c.week;
        // Records are tracks times races a track, e.g. 840 at 15 a track is 56 tracks, and
        // racePartLimit is the race count in the fourth decimal, so 15 gives 0.0015.
        EXPECT_EQ(shape.tracks * shape.racesPerTrack, shape.records) << c.week;
        EXPECT_FLOAT_EQ(shape.racePartLimit, c.racesPerTrack * 0.0001f) << c.week;
    }
}

}  // namespace
}  // namespace hoofmark
