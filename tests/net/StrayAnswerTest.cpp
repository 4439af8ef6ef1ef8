// Answers that no request asked for, from a server that sends a copy of each
// answer right behind it or on a connection while it sits idle: a page is only
// ever read from the answer to its own request, whatever the read-ahead, with the
// page cache or without; the cache keeps only true pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameData.h"
#include "PageCache.h"
#include "PageClient.h"
#include "StrayServer.h"
#include "WeekFixtures.h"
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

    // Every kept page is the true page of its week.
    void expectOnlyTruePagesKept(const std::string& server, const std::string& what) const {
        const PageCache cache(cacheDir);
        for (int week : kWeeks) {
            const std::optional<std::string> kept =
                cache.read(server + kWeekPagePath + std::to_string(week));
            ASSERT_TRUE(kept) << what << ", week " << week;
            EXPECT_TRUE(*kept == data.weekPage(week)) << what << ", week " << week;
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
            if (cached) expectOnlyTruePagesKept(server.address(), what);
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
            if (cached) expectOnlyTruePagesKept(server.address(), what);
        }
    }
}

}  // namespace
}  // namespace hoofmark
