// Main end to end over HTTP with the window's client against a real server on
// 127.0.0.1, and the client's failures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <thread>

#include "Inet1.h"
#include "LocalServer.h"
#include "WeekFixtures.h"
#include "WeekLoader.h"

namespace hoofmark {
namespace {

using namespace std::chrono_literals;
using testing::LocalServer;
using testing::makeResultsFile;
using testing::makeWeekPage;
using testing::podium;

class Inet1Test : public ::testing::Test {
  protected:
    void SetUp() override {
        server.http().Get("/hr/runtime/week.asp", [this](const httplib::Request& request,
                                                         httplib::Response& response) {
            const std::string week = request.get_param_value("week");
            if (week == "601" || week == "608") {
                response.set_content(page, "text/plain");
            } else if (week == "700") {
                response.set_redirect("/hr/runtime/week.asp?week=601");
            } else if (week == "701") {
                std::this_thread::sleep_for(1500ms);
                response.set_content(page, "text/plain");
            } else if (week == "703") {
                // A byte every 50 ms: never silent for long.
                response.set_chunked_content_provider(
                    "text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(50ms);
                        sink.write("x", 1);
                        if (offset >= 40) sink.done();
                        return true;
                    });
            } else if (week == "702") {
                response.status = 500;
                response.set_content("oops", "text/plain");
            } else {
                response.status = 404;
            }
        });
        dir.write("601.zip", makeResultsFile(840, {{"601.0102", podium("A", "B", "C")}}));
        dir.write("608.zip", makeResultsFile(840, {{"608.0102", podium("D", "E", "F")}}));
        dir.write("700.zip", makeResultsFile(900, {}));
    }

    std::unique_ptr<WeekLoader> loaderFor(const std::string& server) {
        return std::make_unique<WeekLoader>(
            inet, server, dir.path(), [this](const std::string& c) { captions.push_back(c); });
    }

    const std::string page = makeWeekPage(840, {{2, {}}});
    LocalServer server;
    testing::TempDir dir;
    Inet1 inet{300ms};
    std::vector<std::string> captions;
    std::unique_ptr<WeekTables> t = std::make_unique<WeekTables>();
};

TEST_F(Inet1Test, MainLoadsAWeekOverHttpAndKeepsThePageOnDisk) {
    auto loader = loaderFor(server.address());
    t->week(1) = 601;
    loader->Main(*t);
    EXPECT_EQ(captions, std::vector<std::string>{"601"});
    EXPECT_EQ(t->q, 2);
    EXPECT_EQ(t->winhorse(1), "A");
    EXPECT_EQ(fixedText(t->RID(1), 4), "601.0102");
    EXPECT_EQ(dir.read(kScratchFileName), page + "\r\n");
    // A redirect is followed.
    EXPECT_EQ(inet.fetch(server.address() + "/hr/runtime/week.asp?week=700").body, page);
    // A page past the size limit is given up.
    Inet1 small(300ms, 1000);
    const FetchResult tooLarge = small.fetch(server.address() + "/hr/runtime/week.asp?week=601");
    EXPECT_EQ(tooLarge.body, "");
    EXPECT_NE(tooLarge.error.find("more than 1000 bytes"), std::string::npos) << tooLarge.error;
}

TEST_F(Inet1Test, FetchFailuresEndTheWeekWithTheirCause) {
    struct Case {
        const char* name;
        std::string server;
        Number week;
        const char* cause;
    } cases[] = {
        {"connection_refused", LocalServer::closedAddress(), 601, "refused the connection"},
        {"not_found", server.address(), 999, "HTTP status 404"},
        {"server_error", server.address(), 702, "HTTP status 500"},
        {"time_out", server.address(), 701, "did not send the whole page within 0.3 seconds"},
        {"dripping", server.address(), 703, "did not send the whole page within 0.3 seconds"},
        {"bad_address", "http//nowhere", 601, "not a valid web address"},
    };
    for (const Case& c : cases) {
        auto loader = loaderFor(c.server);
        t->week(1) = c.week;
        try {
            loader->Main(*t);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LoadError& error) {
            EXPECT_EQ(error.place(), "the week page " + loader->weekAddress(c.week)) << c.name;
            EXPECT_NE(error.cause().find(c.cause), std::string::npos)
                << c.name << ": " << error.cause();
        }
        // The next week loads with the same client and tables.
        auto good = loaderFor(server.address());
        t->week(1) = 608;
        good->Main(*t);
        EXPECT_EQ(t->winhorse(1), "D") << c.name;
    }
}

TEST(GameServerAddressTest, ComesFromTheEnvironmentElseTheStandIn) {
    qunsetenv("HOOFMARK_SERVER");
    EXPECT_EQ(gameServerAddress(), "http://127.0.0.1:8080");
    qputenv("HOOFMARK_SERVER", " http://game.test:81/ ");
    EXPECT_EQ(gameServerAddress(), "http://game.test:81");
    qunsetenv("HOOFMARK_SERVER");
}

}  // namespace
}  // namespace hoofmark
