// Answers that no request asked for, from a server that sends a copy of each
// answer right behind it or on a connection while it sits idle: a page is only
// ever read from the answer to its own request, whatever the read-ahead, with the
// page cache or without; the cache keeps only true pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameData.h"
#include "PageCache.h"
#include "PageClient.h"
#include "StrayServer.h"
#include "WeekFixtures.h"
#include "WeekIndex.h"
#include "WeekLoader.h"

namespace hoofmark {
namespace {

using namespace std::chrono_literals;
using testing::StrayServer;

// Name and winner of each graded race, in page order.
using Races = std::vector<std::pair<std::string, std::string>>;

class StrayAnswerTest : public ::testing::Test {
  protected:
    StrayAnswerTest() {
        for (int week : kWeeks) gameserver::writeResultsFiles(data, dir.path(), week, week);
    }

    std::string pageOf(const std::string& target) const {
        const std::size_t week = target.find("week=");
        return week == std::string::npos ? std::string()
                                         : data.weekPage(std::stoi(target.substr(week + 5)));
    }

    Races expected(int week) const {
        Races races;
        for (const gameserver::GradedRace& race : data.gradedRaces(week))
            races.emplace_back(race.name, race.win);
        return races;
    }

    // Loads weeks first..last of kWeeks as a search does, through the cache when
    // there is one, and checks each week's races against the game's.
    void search(PageClient& client, const std::string& server, std::size_t first, std::size_t last,
                bool cached, const std::string& what) {
        CachedPages pages(client, cached ? std::optional(cacheDir) : std::nullopt);
        WeekLoader loader(pages, server, dir.path(), {});
        for (std::size_t i = first; i <= last; ++i) {
            std::vector<Number> ahead(std::begin(kWeeks) + static_cast<std::ptrdiff_t>(i),
                                      std::begin(kWeeks) + static_cast<std::ptrdiff_t>(last) + 1);
            loader.expectWeeks(ahead);
            WeekRaces loaded;
            try {
                loaded = loader.loadWeek(kWeeks[i], {});
            } catch (const LoadError& error) {
                ADD_FAILURE() << what << ": " << error.what();
                continue;
            }
            // Every graded race of the game's weeks joins its results.
            Races races;
            for (const JoinedRace& race : loaded.races) races.emplace_back(race.name, race.winner);
            EXPECT_EQ(races, expected(kWeeks[i])) << what << ", week " << kWeeks[i];
        }
        loader.expectWeeks({});
    }

    // Every kept page is the true page of its week, and the weeks from the one at
    // `keptFrom` (an index into kWeeks) on are kept. A page whose connection held
    // bytes nobody asked for soon after it is not kept: it may have been a stray.
    void expectOnlyTruePagesKept(const std::string& server, const std::string& what,
                                 std::size_t keptFrom = 0) const {
        const PageCache cache(cacheDir);
        for (std::size_t i = 0; i < std::size(kWeeks); ++i) {
            const int week = kWeeks[i];
            const std::optional<std::string> kept =
                cache.read(server + kWeekPagePath + std::to_string(week));
            if (i >= keptFrom) {
                EXPECT_TRUE(kept) << what << ", week " << week;
            }
            if (kept) {
                EXPECT_TRUE(*kept == data.weekPage(week)) << what << ", week " << week;
            }
        }
    }

    static constexpr int kWeeks[] = {601, 608, 615, 622, 629, 636, 643, 650};
    const gameserver::GameData data;
    testing::TempDir dir;
    testing::TempDir cacheRoot;
    std::filesystem::path cacheDir = cacheRoot.path() / "pages";
};

TEST_F(StrayAnswerTest, ACopySentRightBehindEachAnswerIsNeverReadAsTheNextPage) {
    for (int readAhead : {1, 4, 8}) {
        for (bool cached : {false, true}) {
            const std::string what =
                "read-ahead " + std::to_string(readAhead) + (cached ? ", cached" : "");
            StrayServer server([this](const std::string& target) { return pageOf(target); },
                               StrayServer::Stray::RightAfterEachAnswer);
            std::filesystem::remove_all(cacheDir);
            PageClient client(PageClientSettings{10s, kMaxPageBytes, readAhead});
            search(client, server.address(), 0, std::size(kWeeks) - 1, cached, what);
            // Every answer had a copy behind it: none is trusted to be its own.
            if (cached) expectOnlyTruePagesKept(server.address(), what, std::size(kWeeks));
            // Each connection held a stray after its first answer: none served a
            // second request.
            EXPECT_EQ(server.connections(), static_cast<int>(std::size(kWeeks))) << what;
        }
    }
}

TEST_F(StrayAnswerTest, ACopySentWhileTheConnectionSatIdleIsNeverReadByTheNextSearch) {
    for (int readAhead : {1, 4, 8}) {
        for (bool cached : {false, true}) {
            const std::string what =
                "read-ahead " + std::to_string(readAhead) + (cached ? ", cached" : "");
            StrayServer server([this](const std::string& target) { return pageOf(target); },
                               StrayServer::Stray::WhenIdle);
            std::filesystem::remove_all(cacheDir);
            PageClient client(PageClientSettings{10s, kMaxPageBytes, readAhead});
            // Two searches on one client, as the window makes them, with strays on
            // every idle connection in between.
            search(client, server.address(), 0, 3, cached, what + ", first search");
            // (Where the client keeps no connection, WinHTTP, none waits for them.)
            EXPECT_EQ(server.sendStrays() > 0, PageClient::keepsConnections()) << what;
            search(client, server.address(), 4, std::size(kWeeks) - 1, cached,
                   what + ", second search");
            if (cached) expectOnlyTruePagesKept(server.address(), what, 4);
        }
    }
}

TEST_F(StrayAnswerTest, AStrayTooLateToTellFromTheAnswerIsNeitherKeptNorIndexed) {
    // Results files a tick old: the index takes them at once here.
    std::this_thread::sleep_for(20ms);
    for (int readAhead : {1, 4}) {
        const std::string what = "read-ahead " + std::to_string(readAhead);
        std::filesystem::remove_all(cacheDir);
        StrayServer server([this](const std::string& target) { return pageOf(target); },
                           StrayServer::Stray::LateBeforeEachNextAnswer);
        int astray = 0;  // weeks that listed another week's races, or failed
        {
            PageClient client(PageClientSettings{10s, kMaxPageBytes, readAhead});
            CachedPages pages(client, cacheDir);
            pages.setSettleTime(0);
            WeekLoader loader(pages, server.address(), dir.path(), {});
            for (std::size_t i = 0; i < std::size(kWeeks); ++i) {
                loader.expectWeeks(std::vector<Number>(std::begin(kWeeks) + static_cast<long>(i),
                                                       std::end(kWeeks)));
                Races races;
                try {
                    for (const JoinedRace& race : loader.loadWeek(kWeeks[i], {}).races)
                        races.emplace_back(race.name, race.winner);
                } catch (const LoadError&) {
                }
                if (races != expected(kWeeks[i])) ++astray;
            }
            loader.expectWeeks({});
        }
        // HTTP/1.1 cannot tell such a stray from the answer: the weeks it reached
        // were wrong. What the cache and the index kept of them is not.
        // (Where the client keeps no connection, WinHTTP, no stray reaches a page.)
        EXPECT_EQ(astray > 0, PageClient::keepsConnections()) << what;
        expectOnlyTruePagesKept(server.address(), what, std::size(kWeeks));
        PageCache cache(cacheDir);
        WeekIndex index(cache);
        for (int week : kWeeks) {
            int error = 0;
            const PlatformFile file =
                PlatformFile::openForReading(dir.path() / (std::to_string(week) + ".zip"), error);
            PlatformFile::Status status;
            ASSERT_EQ(file.status(status), 0);
            IndexedWeek indexed;
            if (!index.find(server.address() + kWeekPagePath + std::to_string(week), status.stamp,
                            indexed)) {
                continue;
            }
            Races races;
            for (const gameserver::GradedRace& race : data.gradedRaces(week))
                races.emplace_back(race.name, "");
            Races kept;
            for (const KeptRace& race : indexed.races) kept.emplace_back(race.name, "");
            EXPECT_EQ(kept, races) << what << ", week " << week;
        }
    }
}

}  // namespace
}  // namespace hoofmark
