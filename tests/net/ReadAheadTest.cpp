// Pages fetched ahead: several in flight over as many connections, handed over
// strictly in the order asked, a failure ahead reported only at its own page,
// transfers given up at once; and compressed pages from the stand-in server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "Compressed.h"
#include "GameData.h"
#ifndef _WIN32
#include "GameServer.h"
#endif
#include "LocalServer.h"
#include "PageClient.h"

namespace hoofmark {
namespace {

using namespace std::chrono_literals;
using testing::LocalServer;

// A server whose pages "/N" answer "page N", counting how many it answers at once
// and on how many connections; "/missing" is a 404, "/heldN" waits until
// released (or a minute), and "/stalledN" sends 64 kB and then nothing until
// released. The first pages wait until `together` of them are in at
// once (or a minute), so that pages asked together are seen together, however
// slowly the machine runs.
class CountingServer {
  public:
    explicit CountingServer(int together = 1) {
        server.http().Get(R"(/(\w+))", [this, together](const httplib::Request& request,
                                                        httplib::Response& response) {
            const std::string name = request.matches[1];
            {
                std::unique_lock lock(mutex);
                ports.insert(request.remote_port);
                asked.push_back(name);
                mostAtOnce = std::max(mostAtOnce, ++atOnce);
                changed.notify_all();
                changed.wait_for(lock, 60s, [&] { return mostAtOnce >= together; });
                if (name.starts_with("held"))
                    changed.wait_for(lock, 60s, [this] { return !holding; });
                --atOnce;
            }
            if (name == "missing") {
                response.status = 404;
            } else if (name.starts_with("stalled")) {
                response.set_chunked_content_provider(
                    "text/plain", [this](std::size_t, httplib::DataSink& sink) {
                        const std::string part(64 * 1024, 's');
                        sink.write(part.data(), part.size());
                        std::unique_lock lock(mutex);
                        changed.wait_for(lock, 60s, [this] { return !holding; });
                        return false;
                    });
            } else {
                response.set_content("page " + name, "text/plain");
            }
        });
    }
    ~CountingServer() { release(); }

    std::string address(const std::string& name) const { return server.address() + "/" + name; }
    void release() {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        changed.notify_all();
    }
    std::size_t askedCount() {
        std::lock_guard lock(mutex);
        return asked.size();
    }
    // Waits until `count` pages have been asked for, at most `within`.
    bool waitForAsked(std::size_t count, std::chrono::milliseconds within) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, within, [&] { return asked.size() >= count; });
    }

    std::mutex mutex;
    std::condition_variable changed;  // a page asked for, or the held pages released
    bool holding = true;
    int atOnce = 0;
    int mostAtOnce = 0;
    std::set<int> ports;
    std::vector<std::string> asked;
    LocalServer server;  // last: it stops before the rest goes
};

// Time enough for any page of a healthy server, however busy the machine.
PageClient aheadClient(int readAhead, std::chrono::milliseconds timeout = 30s) {
    return PageClient(PageClientSettings{timeout, kMaxPageBytes, readAhead});
}

TEST(ReadAheadTest, PagesAskedAheadArriveTogetherAndAreHandedOverInOrder) {
    CountingServer server(4);
    PageClient client = aheadClient(4);
    std::vector<std::string> names{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // As a week search does: the page needed now and those after it.
        std::vector<std::string> ahead;
        for (std::size_t j = i; j < names.size(); ++j) ahead.push_back(server.address(names[j]));
        client.expect(ahead);
        const FetchResult fetched = client.fetch(server.address(names[i]));
        EXPECT_EQ(fetched.body, "page " + names[i]) << fetched.error;
    }
    // Four at a time, never more, over four kept connections; each page asked once.
    // (More at once would have needed more connections.)
    EXPECT_EQ(server.mostAtOnce, 4);
    // (Where the client cannot see bytes waiting on a kept connection, WinHTTP,
    // each page has one of its own.)
    EXPECT_EQ(server.ports.size(), PageClient::keepsConnections() ? 4u : names.size());
    std::vector<std::string> asked = server.asked;
    std::sort(asked.begin(), asked.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(asked, names);

    // One at a time: one connection, one page in flight.
    CountingServer single;
    PageClient oneAtATime = aheadClient(1);
    for (const char* name : {"1", "2", "3"}) {
        oneAtATime.expect({single.address(name), single.address("4"), single.address("5")});
        EXPECT_EQ(oneAtATime.fetch(single.address(name)).body, std::string("page ") + name);
    }
    EXPECT_EQ(single.mostAtOnce, 1);
    EXPECT_EQ(single.ports.size(), PageClient::keepsConnections() ? 1u : 3u);
    EXPECT_EQ(single.asked, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ReadAheadTest, AFailureFetchedAheadIsReportedOnlyWhenItsPageIsAskedFor) {
    CountingServer server;
    server.release();
    PageClient client = aheadClient(4);
    client.expect({server.address("1"), server.address("missing"), server.address("3")});
    EXPECT_EQ(client.fetch(server.address("1")).body, "page 1");
    // The walk ends here: what was fetched ahead is given up, failure and all.
    client.expect({});
    EXPECT_EQ(client.fetch(server.address("3")).body, "page 3");

    client.expect({server.address("missing"), server.address("3")});
    const FetchResult missing = client.fetch(server.address("missing"));
    EXPECT_NE(missing.error.find("HTTP status 404"), std::string::npos) << missing.error;
    EXPECT_EQ(client.fetch(server.address("3")).body, "page 3");
}

TEST(ReadAheadTest, TransfersInFlightAreGivenUpAtOnce) {
    CountingServer server;
    // Two pages held by the server on both of the client's connections, then given
    // up: the next page gets a connection at once, though the held pages would
    // keep both for a minute, far past its deadline.
    PageClient client = aheadClient(2);
    const std::vector<std::string> held{server.address("held1"), server.address("held2")};
    // The client sends its requests as it is driven: by expect, until both are in.
    const auto until = std::chrono::steady_clock::now() + 30s;
    do {
        client.expect(held);
    } while (!server.waitForAsked(2, 5ms) && std::chrono::steady_clock::now() < until);
    ASSERT_EQ(server.askedCount(), 2u);
    client.expect({});
    EXPECT_EQ(client.fetch(server.address("1")).body, "page 1");

    // Given up from another thread while it is waited for (Esc or the window
    // closing): the fetch says so at once, though the server holds the page for
    // seconds more, and the client fetches again afterwards.
    PageClient waiting(PageClientSettings{20s, kMaxPageBytes, 2});
    const std::size_t askedBefore = server.askedCount();
    std::thread giveUp([&] {
        server.waitForAsked(askedBefore + 1, 30s);
        waiting.abort();
    });
    const FetchResult givenUp = waiting.fetch(server.address("held3"));
    giveUp.join();
    EXPECT_EQ(givenUp.error, fetchfailure::kGivenUp);
    server.release();
    EXPECT_EQ(waiting.fetch(server.address("4")).body, "page 4");
}

TEST(ReadAheadTest, PagesFetchedAheadWaitForRoomAndStillArriveWholeInOrder) {
    // Pages of 300 kB, at most 1 MB a page and 6 MB in all: beside the page asked
    // for, and what curl holds for each of the seven transfers ahead, there is
    // room for about one more page at a time. Sent plain, or gzipped: decoded
    // only as room allows, and so held back as a plain page is.
    // Letters in no order, so that a gzipped page arrives in several reads too.
    auto pageOf = [](const std::string& name) {
        std::string page = name;
        std::uint32_t state = static_cast<std::uint32_t>(name.size() * 7919);
        for (int i = 0; i < 300 * 1024; ++i) {
            state = state * 1664525u + 1013904223u;
            page += static_cast<char>('a' + (state >> 24) % 26);
        }
        return page + name;
    };
    for (bool gzip : {false, true}) {
        LocalServer server;
        server.http().Get(R"(/(\w+))",
                          [&](const httplib::Request& request, httplib::Response& response) {
                              const std::string page = pageOf(request.matches[1]);
                              // A type the server library never compresses itself.
                              response.set_content(gzip ? testing::compressed(page) : page,
                                                   "application/octet-stream");
                              if (gzip) response.set_header("Content-Encoding", "gzip");
                          });
        PageClientSettings settings{5s, 1024 * 1024, 8};
        settings.maxBytesInFlight = 6 * 1024 * 1024;
        PageClient client(settings);
        std::vector<std::string> names;
        for (int i = 1; i <= 16; ++i) names.push_back("p" + std::to_string(i));
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::vector<std::string> ahead;
            for (std::size_t j = i; j < names.size(); ++j)
                ahead.push_back(server.address() + "/" + names[j]);
            client.expect(ahead);
            const FetchResult fetched = client.fetch(ahead.front());
            EXPECT_TRUE(fetched.body == pageOf(names[i]))
                << names[i] << (gzip ? ", gzipped: " : ": ") << fetched.error;
        }
    }
}

TEST(ReadAheadTest, APageHeldBackForRoomThatStallsFailsAtItsOneDeadline) {
    // No room beside the page asked for: "stalled", fetched ahead while "held1" is
    // waited for, is held back at its first bytes, and the server sends no more.
    CountingServer server;
    PageClientSettings settings{2s, 1024 * 1024, 2};
    settings.maxBytesInFlight = 1024 * 1024;
    PageClient client(settings);
    client.expect({server.address("held1"), server.address("stalled")});
    EXPECT_EQ(client.fetch(server.address("held1")).error, fetchfailure::timedOut(2s));
    // Its deadline counts from its first connection, held back or not: it is not
    // asked for again with a new one.
    EXPECT_EQ(client.fetch(server.address("stalled")).error, fetchfailure::timedOut(2s));
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(std::count(server.asked.begin(), server.asked.end(), "stalled"), 1);
}

#ifndef _WIN32
TEST(CompressionTest, PagesFromTheStandInServerWithGzipArriveWhole) {
    const gameserver::GameData data;
    for (bool gzip : {false, true}) {
        gameserver::GameServer server(data, gameserver::ServeOptions{gzip, {}});
        const int port = server.bind("127.0.0.1", 0);
        std::thread listening([&] { server.listen(); });
        const std::string week = "/hr/runtime/week.asp?week=601";
        // What goes over the wire, as a client that accepts gzip is sent it.
        httplib::Client raw("127.0.0.1", port);
        raw.set_decompress(false);
        const httplib::Result sent = raw.Get(week, {{"Accept-Encoding", "gzip, deflate"}});
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->get_header_value("Content-Encoding"), gzip ? "gzip" : "") << gzip;
        if (gzip) {
            EXPECT_LT(sent->body.size(), data.weekPage(601).size() / 2);
        }
        // The page client decodes it.
        PageClient client = aheadClient(1);
        const FetchResult fetched = client.fetch("http://127.0.0.1:" + std::to_string(port) + week);
        EXPECT_EQ(fetched.body, data.weekPage(601)) << fetched.error;
        server.stop();
        listening.join();
    }
}

#else
// The stand-in game server is the Linux build's here, started by
// scripts/test-windows.sh without and with --gzip at the addresses it sets.
TEST(CompressionTest, PagesFromTheStandInServerWithGzipArriveWhole) {
    const gameserver::GameData data;
    for (const char* variable : {"HOOFMARK_TEST_SERVER", "HOOFMARK_TEST_GZIP_SERVER"}) {
        const char* address = std::getenv(variable);
        ASSERT_TRUE(address) << variable << " names no stand-in game server";
        PageClient client = aheadClient(1);
        const FetchResult fetched =
            client.fetch(std::string(address) + "/hr/runtime/week.asp?week=601");
        EXPECT_EQ(fetched.body, data.weekPage(601)) << variable << ": " << fetched.error;
    }
}
#endif

}  // namespace
}  // namespace hoofmark
