// Main end to end over HTTP with the window's client against a real server on
// 127.0.0.1, and the client's failures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <thread>

#include "Inet1.h"
#include "LocalServer.h"
#include "RawServer.h"
#include "WeekFixtures.h"
#include "WeekLoader.h"

namespace hoofmark {
namespace {

using namespace std::chrono_literals;
using testing::LocalServer;
using testing::makeResultsFile;
using testing::makeWeekPage;
using testing::podium;
using testing::RawServer;

// The first `lines` lines of a page.
std::string firstLines(const std::string& page, int lines) {
    std::size_t end = 0;
    for (int line = 0; line < lines; ++line) end = page.find('\n', end) + 1;
    return page.substr(0, end);
}

// Sets up a local HTTP server whose week page acts by week number, results files on disk for weeks
// 601, 608 and 700, one client with a 300 ms limit, and tables shared by every load in a test.
class Inet1Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The week parameter picks the behaviour: 601 and 608 get the page, 700 redirects to 601,
        // 701 answers too late, 703 drips bytes, 704 stops short, 702 fails with 500, and any
        // other week gets 404.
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
                        // offset counts the bytes already sent, one per call, so about 41 bytes
                        // take roughly two seconds and the whole page misses the 300 ms limit.
                        std::this_thread::sleep_for(50ms);
                        sink.write("x", 1);
                        if (offset >= 40) sink.done();
                        return true;
                    });
            } else if (week == "704") {
                // The whole page announced, its first 400 records sent, then the
                // connection closed.
                response.set_content_provider(
                    page.size(), "text/plain",
                    [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                        const std::string part = firstLines(page, 400);
                        sink.write(part.data(), part.size());
                        // Returning false after part of the page ends the transfer below the
                        // length announced, which the client must report as cut short.
                        return false;
                    });
            } else if (week == "702") {
                response.status = 500;
                response.set_content("oops", "text/plain");
            } else {
                response.status = 404;
            }
        });
        // The podiums give the winners checked below: A for week 601 and D for week 608.
        dir.write("601.zip", makeResultsFile(840, {{"601.0102", podium("A", "B", "C")}}));
        dir.write("608.zip", makeResultsFile(840, {{"608.0102", podium("D", "E", "F")}}));
        dir.write("700.zip", makeResultsFile(900, {}));
    }

    // Every loader shares the one client and folder and appends each caption it reports to
    // captions.
    std::unique_ptr<WeekLoader> loaderFor(const std::string& server) {
        return std::make_unique<WeekLoader>(
            inet, server, dir.path(), [this](const std::string& c) { captions.push_back(c); });
    }

    const std::string page = makeWeekPage(840, {{2, {}}});
    LocalServer server;
    testing::TempDir dir;
    // The 300 ms here is what the failure causes quote as 0.3 seconds.
    Inet1 inet{300ms};
    std::vector<std::string> captions;
    // One table set serves every case, so a failed week must leave it fit for the next load.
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
    // The page is kept on disk with a CRLF added at its end.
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
    // Transfers broken off after 400 of the page's 840 records, with and without
    // the page's length announced, by a reset or an orderly close.
    const std::string part = firstLines(page, 400);
    const std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    const std::string withLength =
        headers + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + part;
    // With no length, only the closing connection ends the body, so a broken transfer can pass for
    // a whole one.
    const std::string withoutLength = headers + "Connection: close\r\n\r\n" + part;
    RawServer resetWithLength(withLength, RawServer::End::Reset);
    RawServer resetWithoutLength(withoutLength, RawServer::End::Reset);
    RawServer closedWithoutLength(withoutLength, RawServer::End::Close);

    const char* cutShort = "closed the connection before the whole page had arrived";
    // Without a length a broken transfer looks complete: the page's field count
    // finds the records missing.
    const char* pageEnds = "the file ends here, but another field was expected";
    struct Case {
        const char* name;
        std::string server;
        Number week;
        const char* cause;
        // Non-empty only when the page arrived and was saved, which is also when the place gains a
        // "(saved as ...)" suffix.
        const char* location = "";  // where in the saved page, when it arrived
    } cases[] = {
        {"connection_refused", LocalServer::closedAddress(), 601, "refused the connection"},
        {"not_found", server.address(), 999, "HTTP status 404"},
        {"server_error", server.address(), 702, "HTTP status 500"},
        {"time_out", server.address(), 701, "did not send the whole page within 0.3 seconds"},
        {"dripping", server.address(), 703, "did not send the whole page within 0.3 seconds"},
        {"bad_address", "http//nowhere", 601, "not a valid web address"},
        {"closed_before_announced_length", server.address(), 704, cutShort},
        {"reset_before_announced_length", resetWithLength.address(), 601, cutShort},
        {"reset_without_length", resetWithoutLength.address(), 601, pageEnds,
         "race record 401, field 1"},
        {"closed_without_length", closedWithoutLength.address(), 601, pageEnds,
         "race record 401, field 1"},
    };
    // Each failing case is followed by a good load of week 608, showing that the same client and
    // tables recover.
    for (const Case& c : cases) {
        auto loader = loaderFor(c.server);
        t->week(1) = c.week;
        try {
            loader->Main(*t);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LoadError& error) {
            // For the two cases without a length, the saved page's path is added to the place
            // where the error is expected.
            const std::string saved =
                *c.location ? " (saved as " + loader->scratchPath().string() + ")" : "";
            EXPECT_EQ(error.place(), "the week page " + loader->weekAddress(c.week) + saved)
                << c.name;
            EXPECT_EQ(error.location(), c.location) << c.name;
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
    // Unset again so that later tests in the process see the default.
    qunsetenv("HOOFMARK_SERVER");
}

}  // namespace
}  // namespace hoofmark
