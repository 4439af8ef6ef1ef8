// hoofmark-cli run as a program against the stand-in game server on a free port
// of 127.0.0.1, its rows checked against the races the made-up game ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "GameData.h"
#include "GameServer.h"
#include "Numbers.h"
#include "Subprocess.h"
#include "WeekFixtures.h"

namespace hoofmark {
namespace {

using gameserver::GameData;
using Row = std::vector<std::string>;

std::vector<Row> parseTsv(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Row row;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
             start = tab + 1) {
            row.push_back(line.substr(start, tab - start));
        }
        row.push_back(line.substr(start));
        rows.push_back(row);
    }
    return rows;
}

// RFC 4180, as a spreadsheet reads it.
std::vector<Row> parseCsv(const std::string& text) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

// The race ID as the grid shows a race of the given week.
std::string shownRaceId(int week, int track, int race) {
    const double full = fullRaceId(week, track, race);
    if (week <= 1000 && full > 1000) return fixedText(full - 1000, 4);
    return fixedText(full, 4);
}

// Name, race ID, grade, winner, place, show and winner's ID of a row.
Row essentials(const Row& row) {
    return {row.at(0), row.at(1), row.at(6), row.at(7), row.at(8), row.at(9), row.at(10)};
}

class CliTest : public ::testing::Test {
  protected:
    CliTest() : server(data) {
        port = server.bind("127.0.0.1", 0);
        listening = std::thread([this] { server.listen(); });
        for (int week :
             {601, 608, 615, 622, 629, 636, 643, 650, 993, 1000, 1007, 1595, 1602, 1609}) {
            gameserver::writeResultsFiles(data, dir.path(), week, week);
        }
    }
    ~CliTest() override {
        server.stop();
        listening.join();
    }

    testing::Finished cli(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--server", "http://127.0.0.1:" + std::to_string(port)});
        return testing::runProgram(
            HOOFMARK_CLI, args, dir.path(), input,
            {{"LC_ALL", "C"}, {"HOOFMARK_SERVER", ""}, {"HOOFMARK_CACHE_DIR", "off"}});
    }

    // The rows the game's graded races of the weeks give, where keep says so.
    template <class Keep>
    std::vector<Row> expected(std::initializer_list<int> weeks, Keep keep) const {
        std::vector<Row> rows;
        for (int week : weeks) {
            for (const gameserver::GradedRace& race : data.gradedRaces(week)) {
                if (!keep(race)) continue;
                rows.push_back({race.name, shownRaceId(week, race.track, race.race), race.grade,
                                race.win, race.place, race.show,
                                race.finishers > 0 ? std::to_string(race.winnerId) : ""});
            }
        }
        return rows;
    }
    // A graded race of week 601 with three placed horses.
    gameserver::GradedRace placedRace() const {
        for (const gameserver::GradedRace& race : data.gradedRaces(601)) {
            if (race.finishers >= 3) return race;
        }
        throw std::logic_error("week 601 has no graded race with three finishers");
    }
    static std::vector<Row> rowsOf(const std::string& tsv) {
        std::vector<Row> rows;
        for (const Row& row : parseTsv(tsv)) rows.push_back(essentials(row));
        rows.erase(rows.begin());  // the header
        return rows;
    }

    GameData data;
    gameserver::GameServer server;
    int port = 0;
    std::thread listening;
    testing::TempDir dir;
};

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
        {"--verbose", "week", "601", "615"},
        {"--read-ahead", "0", "week", "601", "615"},
        {"--read-ahead=9", "week", "601", "615"},
    };
    const testing::Finished version = cli({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "hoofmark-cli 3.2.525\n");

    for (const auto& args : usageErrors) {
        const testing::Finished usage = cli(args);
        EXPECT_EQ(usage.exitStatus, 64) << ::testing::PrintToString(args);
        EXPECT_EQ(usage.out, "");
        EXPECT_NE(usage.err.find("Usage: hoofmark-cli"), std::string::npos);
    }
}

TEST_F(CliTest, PagesFetchedAheadChangeNothingOfWhatASearchPrintsOrSaves) {
    // Weeks 2009, 2016, 2023 and 2030 by the week step; the game ends at week 2023,
    // so the server has no page for week 2030.
    gameserver::writeResultsFiles(data, dir.path(), 2009, 2023);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> missingResults;
        int exitStatus;
        const char* failedWeek;  // the week the message names, if any
    } cases[] = {
        {"done", {"week", "601", "650"}, {}, 0, ""},
        // A page that fails after weeks that loaded, with later weeks asked ahead.
        {"page_fails_in_the_middle", {"week", "2009", "2044"}, {}, 2, "2030"},
        // The walk stops at a week whose results file is missing, while a later
        // page, fetched ahead, failed too: only the week reached is reported.
        {"failure_ahead_never_reached", {"g1", "2009", "2030"}, {"2016.zip"}, 2, "2016"},
        {"horse_search_fails_in_the_middle",
         {"horse", "2009", "2037", placedRace().win},
         {},
         2,
         "2030"},
    };
    for (const Case& c : cases) {
        for (const std::string& file : c.missingResults) std::filesystem::remove(dir.path() / file);
        std::optional<testing::Finished> oneAtATime;
        std::string savedOneAtATime;
        for (const char* readAhead : {"1", "4", "8"}) {
            std::vector<std::string> args{"--read-ahead", readAhead};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const testing::Finished run = cli(args);
            const std::string saved = dir.read("weekpage.txt");
            EXPECT_EQ(run.exitStatus, c.exitStatus) << c.name << " " << readAhead << run.err;
            if (*c.failedWeek) {
                EXPECT_NE(run.err.find(std::string("ERROR!!: Week ") + c.failedWeek),
                          std::string::npos)
                    << c.name << " " << readAhead << ": " << run.err;
            }
            if (!oneAtATime) {
                oneAtATime = run;
                savedOneAtATime = saved;
                continue;
            }
            EXPECT_EQ(run.out, oneAtATime->out) << c.name << " " << readAhead;
            EXPECT_EQ(run.err, oneAtATime->err) << c.name << " " << readAhead;
            EXPECT_EQ(saved, savedOneAtATime) << c.name << " " << readAhead;
        }
        gameserver::writeResultsFiles(data, dir.path(), 2009, 2023);
    }
}

TEST_F(CliTest, RowsThatCannotBeWrittenEndTheRunWith74AndNeverDone) {
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    auto shell = [&](const std::string& script) {
        return testing::runProgram(
            "/bin/bash", {"-c", script, HOOFMARK_CLI, address}, dir.path(), "",
            {{"LC_ALL", "C"}, {"HOOFMARK_SERVER", ""}, {"HOOFMARK_CACHE_DIR", "off"}});
    };
    // A full disk.
    const testing::Finished full = shell("\"$0\" --server \"$1\" week 601 650 > /dev/full");
    EXPECT_EQ(full.exitStatus, 74);
    EXPECT_EQ(full.err, "hoofmark-cli: the rows could not be written (No space left on device)\n");

    // A reader that stops after the first line: the run ends quietly, by SIGPIPE as
    // other tools do; the rows are more than the pipe holds.
    for (int week = 657; week <= 706; week += 7) {
        gameserver::writeResultsFiles(data, dir.path(), week, week);
    }
    const testing::Finished head = shell(
        "\"$0\" --server \"$1\" --format table week 601 706 | head -n 1; "
        "echo \"status ${PIPESTATUS[0]}\"");
    EXPECT_EQ(head.out.substr(0, 9), "Race Name");
    EXPECT_NE(head.out.find("status 141"), std::string::npos) << head.out;
    EXPECT_EQ(head.err, "");
}

TEST_F(CliTest, ControlCharactersInNamesNeverReachTheTerminal) {
    // A horse's name with an escape sequence that would set the terminal's title
    // and clear its screen.
    std::string results = dir.read("601.zip");
    const gameserver::GradedRace winner = placedRace();
    const std::string hostile = "Evil\x1b]0;owned\x07\x1b[2J";
    std::size_t at = 0;
    while ((at = results.find(winner.win, at)) != std::string::npos) {
        results.replace(at, winner.win.size(), hostile);
        at += hostile.size();
    }
    dir.write("601.zip", results);
    for (const char* format : {"csv", "tsv", "table"}) {
        const testing::Finished run = cli({"--format", format, "horse", "601", "601", hostile});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("Evil?]0;owned??[2J"), std::string::npos) << format;
        for (const std::string& text : {run.out, run.err}) {
            EXPECT_EQ(text.find('\x1b'), std::string::npos) << format;
            EXPECT_EQ(text.find('\x07'), std::string::npos) << format;
        }
    }
}

TEST_F(CliTest, WeeksThatLoadedAreSearchedAgainFromThePageCache) {
    testing::TempDir cache;
    auto cached = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--server", "http://127.0.0.1:" + std::to_string(port)});
        return testing::runProgram(HOOFMARK_CLI, args, dir.path(), "",
                                   {{"LC_ALL", "C"},
                                    {"HOOFMARK_SERVER", ""},
                                    {"HOOFMARK_CACHE_DIR", cache.path().string()}});
    };
    const testing::Finished first = cached({"week", "601", "650"});
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    // One page a week that loaded.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.path()), {}), 8);

    // With the server gone, the same search still lists the same rows, and
    // weekpage.txt still holds each week's page.
    server.stop();
    listening.join();
    std::filesystem::remove(dir.path() / "weekpage.txt");
    const testing::Finished second = cached({"week", "601", "650"});
    EXPECT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(dir.read("weekpage.txt"), data.weekPage(650) + "\r\n");

    // --no-cache asks the server, which is gone; a week not kept is asked too.
    const testing::Finished fetched = cached({"--no-cache", "week", "601", "601"});
    EXPECT_EQ(fetched.exitStatus, 2);
    EXPECT_NE(fetched.err.find("refused the connection"), std::string::npos) << fetched.err;
    const testing::Finished notKept = cached({"week", "993", "993"});
    EXPECT_EQ(notKept.exitStatus, 2);
    listening = std::thread([] {});  // for the fixture's end
}

TEST_F(CliTest, TheUsersLocaleReadsTheWeeksAndWritesTheNumbers) {
    auto run = [&](const char* locale, std::vector<std::string> args) {
        args.insert(args.begin(), {"--server", "http://127.0.0.1:" + std::to_string(port)});
        return testing::runProgram(HOOFMARK_CLI, args, dir.path(), "",
                                   {{"LC_ALL", locale}, {"HOOFMARK_SERVER", ""},
                                    {"HOOFMARK_CACHE_DIR", "off"}});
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

TEST_F(CliTest, NegativeWeeksEndInAFailedLoadAndBlanksAroundWeeksAreAllowed) {
    const std::string horse = placedRace().win;
    const std::string negativePage =
        "http://127.0.0.1:" + std::to_string(port) + "/hr/runtime/week.asp?week=-5";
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

// A time of last change, as a number that a failure can print.
long long changed(const std::filesystem::path& path) {
    return std::filesystem::last_write_time(path).time_since_epoch().count();
}

// Every entry below a folder, except below `skipped`, with its size and time of
// last change.
using Listing = std::map<std::string, std::pair<std::uintmax_t, long long>>;
Listing listing(const std::filesystem::path& folder, const std::filesystem::path& skipped = {}) {
    Listing entries;
    for (auto it = std::filesystem::recursive_directory_iterator(folder);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::uintmax_t size = it->is_regular_file() ? it->file_size() : 0;
        entries[it->path().lexically_relative(folder).string()] = {size, changed(it->path())};
        if (it->path() == skipped) it.disable_recursion_pending();
    }
    return entries;
}

TEST_F(CliTest, SearchesChangeNoFileOutsideTheWorkingDirectory) {
    testing::TempDir outer;
    const std::filesystem::path home = outer.path() / "home";
    const std::filesystem::path tmp = outer.path() / "tmp";
    const std::filesystem::path run = outer.path() / "run";
    const std::filesystem::path work = outer.path() / "work";
    for (const auto& folder : {home, tmp, run, work}) std::filesystem::create_directory(folder);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    outer.write("home/.profile", "# nothing\n");
    outer.write("tmp/left.txt", "left by another program\n");
    // Week 608's results file is missing.
    gameserver::writeResultsFiles(data, work, 601, 601);
    gameserver::writeResultsFiles(data, work, 615, 615);
    const std::map<std::string, std::string> env{
        {"HOME", home.string()},
        {"TMPDIR", tmp.string()},
        {"XDG_RUNTIME_DIR", run.string()},
        // Left out, so that they default to folders in HOME.
        {"XDG_CONFIG_HOME", ""},
        {"XDG_CACHE_HOME", ""},
        {"XDG_DATA_HOME", ""},
        {"XDG_STATE_HOME", ""},
        {"LC_ALL", "C"},
        {"HOOFMARK_SERVER", ""},
        // The page cache, the one folder outside that a search writes, is tested
        // on its own.
        {"HOOFMARK_CACHE_DIR", "off"},
    };
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    const std::string race = placedRace().name;
    // The working directory itself changes: the week page is written into it.
    auto outside = [&] {
        Listing entries = listing(outer.path(), work);
        entries.erase("work");
        return std::pair(changed(outer.path()), entries);
    };
    const auto outsideBefore = outside();
    const Listing workBefore = listing(work);

    struct {
        std::vector<std::string> args;
        std::string input;
        int exitStatus;
    } runs[] = {
        {{"week", "601", "615"}, "", 2},               // week 608 fails
        {{"week", "", "615"}, "", 1},                  // refused
        {{"horse", "", "", placedRace().win}, "", 1},  // prompt cancelled
        {{"week", "-5", "-3"}, "", 2},                 // no such week
        {{"g1", "601", "601"}, "", 0},                 // done
        {{"race", "", "", race}, "601\n601\n", 0},     // done after the prompts
    };
    for (const auto& r : runs) {
        std::vector<std::string> args = r.args;
        args.insert(args.begin(), {"--server", address});
        const testing::Finished finished =
            testing::runProgram(HOOFMARK_CLI, args, work, r.input, env);
        EXPECT_EQ(finished.exitStatus, r.exitStatus)
            << ::testing::PrintToString(r.args) << ": " << finished.err;
    }

    EXPECT_EQ(outside(), outsideBefore);
    // The working directory holds its results files as they were, and the week
    // page last loaded.
    Listing workAfter = listing(work);
    EXPECT_EQ(workAfter.erase("weekpage.txt"), 1u);
    EXPECT_EQ(workAfter, workBefore);
    EXPECT_EQ(workBefore.size(), 2u);
}

}  // namespace
}  // namespace hoofmark
