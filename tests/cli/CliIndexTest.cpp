// The week index under the command line: two runs at once on one cache, and a run
// that says where its weeks came from.
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "CliFixture.h"
#include "WeekIndex.h"
#include "WeekLoader.h"

namespace hoofmark::clitest {
namespace {

using namespace std::chrono_literals;

TEST_F(CliTest, TwoRunsAtOnceOnOneCacheListWhatTheFilesListAndTheNextReadsNoFile) {
    testing::TempDir cache;
    auto run = [&](std::vector<std::string> args, bool cached) {
        args.insert(args.begin(), {"--server", serverAddress});
        return testing::runProgram(
            HOOFMARK_CLI, args, dir.path(), "",
            {{"LC_ALL", "C"},
             {"HOOFMARK_SERVER", ""},
             {"HOOFMARK_CACHE_DIR", cached ? cache.path().string() : "off"}});
    };
    const std::string horse = data.gradedRaces(615).front().win;
    const std::vector<std::string> week{"week", "601", "650"};
    const std::vector<std::string> byHorse{"horse", "601", "650", horse};
    const testing::Finished files = run(week, false);
    const testing::Finished horseFiles = run(byHorse, false);
    ASSERT_EQ(files.exitStatus, 0) << files.err;
    ASSERT_EQ(horseFiles.exitStatus, 0) << horseFiles.err;
    ASSERT_NE(horseFiles.out.find(horse), std::string::npos);

    // Results files are indexed once settled: one changed a moment before it was
    // read may change again unseen.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kSettleTime) + 100ms);
    testing::Finished atOnce[2];
    std::thread first([&] { atOnce[0] = run(week, true); });
    atOnce[1] = run(week, true);
    first.join();
    for (const testing::Finished& each : atOnce) {
        EXPECT_EQ(each.exitStatus, 0) << each.err;
        EXPECT_EQ(each.out, files.out);
    }

    for (const auto& [args, expected] :
         {std::pair{week, &files}, std::pair{byHorse, &horseFiles}}) {
        std::vector<std::string> verbose = args;
        verbose.insert(verbose.begin(), "--verbose");
        const testing::Finished indexed = run(verbose, true);
        EXPECT_EQ(indexed.exitStatus, 0) << indexed.err;
        EXPECT_EQ(indexed.out, expected->out);
        EXPECT_NE(indexed.err.find("Weeks: 8 from the week index, 0 from kept pages, 0 fetched\n"),
                  std::string::npos)
            << indexed.err;
    }
    // The scratch file holds the last week's page, as a search from the files leaves it.
    const std::string fromIndex = dir.read(kScratchFileName);
    run(week, false);
    EXPECT_EQ(fromIndex, dir.read(kScratchFileName));
}

#ifndef _WIN32
// libfaketime (scripts/setup.sh installs it) shifts the clock of the program it is
// loaded into, and with NO_FAKE_STAT never the dates the file system gives: the
// results folder's clock then runs apart from the program's, as a network
// folder's may.
std::optional<std::string> libfaketime() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                             "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1"}) {
        if (std::filesystem::exists(path)) return path;
    }
    return std::nullopt;
}

TEST_F(CliTest, AResultsFileIsIndexedOnceSettledByTheClockOfItsOwnFolder) {
    const std::optional<std::string> faketime = libfaketime();
    if (!faketime) GTEST_SKIP() << "libfaketime is not installed";
    testing::TempDir fresh, settled;
    // A run of two weeks on `cache` whose clock is `shift` apart from the
    // folder's (none: the same), saying where its weeks came from.
    auto run = [&](const char* shift, const testing::TempDir& cache) {
        std::map<std::string, std::string> env{{"LC_ALL", "C"},
                                               {"HOOFMARK_SERVER", ""},
                                               {"HOOFMARK_CACHE_DIR", cache.path().string()}};
        if (shift) {
            // A build with AddressSanitizer wants its runtime loaded first; it
            // works as well behind libfaketime.
            const char* asan = std::getenv("ASAN_OPTIONS");
            env.insert(
                {{"LD_PRELOAD", *faketime},
                 {"FAKETIME", shift},
                 {"NO_FAKE_STAT", "1"},
                 {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                 {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}});
        }
        const testing::Finished done = testing::runProgram(
            HOOFMARK_CLI, {"--server", serverAddress, "--verbose", "week", "601", "608"},
            dir.path(), "", env);
        EXPECT_EQ(done.exitStatus, 0) << done.err;
        const std::size_t weeks = done.err.find("Weeks: ");
        return weeks == std::string::npos ? done.err : done.err.substr(weeks, 28);
    };
    const std::string none = "Weeks: 0 from the week index";
    const std::string both = "Weeks: 2 from the week index";
    // Results files written a moment ago by the folder's clock, read by a program
    // whose clock is an hour ahead of it: not settled, so not indexed.
    gameserver::writeResultsFiles(data, dir.path(), 601, 608);
    EXPECT_EQ(run("+1h", fresh), none);
    EXPECT_EQ(run(nullptr, fresh), none);
    // Settled by the folder's clock, read by a program whose clock is an hour
    // behind it: indexed, and the next run reads them from the index.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kSettleTime) + 100ms);
    EXPECT_EQ(run("-1h", settled), none);
    EXPECT_EQ(run(nullptr, settled), both);
}
#endif

}  // namespace
}  // namespace hoofmark::clitest
