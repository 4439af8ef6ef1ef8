// hoofmark-gameserver: the week and horse pages over HTTP on a free port of
// 127.0.0.1, and its command line.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "GameData.h"
#include "GameServer.h"
#include "Options.h"

namespace hoofmark::gameserver {
namespace {

TEST(GameServer, ServesWeekAndHorsePagesOnLoopback) {
    const GameData data;
    GameServer server(data);
    // Port 0 lets the system choose a free port; bind returns the one it took, which both the
    // client and the second server then use.
    const int port = server.bind("127.0.0.1", 0);
    // listen blocks, so it runs on its own thread until stop lets it return.
    std::thread listening([&server] { server.listen(); });
    // A second server on the same port is refused, not given half the requests.
    GameServer second(data);
    EXPECT_THROW(second.bind("127.0.0.1", port), std::runtime_error);
    httplib::Client client("127.0.0.1", port);

    // A client that accepts gzip gets the page as it is made.
    auto week = client.Get("/hr/runtime/week.asp?week=1601", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(week);
    EXPECT_EQ(week->status, 200);
    EXPECT_EQ(week->body, data.weekPage(1601));
    EXPECT_FALSE(week->has_header("Content-Encoding"));

    // Every query here fails to give a week from 1 to 2023 as plain decimal digits: no week,
    // empty, zero, past 2023, text, a fraction, a leading zero, a sign, or the wrong key. Each
    // gets 404.
    for (const char* query : {"", "?week=", "?week=0", "?week=2024", "?week=abc", "?week=601.5",
                              "?week=0601", "?week=-601", "?weeks=601"}) {
        auto missing = client.Get((std::string("/hr/runtime/week.asp") + query).c_str());
        ASSERT_TRUE(missing) << query;
        EXPECT_EQ(missing->status, 404) << query;
    }

    // The first graded race of week 601 gives a horse whose name and ID are known, so its page can
    // be searched for both.
    const GradedRace race = data.gradedRaces(601).front();
    const std::string horsePath = "/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum=";
    auto horse = client.Get((horsePath + std::to_string(race.winnerId)).c_str());
    ASSERT_TRUE(horse);
    EXPECT_EQ(horse->status, 200);
    EXPECT_NE(horse->body.find(race.win), std::string::npos);
    EXPECT_NE(horse->body.find(std::to_string(race.winnerId)), std::string::npos);

    // A number that is no horse of the game still gets its page; a text does not.
    std::uint32_t stranger = 1;
    while (data.findHorse(stranger)) ++stranger;
    auto unknown = client.Get((horsePath + std::to_string(stranger)).c_str());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 200);
    EXPECT_NE(unknown->body.find(std::to_string(stranger)), std::string::npos);
    // Unlike an unknown number, a hossnum that is not a number at all gets 404.
    auto notANumber = client.Get((horsePath + "x12").c_str());
    ASSERT_TRUE(notANumber);
    EXPECT_EQ(notANumber->status, 404);

    // The server is stopped before the join, or the join would wait on a listen that never
    // returns.
    server.stop();
    listening.join();
}

TEST(GameServerOptions, CommandLines) {
    struct {
        std::vector<std::string> args;
        bool serves;
        int port;
        std::vector<std::pair<int, int>> weeks;
    } accepted[] = {
        {{}, true, 8080, {}},
        {{"--port", "0", "--host", "::1", "--seed", "42"}, true, 0, {}},
        {{"--port=9000"}, true, 9000, {}},
        {{"--write-results", "demo", "--weeks", "590-640,1601"},
         false,
         8080,
         {{590, 640}, {1601, 1601}}},
        {{"--write-results=demo", "--weeks=1-2023", "--serve"}, true, 8080, {{1, 2023}}},
    };
    // With no arguments the server serves on 8080. --write-results alone does not serve unless
    // --serve is given. "590-640,1601" splits into ranges, and a lone week becomes a range from
    // itself to itself.
    for (const auto& c : accepted) {
        const ParsedOptions parsed = parseOptions(c.args);
        const std::string line = ::testing::PrintToString(c.args);
        ASSERT_EQ(parsed.error, "") << line;
        EXPECT_EQ(parsed.options.serves(), c.serves) << line;
        EXPECT_EQ(parsed.options.port, c.port) << line;
        std::vector<std::pair<int, int>> weeks;
        for (const WeekRange& range : parsed.options.weeks) {
            weeks.emplace_back(range.first, range.last);
        }
        EXPECT_EQ(weeks, c.weeks) << line;
    }
    // The table has no seed or host column, so the second command line is parsed again to check
    // both.
    const ParsedOptions seeded = parseOptions(accepted[1].args);
    EXPECT_EQ(seeded.options.seed, 42u);
    EXPECT_EQ(seeded.options.host, "::1");

    const std::vector<std::string> rejected[] = {
        {"--weeks", "590-640"},
        {"--write-results", "demo"},
        {"--write-results", "demo", "--weeks", "640-590"},
        {"--write-results", "demo", "--weeks", "0-10"},
        {"--write-results", "demo", "--weeks", "2000-2024"},
        {"--write-results", "demo", "--weeks", "590-"},
        {"--write-results", "demo", "--weeks", "590,,600"},
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port"},
        {"--seed", "x"},
        {"--serve=1"},
        {"serve"},
    };
    for (const auto& args : rejected) {
        // Any non-empty error counts as a refusal; the message text is not checked.
        EXPECT_NE(parseOptions(args).error, "") << ::testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace hoofmark::gameserver
