// The stand-in game server's data: week pages and results files read back through
// the real loader, race IDs in the form of their week, the same game for a seed,
// and horses, owners and stakes races that come back week after week.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FieldReader.h"
#include "GameData.h"
#include "Numbers.h"
#include "WeekCards.h"
#include "WeekFixtures.h"
#include "WeekLoader.h"

namespace hoofmark::gameserver {
namespace {

// Made once: the game's horses and stakes take some milliseconds to make.
const GameData& game() {
    static const GameData data;
    return data;
}

// Walks a results file block by block as the loader reads it and gives the race
// ID field of each race record; the file must hold exactly `races` blocks.
std::vector<std::string> raceIdFields(std::string_view file, int races) {
    FieldReader reader(file);
    reader.skip();  // the leading field
    std::vector<std::string> ids;
    for (int k = 1; k <= races; ++k) {
        reader.skip();
        ids.emplace_back(reader.text());
        for (int field = 3; field <= 6; ++field) reader.skip();
        const Number finishers = reader.number();
        for (int field = 8; field <= 13; ++field) reader.skip();
        EXPECT_TRUE(finishers >= 0 && finishers <= 20) << "race " << k;
        for (int field = 0; field < 14 * static_cast<int>(finishers); ++field) reader.skip();
    }
    EXPECT_TRUE(reader.atEnd()) << "more than " << races << " races";
    return ids;
}

int fieldCount(std::string_view text) {
    FieldReader reader(text);
    int fields = 0;
    for (; !reader.atEnd(); ++fields) reader.skip();
    return fields;
}

class GameDataLoaderTest : public ::testing::Test {
  protected:
    // Serves the game's week page, writes its results file and loads the week.
    void load(int week) {
        pages.pages[loader.weekAddress(static_cast<Number>(week))] =
            FetchResult{game().weekPage(week), ""};
        writeResultsFiles(game(), dir.path(), week, week);
        loaded = loader.loadWeek(static_cast<Number>(week), {});
    }

    hoofmark::testing::TempDir dir;
    hoofmark::testing::MemoryPages pages;
    WeekLoader loader{pages, "http://127.0.0.1:8080", dir.path(), nullptr};
    WeekRaces loaded;
};

TEST_F(GameDataLoaderTest, EveryGradedRaceOfAWeekJoinsItsResults) {
    // The first week of every row of the races-per-week table, the weeks around
    // 1000 and the last week of the game.
    const int weeks[] = {1,   103,  110,  117,  145,  152,  236,  250,  285, 334,
                         362, 404,  439,  558,  579,  601,  620,  711,  830, 928,
                         999, 1000, 1001, 1103, 1215, 1292, 1544, 1601, 2023};
    int records = 0;
    int graded = 0;
    int linked = 0;
    std::set<int> shortFields;  // finisher counts below three among graded races
    std::set<std::size_t> idDigits;
    for (int week : weeks) {
        SCOPED_TRACE("week " + std::to_string(week));
        const WeekShape shape = racesPerWeek(week);
        EXPECT_EQ(fieldCount(game().weekPage(week)), 12 * shape.records);
        raceIdFields(game().results(week), shape.records);

        load(week);
        const std::vector<GradedRace> races = game().gradedRaces(week);
        ASSERT_EQ(loaded.keptRaces, static_cast<int>(races.size()));
        ASSERT_EQ(loaded.races.size(), races.size()) << "a graded race found no results";
        for (std::size_t i = 0; i < races.size(); ++i) {
            const GradedRace& race = races[i];
            const JoinedRace& joined = loaded.races[i];
            SCOPED_TRACE(race.name);
            // Stored as the week less 1000 over week 1000 (0 for week 1000 itself),
            // then the track and the race: worked out here, not by the loader.
            const int storedWeek = week > 1000 ? week - 1000 : week == 1000 ? 0 : week;
            EXPECT_NEAR(joined.raceId, storedWeek + race.track / 100.0 + race.race / 10000.0, 5e-5);
            EXPECT_EQ(joined.name, race.name);
            EXPECT_EQ(joined.grade, race.grade);
            EXPECT_EQ(joined.age, race.age);
            EXPECT_EQ(joined.sex, race.sex);
            EXPECT_EQ(joined.surface, race.surface);
            EXPECT_EQ(joined.distance, race.distance);
            EXPECT_EQ(joined.purse, race.purse);
            EXPECT_EQ(joined.winner, race.win);
            EXPECT_EQ(joined.place, race.place);
            EXPECT_EQ(joined.show, race.show);
            EXPECT_EQ(joined.winnerId, static_cast<Number>(race.winnerId));
            EXPECT_EQ(joined.owner, race.winnerOwner);
            // The winning speed: the winner's figure, plus the first digit of its ID,
            // less the last (figure 97, ID 5127: 95); none without finishers.
            const std::string id = std::to_string(race.winnerId);
            const int speed =
                race.finishers > 0 ? race.winnerFigure + (id.front() - '0') - (id.back() - '0') : 0;
            EXPECT_EQ(joined.speed, static_cast<Number>(speed));

            if (race.pageName != race.name) ++linked;
            if (race.finishers < 3) shortFields.insert(race.finishers);
            if (race.finishers > 0) idDigits.insert(std::to_string(race.winnerId).size());
        }
        records += shape.records;
        graded += static_cast<int>(races.size());
    }
    // What the loader has to cope with does come up: about one race in twelve
    // graded, linked names, races with none, one or two finishers, horse IDs of
    // many lengths.
    EXPECT_GT(graded * 16, records);
    EXPECT_LT(graded * 9, records);
    EXPECT_GT(linked, 0);
    EXPECT_EQ(shortFields, (std::set<int>{0, 1, 2}));
    EXPECT_GE(idDigits.size(), 5u);
}

TEST(GameData, ResultsFilesGiveRaceIdsInTheFormOfTheirWeek) {
    // Weeks over 1000 give the week's first race with its full race ID and every
    // other race 1000 lower; week 1000 gives all its races 1000 lower.
    struct {
        int week;
        int record;
        const char* id;
    } cases[] = {
        {601, 1, "601.0101"},     {601, 10, "601.011"},   {601, 16, "601.0201"},
        {601, 840, "601.5615"},   {999, 1, "999.0101"},   {1000, 1, "0.0101"},
        {1000, 2, "0.0102"},      {1001, 1, "1001.0101"}, {1001, 2, "1.0102"},
        {1601, 1, "1601.0101"},   {1601, 2, "601.0102"},  {1601, 16, "601.0201"},
        {1601, 1290, "601.8615"}, {102, 11, "102.0201"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> ids =
            raceIdFields(game().results(c.week), racesPerWeek(c.week).records);
        EXPECT_EQ(ids.at(c.record - 1), c.id) << "week " << c.week << " record " << c.record;
    }
}

TEST(GameData, TracksAndCardsOfEveryWeekAreThoseTheLoaderReads) {
    // The stand-in server keeps its own table of the game's sizes: where it meets
    // the loader's, a wrong row on either side shows here rather than passing every
    // test that runs the two together.
    for (int week = kFirstWeek; week <= kLastWeek; ++week) {
        const WeekCards cards = weekCards(week);
        const WeekShape shape = racesPerWeek(week);
        ASSERT_EQ(cards.races, shape.records) << "week " << week;
        ASSERT_EQ(cards.racesPerTrack, shape.racesPerTrack) << "week " << week;
        ASSERT_EQ(cards.tracks, shape.tracks) << "week " << week;
    }
    // A few weeks worked out by hand: the first and last week of some sizes.
    struct {
        int week;
        int tracks;
        int racesPerTrack;
    } cases[] = {{1, 14, 10},    {102, 14, 10},  {103, 16, 10},  {333, 30, 10},
                 {334, 32, 12},  {578, 56, 12},  {579, 56, 15},  {601, 56, 15},
                 {1000, 72, 15}, {1543, 82, 15}, {1544, 86, 15}, {2023, 86, 15}};
    for (const auto& c : cases) {
        const WeekCards cards = weekCards(c.week);
        EXPECT_EQ(cards.tracks, c.tracks) << "week " << c.week;
        EXPECT_EQ(cards.racesPerTrack, c.racesPerTrack) << "week " << c.week;
        EXPECT_EQ(cards.races, c.tracks * c.racesPerTrack) << "week " << c.week;
    }
}

TEST(GameData, SameSeedMakesTheSameGame) {
    const GameData same(game().seed());
    const GameData other(game().seed() + 1);
    for (int week : {601, 1601}) {
        EXPECT_EQ(same.weekPage(week), game().weekPage(week));
        EXPECT_EQ(same.results(week), game().results(week));
        EXPECT_NE(other.weekPage(week), game().weekPage(week));
        EXPECT_NE(other.results(week), game().results(week));
    }
    EXPECT_NE(game().weekPage(608), game().weekPage(601));
}

TEST(GameData, HorsesOwnersAndStakesComeBackWeekAfterWeek) {
    // Fifteen weeks by the game's week step, across week 1000.
    std::map<std::string, std::set<int>> winnerWeeks, placedWeeks, ownerWeeks, nameWeeks;
    std::map<std::string, std::set<int>> nameTracks;
    for (int week = 994; week <= 994 + 14 * 7; week += 7) {
        for (const GradedRace& race : game().gradedRaces(week)) {
            nameWeeks[race.name].insert(week);
            nameTracks[race.name].insert(race.track);
            if (race.finishers == 0) continue;
            winnerWeeks[race.win].insert(week);
            ownerWeeks[race.winnerOwner].insert(week);
            for (const std::string* horse : {&race.win, &race.place, &race.show}) {
                if (!horse->empty()) placedWeeks[*horse].insert(week);
            }
        }
    }
    // How many keys come back in at least `weeks` weeks.
    auto comingBack = [](const std::map<std::string, std::set<int>>& byKey, std::size_t weeks) {
        return std::count_if(byKey.begin(), byKey.end(),
                             [weeks](const auto& entry) { return entry.second.size() >= weeks; });
    };
    EXPECT_GE(comingBack(winnerWeeks, 3), 10);
    EXPECT_GE(comingBack(placedWeeks, 5), 10);
    EXPECT_GE(comingBack(ownerWeeks, 5), 10);
    EXPECT_GE(comingBack(nameWeeks, 4), 10);
    for (const auto& [name, tracks] : nameTracks) {
        EXPECT_EQ(tracks.size(), 1u) << name << " moved to another track";
    }
}

TEST(GameData, WritesTheResultsFileOfEveryWeekOfARange) {
    hoofmark::testing::TempDir dir;
    EXPECT_EQ(writeResultsFiles(game(), dir.path() / "demo" / "weeks", 999, 1001), 3);
    for (int week : {999, 1000, 1001}) {
        EXPECT_EQ(dir.read("demo/weeks/" + std::to_string(week) + ".zip"), game().results(week));
    }
    EXPECT_THROW(writeResultsFiles(game(), dir.path(), 2023, 2024), std::invalid_argument);
}

}  // namespace
}  // namespace hoofmark::gameserver
