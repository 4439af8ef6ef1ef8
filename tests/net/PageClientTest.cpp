// The page client against real servers on 127.0.0.1: loadWeek end to end over HTTP,
// every way a fetch fails, the deadline and kept-alive connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "Compressed.h"
#include "LocalServer.h"
#include "NetSettings.h"
#include "OutsideText.h"
#include "PageClient.h"
#include "PageClientOf.h"
#include "RawServer.h"
#include "TestSystem.h"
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

using testing::clientOf;

class PageClientTest : public ::testing::Test {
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
                // Nothing until the test ends.
                std::unique_lock lock(mutex);
                released.wait(lock, [this] { return testEnded; });
            } else if (week == "703") {
                // A byte every 50 ms until the test ends: never silent for long.
                response.set_chunked_content_provider(
                    "text/plain", [this](std::size_t, httplib::DataSink& sink) {
                        if (!sink.write("x", 1)) return false;
                        std::unique_lock lock(mutex);
                        if (released.wait_for(lock, 50ms, [this] { return testEnded; })) {
                            sink.done();
                        }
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
                        return false;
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

    ~PageClientTest() override {
        {
            std::lock_guard lock(mutex);
            testEnded = true;
        }
        released.notify_all();
    }

    std::unique_ptr<WeekLoader> loaderFor(const std::string& address) {
        return loaderFor(address, client);
    }
    std::unique_ptr<WeekLoader> loaderFor(const std::string& address, PageClient& through) {
        return std::make_unique<WeekLoader>(
            through, address, dir.path(), [this](const std::string& c) { captions.push_back(c); });
    }

    const std::string page = makeWeekPage(840, {{2, {}}});
    // Weeks 701 and 703 send their pages until the test ends.
    std::mutex mutex;
    std::condition_variable released;
    bool testEnded = false;
    LocalServer server;
    testing::TempDir dir;
    // Time enough for any page of a healthy server, however busy the machine.
    PageClient client{PageClientSettings{30s, kMaxPageBytes, 1}};
    std::vector<std::string> captions;
    WeekRaces loaded;  // the week loaded last
};

TEST_F(PageClientTest, MainLoadsAWeekOverHttpAndKeepsThePageOnDisk) {
    auto loader = loaderFor(server.address());

    loaded = loader->loadWeek(601, {});
    EXPECT_EQ(captions, std::vector<std::string>{"601"});
    ASSERT_EQ(loaded.races.size(), 1u);
    EXPECT_EQ(loaded.races[0].winner, "A");
    EXPECT_EQ(fixedText(loaded.races[0].raceId, 4), "601.0102");
    EXPECT_EQ(dir.read(kScratchFileName), page + "\r\n");
    // A redirect is followed.
    EXPECT_EQ(client.fetch(server.address() + "/hr/runtime/week.asp?week=700").body, page);
    // A page past the size limit is given up.
    PageClient small = clientOf(30s, 1000);
    const FetchResult tooLarge = small.fetch(server.address() + "/hr/runtime/week.asp?week=601");
    EXPECT_EQ(tooLarge.body, "");
    EXPECT_NE(tooLarge.error.find("more than 1000 bytes"), std::string::npos) << tooLarge.error;
}

TEST_F(PageClientTest, FetchFailuresEndTheWeekWithTheirCause) {
    // Transfers broken off after 400 of the page's 840 records, with and without
    // the page's length announced, by a reset or an orderly close.
    const std::string part = firstLines(page, 400);
    const std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    const std::string withLength =
        headers + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + part;
    const std::string withoutLength = headers + "Connection: close\r\n\r\n" + part;
    RawServer resetWithLength(withLength, RawServer::End::Reset);
    RawServer resetWithoutLength(withoutLength, RawServer::End::Reset);
    RawServer closedWithoutLength(withoutLength, RawServer::End::Close);

    const char* cutShort = "closed the connection before the whole page had arrived";
    // Without a length an orderly close looks like the page's end: the page's field
    // count finds the records missing. A reset is taken for what it is.
    const char* pageEnds = "the file ends here, but another field was expected";
    struct Case {
        const char* name;
        std::string server;
        Number week;
        const char* cause;
        const char* location = "";  // where in the saved page, when it arrived
    } cases[] = {
        {"connection_refused", LocalServer::closedAddress(), 601, "refused the connection"},
        {"not_found", server.address(), 999, "HTTP status 404"},
        {"server_error", server.address(), 702, "HTTP status 500"},
        {"bad_address", "http//nowhere", 601, "not a valid web address"},
        {"closed_before_announced_length", server.address(), 704, cutShort},
        {"reset_before_announced_length", resetWithLength.address(), 601, cutShort},
        {"reset_without_length", resetWithoutLength.address(), 601, cutShort},
        {"closed_without_length", closedWithoutLength.address(), 601, pageEnds,
         "race record 401, field 1"},
    };
    for (const Case& c : cases) {
        // wine's WinHTTP reads a reset as the end of a page without a length, as an
        // orderly close (Windows' own reports it); nothing else tells them apart.
        if (c.name == std::string_view("reset_without_length") && testing::runsUnderWine()) {
            continue;
        }
        auto loader = loaderFor(c.server);
        try {
            loader->loadWeek(c.week, {});
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LoadError& error) {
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
        loaded = good->loadWeek(608, {});
        ASSERT_EQ(loaded.races.size(), 1u) << c.name;
        EXPECT_EQ(loaded.races[0].winner, "D") << c.name;
    }
}

TEST_F(PageClientTest, APageNotWholeWithinTheDeadlineEndsTheWeek) {
    // Servers that never finish: one silent, one sending a byte every 50 ms. A
    // client with a deadline of a second gives each up and names the deadline.
    PageClient hurried = clientOf(1s);
    for (Number week : {701, 703}) {
        auto loader = loaderFor(server.address(), hurried);
        try {
            loader->loadWeek(week, {});
            ADD_FAILURE() << week << ": no error";
        } catch (const LoadError& error) {
            EXPECT_EQ(error.place(), "the week page " + loader->weekAddress(week)) << week;
            EXPECT_NE(error.cause().find("did not send the whole page within 1 seconds"),
                      std::string::npos)
                << week << ": " << error.cause();
        }
        // The next week loads into the same tables.
        auto good = loaderFor(server.address());
        loaded = good->loadWeek(608, {});
        ASSERT_EQ(loaded.races.size(), 1u) << week;
        EXPECT_EQ(loaded.races[0].winner, "D") << week;
    }
}

TEST(PageClientConnectionTest, KeepsOneConnectionAndAsksAgainWhenTheServerDroppedIt) {
    LocalServer server;
    std::mutex portsLock;
    std::vector<int> ports;  // the client's port seen by the server, page by page
    server.http().Get("/page", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard lock(portsLock);
        ports.push_back(request.remote_port);
        response.set_content("page", "text/plain");
    });
    PageClient client = clientOf(2s);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client.fetch(server.address() + "/page").body, "page");
    ASSERT_EQ(ports.size(), 5u);
    // Or, where the client cannot see bytes waiting on a kept connection (WinHTTP),
    // one connection a page.
    EXPECT_EQ(std::count(ports.begin(), ports.end(), ports.front()),
              PageClient::keepsConnections() ? 5 : 1);

    // A server that closes each connection after its answer without saying so: the
    // next page finds the connection closed before any answer and is asked again.
    RawServer closing("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage", RawServer::End::Close);
    for (int i = 0; i < 3; ++i) {
        const FetchResult fetched = client.fetch(closing.address() + "/");
        EXPECT_EQ(fetched.body, "page") << i << ": " << fetched.error;
    }

    // One that answers "408" on the idle connection 20 ms after each page (as servers
    // do when a kept connection has waited too long): that is no answer to the next
    // request, which goes out on a new connection.
    RawServer late("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage", RawServer::End::Close,
                   "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 2; ++i) {
        const FetchResult fetched = client.fetch(late.address() + "/");
        EXPECT_EQ(fetched.body, "page") << i << ": " << fetched.error;
        // The late answer sent and the connection closed before the next request.
        EXPECT_TRUE(late.waitForConnectionsEnded(i + 1, 30s)) << i;
    }
}

// `text` `count` times over.
}  // namespace
}  // namespace hoofmark
