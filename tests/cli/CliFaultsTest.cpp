// hoofmark-cli run as a program when things go wrong or differ: pages fetched
// ahead, output that cannot be written, hostile names, the page cache, and files
// outside the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"

namespace hoofmark::clitest {
namespace {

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

// Through bash, /dev/full and SIGPIPE: POSIX only (tests/windows/compare-cli.sh
// shows a reader that stops early on Windows).
#ifndef _WIN32
TEST_F(CliTest, RowsThatCannotBeWrittenEndTheRunWith74AndNeverDone) {
    auto shell = [&](const std::string& script) {
        return testing::runProgram(
            "/bin/bash", {"-c", script, HOOFMARK_CLI, serverAddress}, dir.path(), "",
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
#endif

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
        args.insert(args.begin(), {"--server", serverAddress});
        return testing::runProgram(HOOFMARK_CLI, args, dir.path(), "",
                                   {{"LC_ALL", "C"},
                                    {"HOOFMARK_SERVER", ""},
                                    {"HOOFMARK_CACHE_DIR", cache.path().string()}});
    };
    const testing::Finished first = cached({"week", "601", "650"});
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    // One page a week that loaded.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.path()), {}), 8);

#ifndef _WIN32
    // (On Windows the stand-in server is the Linux build's, shared by every test:
    // it stays.)
    // With the server gone, the same search still lists the same rows, and
    // weekpage.txt still holds each week's page.
    stopServer();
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
#endif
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
        // Windows's own.
        {"USERPROFILE", home.string()},
        {"APPDATA", (home / "AppData" / "Roaming").string()},
        {"LOCALAPPDATA", (home / "AppData" / "Local").string()},
        {"TEMP", tmp.string()},
        {"TMP", tmp.string()},
        {"LC_ALL", "C"},
        {"HOOFMARK_SERVER", ""},
        // The page cache, the one folder outside that a search writes, is tested
        // on its own.
        {"HOOFMARK_CACHE_DIR", "off"},
    };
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
        args.insert(args.begin(), {"--server", serverAddress});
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
}  // namespace hoofmark::clitest
