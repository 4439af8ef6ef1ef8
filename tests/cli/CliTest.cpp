// hoofmark-cli run as a program against the stand-in game server on a free port
// of 127.0.0.1, its rows checked against the races the made-up game ran: each
// search, the formats, prompts, exit statuses and the user's locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "XmlCheck.h"

namespace hoofmark::clitest {
namespace {

TEST_F(CliTest, EachSearchListsTheRacesTheGameRan) {
    const gameserver::GradedRace first = placedRace();
    const gameserver::GradedRace other = data.gradedRaces(601).at(3);
    const std::string horse = first.win;
    const auto all = [](const gameserver::GradedRace&) { return true; };
    struct {
        std::vector<std::string> args;
        std::vector<Row> rows;
    } cases[] = {
        {{"week", "601", "615"}, expected({601, 608, 615}, all)},
        {{"g1", "1595", "1609"},
         expected({1595, 1602, 1609}, [](const auto& race) { return race.grade == "G1"; })},
        // Across week 1000: each race ID in the form of its own week.
        {{"track", "993", "1007", std::to_string(other.track)},
         expected({993, 1000, 1007}, [&](const auto& race) { return race.track == other.track; })},
        {{"horse", "601", "650", horse},
         expected({601, 608, 615, 622, 629, 636, 643, 650},
                  [&](const auto& race) {
                      return race.win == horse || race.place == horse || race.show == horse;
                  })},
        {{"race", "601", "629", first.name},
         expected({601, 608, 615, 622, 629},
                  [&](const auto& race) { return race.name == first.name; })},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--format", "tsv"});
        const testing::Finished run = cli(args);
        EXPECT_EQ(run.exitStatus, 0) << c.args[0] << ": " << run.err;
        EXPECT_EQ(run.err, "Done: Done!\n") << c.args[0];
        EXPECT_GE(c.rows.size(), 2u) << c.args[0];  // the case shows something
        EXPECT_EQ(rowsOf(run.out), c.rows) << c.args[0];
    }
}

TEST_F(CliTest, CsvTsvAndTableCarryTheSameRows) {
    const testing::Finished tsv = cli({"--format", "tsv", "week", "601", "615"});
    const testing::Finished csv = cli({"week", "601", "615"});
    const testing::Finished table = cli({"--format=table", "week", "601", "615"});
    for (const testing::Finished* run : {&tsv, &csv, &table}) EXPECT_EQ(run->exitStatus, 0);

    const std::vector<Row> rows = parseTsv(tsv.out);
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "Race Name");
    EXPECT_EQ(rows[0].size(), 14u);
    EXPECT_EQ(parseCsv(csv.out), rows);

    // The table's columns line up: each race ID starts under its header.
    std::istringstream lines(table.out);
    std::vector<std::string> tableLines;
    for (std::string line; std::getline(lines, line);) tableLines.push_back(line);
    ASSERT_EQ(tableLines.size(), rows.size());
    const std::size_t idColumn = tableLines[0].find("Race ID (add a 1)");
    ASSERT_NE(idColumn, std::string::npos);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(tableLines[i].compare(idColumn - 2, 2 + rows[i][1].size(), "  " + rows[i][1]), 0)
            << tableLines[i];
    }
}

TEST_F(CliTest, PromptsAreAnsweredFromStandardInput) {
    const std::string horse = placedRace().win;
    const testing::Finished boxes = cli({"horse", "601", "615", horse});
    const testing::Finished asked = cli({"horse", "601", "", horse}, "601\n615\n");
    EXPECT_EQ(asked.exitStatus, 0);
    EXPECT_EQ(asked.out, boxes.out);
    EXPECT_EQ(asked.err,
              "First Week: Please Enter First week of search\n"
              "Week: Please Enter most recent week\n"
              "Done: Done!\n");

    // A reversed range is refused and asked for again; end of input cancels.
    const testing::Finished cancelled = cli({"race", "615", "601", "Derby"}, "601\n");
    EXPECT_EQ(cancelled.exitStatus, 1);
    EXPECT_EQ(cancelled.err,
              "ERROR!!: Invalid week selection.  Try again.\n"
              "First Week: Please Enter First week of search\n"
              "Week: Please Enter most recent week\n");
    EXPECT_EQ(parseTsv(cancelled.out).size(), 1u);  // the header only
}

TEST_F(CliTest, RefusedEntriesFailedWeeksAndUsageErrorsHaveTheirExitStatus) {
    std::filesystem::remove(dir.path() / "608.zip");
    const testing::Finished failed = cli({"--format", "tsv", "week", "601", "615"});
    EXPECT_EQ(failed.exitStatus, 2);
    EXPECT_EQ(failed.err.rfind("ERROR!!: Week 608 could not be loaded from the results file ", 0),
              0u)
        << failed.err;
    EXPECT_EQ(rowsOf(failed.out), expected({601}, [](const auto&) { return true; }));

    const testing::Finished refused = cli({"week", "", "615"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "ERROR!!: Please enter the weeks of search!\n");

    const std::vector<std::vector<std::string>> usageErrors{
        {},
        {"week", "601"},
        {"bogus", "601", "615"},
        {"--format", "xml", "week", "601", "615"},
        {"week", "601", "615", "x", "y"},
        {"--quiet", "week", "601", "615"},
        {"--read-ahead", "0", "week", "601", "615"},
        {"--read-ahead=9", "week", "601", "615"},
        {"--chart", "", "week", "601", "615"},
    };
    const testing::Finished version = cli({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "hoofmark-cli 3.6.0\n");

    for (const auto& args : usageErrors) {
        const testing::Finished usage = cli(args);
        EXPECT_EQ(usage.exitStatus, 64) << ::testing::PrintToString(args);
        EXPECT_EQ(usage.out, "");
        EXPECT_NE(usage.err.find("Usage: hoofmark-cli"), std::string::npos);
    }
}

// The locale comes from LC_ALL on POSIX; on Windows from the user's Region setting,
// which a child of a wine program takes from its parent (tests/windows/compare-cli.sh
// starts wine with German and French ones).
#ifndef _WIN32
TEST_F(CliTest, TheUsersLocaleReadsTheWeeksAndWritesTheNumbers) {
    auto run = [&](const char* locale, std::vector<std::string> args) {
        args.insert(args.begin(), {"--server", serverAddress});
        return testing::runProgram(
            HOOFMARK_CLI, args, dir.path(), "",
            {{"LC_ALL", locale}, {"HOOFMARK_SERVER", ""}, {"HOOFMARK_CACHE_DIR", "off"}});
    };
    // German: a decimal comma in the week typed, and in every number shown.
    const testing::Finished german =
        run("de_DE.UTF-8", {"--format", "tsv", "week", "601,0", "601"});
    ASSERT_EQ(german.exitStatus, 0) << german.err;
    const Row first = parseTsv(german.out).at(1);
    const gameserver::GradedRace race = data.gradedRaces(601).front();
    auto withComma = [](std::string text) {
        std::replace(text.begin(), text.end(), '.', ',');
        return text;
    };
    EXPECT_EQ(first.at(0), race.name);
    EXPECT_EQ(first.at(1), withComma(race.raceIdText));
    EXPECT_EQ(first.at(4), withComma(race.distance) + "f");
    EXPECT_NE(first.at(13).find(','), std::string::npos) << first.at(13);  // the speed figure
    // The same week in the C locale's format is no number there.
    const testing::Finished plain = run("C", {"week", "601,0", "601"});
    EXPECT_EQ(plain.exitStatus, 1);
    EXPECT_EQ(plain.err, "ERROR!!: Please enter the weeks of search!\n");
}
#endif

TEST_F(CliTest, NegativeWeeksEndInAFailedLoadAndBlanksAroundWeeksAreAllowed) {
    const std::string horse = placedRace().win;
    const std::string negativePage = serverAddress + "/hr/runtime/week.asp?week=-5";
    const std::string failed = "ERROR!!: Week -5 could not be loaded from the week page " +
                               negativePage +
                               ": the game server answered with HTTP status 404 (Not Found).\n";
    const std::string invalid =
        "ERROR!!: Invalid week selection.  Try again.\n"
        "First Week: Please Enter First week of search\n";
    const testing::Finished weeks = cli({"week", "601", "615"});
    const testing::Finished placings = cli({"horse", "601", "615", horse});
    struct {
        std::vector<std::string> args;
        int exitStatus;
        std::string err;
        const std::string* out;  // none: the header only
    } cases[] = {
        // A negative range is a range like any other: its first week is asked for
        // and the game server has no such week.
        {{"week", "-5", "-3"}, 2, failed, nullptr},
        {{"g1", "-5", "-3"}, 2, failed, nullptr},
        {{"track", "-5", "-3", "3"}, 2, failed, nullptr},
        {{"horse", "-5", "-3", horse}, 2, failed, nullptr},
        {{"race", "-5", "-3", "Derby"}, 2, failed, nullptr},
        // Reversed, it holds no week; the horse and race searches refuse it and ask
        // again, and the end of input cancels.
        {{"week", "-3", "-5"}, 0, "Done: Done!\n", nullptr},
        {{"horse", "-3", "-5", horse}, 1, invalid, nullptr},
        {{"race", " -3", "-5 ", "Derby"}, 1, invalid, nullptr},
        // Blanks around a week are allowed; inside it or alone they are no number.
        {{"week", " 601 ", "\t615\t"}, 0, "Done: Done!\n", &weeks.out},
        {{"horse", "  601", "615  ", horse}, 0, "Done: Done!\n", &placings.out},
        {{"week", " ", "615"}, 1, "ERROR!!: Please enter the weeks of search!\n", nullptr},
        {{"week", "6 01", "615"}, 1, "ERROR!!: Please enter the weeks of search!\n", nullptr},
        {{"race", "601", "6 15", "Derby"}, 1, invalid, nullptr},
    };
    ASSERT_EQ(weeks.exitStatus, 0);
    ASSERT_EQ(placings.exitStatus, 0);
    const std::string header = cli({"week", "615", "601"}).out;
    ASSERT_EQ(parseCsv(header).size(), 1u);
    for (const auto& c : cases) {
        const std::string name = ::testing::PrintToString(c.args);
        const testing::Finished run = cli(c.args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << name << ": " << run.err;
        EXPECT_EQ(run.err, c.err) << name;
        EXPECT_EQ(run.out, c.out ? *c.out : header) << name;
    }
}

TEST_F(CliTest, ChartIsAnSvgFileWithOneMarkPerListedRaceWithAWinner) {
    const gameserver::GradedRace first = placedRace();
    const gameserver::GradedRace other = data.gradedRaces(601).at(3);
    const std::vector<std::vector<std::string>> searches{
        {"week", "601", "615"},
        {"g1", "1595", "1609"},
        {"track", "993", "1007", std::to_string(other.track)},
        {"horse", "601", "650", first.win},
        {"race", "601", "629", first.name},
    };
    int leftOut = 0;
    for (const auto& search : searches) {
        const std::filesystem::path file = dir.path() / (search[0] + ".svg");
        std::vector<std::string> args{"--format", "tsv", "--chart", file.string()};
        args.insert(args.end(), search.begin(), search.end());
        const testing::Finished run = cli(args);
        ASSERT_EQ(run.exitStatus, 0) << search[0] << ": " << run.err;
        int winners = 0;
        int without = 0;
        for (const Row& row : rowsOf(run.out)) (row.at(3).empty() ? without : winners) += 1;
        ASSERT_GT(winners, 0) << search[0];
        leftOut += without;
        const std::string svg = testing::TempDir::readFile(file);
        const testing::XmlCheck check = testing::checkXml(svg);
        EXPECT_TRUE(check.wellFormed()) << search[0] << ": " << check.error;
        EXPECT_EQ(check.root, "svg") << search[0];
        EXPECT_EQ(check.classCount("mark"), winners) << search[0];
        // Races without finishers are said to be left out.
        EXPECT_EQ(check.classCount("note"), without > 0 ? 1 : 0) << search[0];
        if (without > 0) {
            EXPECT_NE(svg.find("Not shown: " + std::to_string(without) + " race"),
                      std::string::npos)
                << search[0];
        }
    }
    EXPECT_GT(leftOut, 0);  // the weeks hold races without finishers

    // A chart that cannot be written fails the run as rows that cannot be written do.
    const testing::Finished lost =
        cli({"--chart", (dir.path() / "no such folder" / "c.svg").string(), "week", "601", "601"});
    EXPECT_EQ(lost.exitStatus, 74);
    EXPECT_NE(lost.err.find("the chart could not be written"), std::string::npos) << lost.err;
    EXPECT_EQ(lost.err.find("Done!"), std::string::npos) << lost.err;
}

TEST_F(CliTest, DashCRunsAsIfStartedInTheFolder) {
    // Started elsewhere with -C, the same bytes, messages and exit status as when
    // started in the results folder; weekpage.txt lands there and not where it was
    // started.
    testing::TempDir elsewhere;
    const std::vector<std::string> search{"--format", "tsv", "week", "601", "615"};
    const testing::Finished inFolder = cli(search);
    std::filesystem::remove(dir.path() / "weekpage.txt");
    std::vector<std::string> withC{"-C", dir.path().string()};
    withC.insert(withC.end(), search.begin(), search.end());
    withC.insert(withC.begin(), {"--server", serverAddress});
    const testing::Finished fromElsewhere = testing::runProgram(
        HOOFMARK_CLI, withC, elsewhere.path(), "",
        {{"LC_ALL", "C"}, {"HOOFMARK_SERVER", ""}, {"HOOFMARK_CACHE_DIR", "off"}});
    EXPECT_EQ(fromElsewhere.exitStatus, inFolder.exitStatus);
    EXPECT_EQ(fromElsewhere.out, inFolder.out);
    EXPECT_EQ(fromElsewhere.err, inFolder.err);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "weekpage.txt"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "weekpage.txt"));
    // A folder that is not there is a usage error.
    const testing::Finished nowhere = testing::runProgram(
        HOOFMARK_CLI, {"-C", (elsewhere.path() / "nowhere").string(), "week", "601", "601"},
        elsewhere.path());
    EXPECT_EQ(nowhere.exitStatus, 64);
    EXPECT_NE(nowhere.err.find("cannot run in"), std::string::npos) << nowhere.err;
}

}  // namespace
}  // namespace hoofmark::clitest
