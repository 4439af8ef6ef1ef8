// The week index under the command line: two runs at once on one cache, and a run
// that says where its weeks came from.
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

}  // namespace
}  // namespace hoofmark::clitest
