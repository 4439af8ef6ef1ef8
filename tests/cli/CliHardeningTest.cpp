// hoofmark-cli run as a program against servers that misbehave on purpose: answers
// nobody asked for, and addresses that carry a user name and password in every
// spelling.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"
#include "PageCache.h"
#include "StrayServer.h"
#include "TestFiles.h"
#include "WeekLoader.h"

namespace hoofmark::clitest {
namespace {

// The eight weeks the first test searches, 601 to 650 in steps of seven, each of whose kept page
// is checked after a cached run.
constexpr int kWeeks[] = {601, 608, 615, 622, 629, 636, 643, 650};

TEST_F(CliTest, AnswersNobodyAskedForAreNeverReadAsPages) {
    const std::vector<Row> expectedRows =
        expected({601, 608, 615, 622, 629, 636, 643, 650},
                 [](const gameserver::GradedRace&) { return true; });
    // The stray server answers a target by taking the number after "week=" (five characters) and
    // sending that week's page, so "...?week=608" gets data.weekPage(608); a target without
    // "week=" gets an empty answer.
    testing::StrayServer stray(
        [this](const std::string& target) {
            const std::size_t week = target.find("week=");
            return week == std::string::npos ? std::string()
                                             : data.weekPage(std::stoi(target.substr(week + 5)));
        },
        testing::StrayServer::Stray::RightAfterEachAnswer);
    // One cache folder per read-ahead value, named by it, so the cached runs of 1, 4 and 8 never
    // find pages kept by one another.
    testing::TempDir cacheRoot;
    // Six runs in all: each read-ahead value once with the cache off, then once with its own
    // cache.
    for (const char* readAhead : {"1", "4", "8"}) {
        for (bool cached : {false, true}) {
            const std::string what =
                std::string("read-ahead ") + readAhead + (cached ? ", cached" : "");
            const std::filesystem::path cacheDir = cacheRoot.path() / readAhead;
            const testing::Finished run =
                testing::runProgram(HOOFMARK_CLI,
                                    {"--server", stray.address(), "--format", "tsv", "--read-ahead",
                                     readAhead, "week", "601", "650"},
                                    dir.path(), "",
                                    {{"LC_ALL", "C"},
                                     {"HOOFMARK_SERVER", ""},
                                     {"HOOFMARK_CACHE_DIR", cached ? cacheDir.string() : "off"}});
            EXPECT_EQ(run.exitStatus, 0) << what << ": " << run.err;
            EXPECT_EQ(rowsOf(run.out), expectedRows) << what;
            // Only cached runs go on: each week's kept page, found under the server's address,
            // kWeekPagePath and the week, must equal the page exactly, so no stray bytes were kept
            // as part of a page.
            if (!cached) continue;
            const PageCache cache(cacheDir);
            for (int week : kWeeks) {
                const auto kept =
                    cache.read(stray.address() + kWeekPagePath + std::to_string(week));
                EXPECT_TRUE(kept && *kept == data.weekPage(week)) << what << ", week " << week;
            }
        }
    }
}

TEST_F(CliTest, AUserNameAndPasswordNeverReachAMessageOrTheCache) {
    const std::string host = serverAddress.substr(std::string("http://").size());
    testing::TempDir cacheRoot;
    // Six spellings: an extra slash before the name, and a slash, hash, question mark or
    // percent-encoded slash inside the password; the last address also has an upper-case scheme
    // and a trailing "/.".
    for (const std::string& address :
         {"http:///alice:S3cret@" + host, "http://alice:S3/cret@" + host,
          "http://alice:S3#cret@" + host, "http://alice:S3?cret@" + host,
          "http://alice:S3%2Fcret@" + host, "HTTP://alice:S3cret@" + host + "/."}) {
        // Week 9999 is no week of the game's: its message names the address.
        for (const char* week : {"601", "9999"}) {
            // Before each run the folder holds week 601's results file and a 9999.zip that holds
            // nothing.
            gameserver::writeResultsFiles(data, dir.path(), 601, 601);
            dir.write("9999.zip", "");
            const testing::Finished run = testing::runProgram(
                HOOFMARK_CLI, {"--server", address, "week", week, week}, dir.path(), "",
                {{"LC_ALL", "C"},
                 {"HOOFMARK_SERVER", ""},
                 {"HOOFMARK_CACHE_DIR", cacheRoot.path().string()}});
            // "S3" begins every spelling of the password, so this catches it whole or cut short;
            // both checks run for both weeks.
            EXPECT_EQ(run.err.find("S3"), std::string::npos) << address << ": " << run.err;
            EXPECT_EQ(run.err.find("alice"), std::string::npos) << address << ": " << run.err;
            // Only week 9999 must fail, so the checks above read a message that names the address
            // rather than an empty one.
            if (std::string(week) == "9999") {
                EXPECT_NE(run.err.find("ERROR!!"), std::string::npos) << address << ": " << run.err;
            }
        }
    }
    // Every regular file the twelve runs (six addresses, two weeks) left in the shared cache must
    // hold neither part either.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cacheRoot.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string kept = testing::TempDir::readFile(entry.path());
        EXPECT_EQ(kept.find("S3"), std::string::npos) << entry.path();
        EXPECT_EQ(kept.find("alice"), std::string::npos) << entry.path();
    }
}

TEST_F(CliTest, ABadCacheMaximumOrAChartThatIsNoFileStopsTheRunBeforeTheSearch) {
    // A unit with a long name or a space, an exponent, hex, a negative size and a blank are all
    // refused; the maximum is checked even with the cache off.
    for (const char* limit : {"16MB", "16 M", "1e99", "0x10", "-5M", " "}) {
        const testing::Finished run = testing::runProgram(
            HOOFMARK_CLI, {"--server", serverAddress, "week", "601", "601"}, dir.path(), "",
            {{"LC_ALL", "C"},
             {"HOOFMARK_SERVER", ""},
             {"HOOFMARK_CACHE_DIR", "off"},
             {"HOOFMARK_CACHE_MAX", limit}});
        EXPECT_EQ(run.exitStatus, 64) << limit;
        EXPECT_NE(run.err.find("HOOFMARK_CACHE_MAX must be"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << limit;
    }
    // A FIFO nobody reads, a device, a folder: refused before any week is searched.
    std::vector<std::filesystem::path> notFiles{dir.path()};
    // The folder itself is always tried; a FIFO only where the file system has them and one could
    // be made, and a device only where the platform gives one.
    if (testing::fileSystemHasFifos() && testing::makeFifo(dir.path() / "chart.svg"))
        notFiles.push_back(dir.path() / "chart.svg");
    if (const auto device = testing::endlessDevice()) notFiles.push_back(*device);
    for (const std::filesystem::path& chart : notFiles) {
        const testing::Finished run = cli({"--chart", chart.string(), "week", "601", "601"});
        EXPECT_EQ(run.exitStatus, 74) << chart;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << chart;
        // With no scratch page written, no week was searched.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "weekpage.txt")) << chart;
    }
}

#ifndef _WIN32
TEST_F(CliTest, AChartThatMeetsAFullDiskLeavesTheFileBeforeItAsItWas) {
    // Sixteen weeks: their chart is larger than any of their pages.
    gameserver::writeResultsFiles(data, dir.path(), 657, 706);
    const std::filesystem::path chart = dir.path() / "races.svg";
    const std::vector<std::string> search{"--chart", chart.string(), "week", "601", "706"};
    // With room: how large the chart and the scratch file are.
    ASSERT_EQ(cli(search).exitStatus, 0);
    const std::uintmax_t chartBytes = std::filesystem::file_size(chart);
    const std::uintmax_t pageBytes = std::filesystem::file_size(dir.path() / "weekpage.txt");
    // The 4096-byte margin puts the midpoint more than 2048 bytes past the page; cutting it to
    // whole 512-byte blocks loses under 512, so the limit still lets the page be written and stops
    // the chart.
    ASSERT_GT(chartBytes, pageBytes + 4096);
    // Files may grow to between the two, as a disk that fills up while the chart
    // is written: past that a write fails (the shell's limit counts 512-byte blocks).
    testing::TempDir::writeFile(chart, "the chart of an earlier run\n");
    // The shell sets the size limit in blocks, for example (40000 + 20000) / 2 / 512 = 58; it
    // ignores SIGXFSZ so a write past the limit fails instead of killing the program; exec then
    // puts the program, as $0, in its place with the rest as its arguments.
    std::vector<std::string> args{"-c",
                                  "ulimit -f " +
                                      std::to_string((chartBytes + pageBytes) / 2 / 512) +
                                      "; trap '' XFSZ; exec \"$0\" \"$@\"",
                                  HOOFMARK_CLI, "--server", serverAddress};
    args.insert(args.end(), search.begin(), search.end());
    const testing::Finished full = testing::runProgram(
        "/bin/sh", args, dir.path(), "",
        {{"LC_ALL", "C"}, {"HOOFMARK_SERVER", ""}, {"HOOFMARK_CACHE_DIR", "off"}});
    EXPECT_EQ(full.exitStatus, 74) << full.err;
    EXPECT_NE(full.err.find("the chart could not be written"), std::string::npos) << full.err;
    // The earlier chart is untouched, and no temporary file is left beside it.
    EXPECT_TRUE(testing::TempDir::readFile(chart) == "the chart of an earlier run\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}
#endif

TEST_F(CliTest, ThreeRunsAtOnceLeaveTheCacheUnderItsMaximum) {
    // Three searches of 15 weeks each, at once, on one cache of at most 2 MB that
    // their pages fill more than twice over.
    constexpr std::uintmax_t kMax = 2 * 1024 * 1024;
    const int firsts[] = {601, 706, 811};
    std::uintmax_t pages = 0;
    // Weeks 601 to 909 in steps of seven are 45 weeks, the three ranges of 15 (601–699, 706–804,
    // 811–909) put together.
    for (int week = firsts[0]; week <= firsts[2] + 98; week += 7)
        pages += data.weekPage(week).size();
    // The pages must overflow the cache, so runs have to drop kept pages while the others add
    // theirs.
    ASSERT_GT(pages, 2 * kMax);
    gameserver::writeResultsFiles(data, dir.path(), firsts[0], firsts[2] + 98);
    testing::TempDir cache;
    std::vector<testing::Finished> runs(3);
    std::vector<std::thread> running;
    for (int i = 0; i < 3; ++i) {
        // i is taken by value; each thread writes only its own slot of runs.
        running.emplace_back([&, i] {
            runs[i] =
                testing::runProgram(HOOFMARK_CLI,
                                    {"--server", serverAddress, "week", std::to_string(firsts[i]),
                                     std::to_string(firsts[i] + 98)},
                                    dir.path(), "",
                                    {{"LC_ALL", "C"},
                                     {"HOOFMARK_SERVER", ""},
                                     {"HOOFMARK_CACHE_DIR", cache.path().string()},
                                     {"HOOFMARK_CACHE_MAX", "2M"}});
        });
    }
    for (std::thread& run : running) run.join();
    for (const testing::Finished& run : runs) EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::uintmax_t held = 0;
    // Only the cache folder's top level is counted.
    for (const auto& entry : std::filesystem::directory_iterator(cache.path())) {
        held += entry.file_size();
    }
    // Some pages stayed kept, so the limit was not met by keeping nothing.
    EXPECT_GT(held, 0u);
    EXPECT_LE(held, kMax);
}

}  // namespace
}  // namespace hoofmark::clitest
