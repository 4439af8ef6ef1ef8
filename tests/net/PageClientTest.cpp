// The page client against real servers on 127.0.0.1: loadWeek end to end over HTTP,
// every way a fetch fails, answers as servers frame them, kept-alive connections,
// and the addresses it refuses.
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

// A client with one deadline for a page and, if given, a size limit.
PageClient clientOf(std::chrono::milliseconds timeout, std::int64_t maxBytes = kMaxPageBytes,
                    int readAhead = 1) {
    return PageClient(PageClientSettings{timeout, maxBytes, readAhead});
}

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
std::string times(int count, const std::string& text) {
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

// A chunked body of `body` in chunks of 10 bytes, and its last chunk.
std::string chunkedBody(const std::string& body) {
    std::string chunks;
    for (std::size_t at = 0; at < body.size(); at += 10) {
        const std::string chunk = body.substr(at, 10);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        chunks += size + chunk + "\r\n";
    }
    return chunks + "0\r\n\r\n";
}

// A 200 answer of `body` as sent with Content-Encoding `coding`.
std::string compressedAnswer(const std::string& coding, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Encoding: " + coding +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(PageClientAnswerTest, ReadsAnswersAsServersFrameThem) {
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const char* garbled = "not valid HTTP";
    const char* cutShort = "closed the connection before";
    const char* tooLarge = "more than 1000 bytes";
    const char* timedOut = "did not send the whole page within 1 seconds";
    struct Case {
        const char* name;
        std::string reply;  // sent, then the connection closed
        std::string body;
        const char* cause;         // empty when the body arrives
        std::string endless = {};  // sent after the reply without end
    } cases[] = {
        {"chunks_with_extension_and_trailer",
         chunked + "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nExpires: 0\r\n\r\n", "hello world",
         ""},
        {"interim_answer_first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", ""},
        {"http_1_0_until_closed", "HTTP/1.0 200 OK\r\n\r\nall of it", "all of it", ""},
        {"bare_line_feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", "ok", ""},
        {"status_and_reason", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n", "",
         "HTTP status 503 (Service Unavailable)"},
        // A reason phrase is shown as text: its control characters as "?".
        {"reason_with_an_escape_sequence",
         "HTTP/1.1 404 \x1b]0;owned\x07<b>x</b>\r\nContent-Length: 0\r\n\r\n", "",
         "HTTP status 404 (?]0;owned?<b>x</b>)"},
        {"not_http", "SSH-2.0-OpenSSH_9.2\r\n\r\n", "", garbled},
        {"bad_chunk_size", chunked + "zz\r\nhello\r\n0\r\n\r\n", "", cutShort},
        {"cut_inside_a_chunk", chunked + "10\r\nshort", "", cutShort},
        {"length_past_the_limit", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n", "", tooLarge},
        {"chunks_past_the_limit",
         chunked + "258\r\n" + std::string(600, 'x') + "\r\n258\r\n" + std::string(600, 'x'), "",
         tooLarge},
        {"until_closed_past_the_limit", "HTTP/1.0 200 OK\r\n\r\n" + std::string(1001, 'x'), "",
         tooLarge},
        // Servers that keep sending without ever finishing the answer: interim
        // answers past curl's limit on header lines, or trailer lines until the
        // deadline.
        {"endless_interim_answers", "", "", garbled, times(2000, "HTTP/1.1 100 Continue\r\n\r\n")},
        {"endless_header_lines", "HTTP/1.1 200 OK\r\n", "", garbled, times(1000, "X-A: b\r\n")},
        {"endless_trailer_fields", chunked + "0\r\n", "", timedOut, times(5000, "Expires: 0\r\n")},
        // Compressed as servers compress: gzip in chunks, deflate with zlib's
        // wrapping and without it; decoded up to the limit and no further.
        {"gzip_in_chunks",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunkedBody(testing::compressed(std::string(900, 'g'))),
         std::string(900, 'g'), ""},
        {"deflate_in_zlib_wrapping",
         compressedAnswer("deflate", testing::compressed("page", testing::Compression::Zlib)),
         "page", ""},
        {"raw_deflate",
         compressedAnswer("Deflate", testing::compressed("page", testing::Compression::RawDeflate)),
         "page", ""},
        {"gzip_decoding_past_the_limit",
         compressedAnswer("gzip", testing::compressed(std::string(1001, 'x'))), "", tooLarge},
        {"gzip_until_closed_past_the_limit",
         "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
             testing::compressed(std::string(100000, 'x')),
         "", tooLarge},
    };
    for (const Case& c : cases) {
        // wine's WinHTTP takes a chunk it cannot read, or a connection closed inside a
        // chunk, as the end of the page, a page as whole at its last chunk, before the
        // trailer, and an interim answer as a broken one; it shows nothing of the
        // chunks or interim answers to tell (Windows' own does). It reads header
        // lines without end until the page's deadline: it takes no limit on them
        // and tells nothing of the header before its last line.
        if (testing::runsUnderWine() && (c.name == std::string_view("bad_chunk_size") ||
                                         c.name == std::string_view("cut_inside_a_chunk") ||
                                         c.name == std::string_view("endless_trailer_fields") ||
                                         c.name == std::string_view("interim_answer_first") ||
                                         c.name == std::string_view("endless_header_lines"))) {
            continue;
        }
        RawServer server(c.reply, RawServer::End::Close, c.endless, RawServer::After::Forever);
        // A deadline of a second where the answer never ends; time enough for any
        // other.
        PageClient client = clientOf(c.cause == std::string_view(timedOut) ? 1s : 30s, 1000);
        const FetchResult fetched = client.fetch(server.address() + "/page");
        EXPECT_EQ(fetched.body, c.body) << c.name;
        if (*c.cause) {
            EXPECT_NE(fetched.error.find(c.cause), std::string::npos)
                << c.name << ": " << fetched.error;
        } else {
            EXPECT_EQ(fetched.error, "") << c.name;
        }
    }
}

// An environment variable set for the life of a test step, then as it was.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = std::string(was);
        testing::setEnvironment(name, value);
    }
    ~ScopedEnvironment() { testing::setEnvironment(name_, was_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> was_;
};

TEST(PageClientMessageTest, EachFailureHasItsOwnPlainWords) {
    // "page", gzipped.
    const std::string gzipped(
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x2b\x48\x4c\x4f\x05\x00"
        "\x20\xb6\x0a\x14\x04\x00\x00\x00",
        24);
    auto gzipAnswer = [](const std::string& body) { return compressedAnswer("gzip", body); };
    const std::string longAddress = "http://127.0.0.1/" + std::string(95 * 1024, 'a');
    struct Case {
        const char* name;
        std::string reply;  // of a raw server, then the connection closed
        std::string cause;
    } cases[] = {
        {"gzip_as_sent", gzipAnswer(gzipped), ""},
        {"garbage_after_the_gzip_stream", gzipAnswer(gzipped + "garbage!"),
         fetchfailure::kDamagedCompression},
        {"gzip_stream_cut_short", gzipAnswer(gzipped.substr(0, 12)),
         fetchfailure::kDamagedCompression},
        // Only gzip and deflate are asked for: another coding cannot be read.
        {"a_coding_not_asked_for", compressedAnswer("br", "\x0b\x02\x80page\x03"),
         fetchfailure::kDamagedCompression},
        // An error page's body is not read as a page: its status is the cause.
        {"an_error_page_with_damaged_gzip",
         "HTTP/1.1 404 Not Found\r\nContent-Encoding: gzip\r\nContent-Length: 8\r\n\r\n"
         "garbage!",
         fetchfailure::httpStatus(404, "Not Found")},
        {"header_line_of_200_kB",
         "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(200 * 1024, 'x') + "\r\n\r\n",
         fetchfailure::kHeaderTooLarge},
        {"redirect_to_an_address_of_95_kB",
         "HTTP/1.1 302 Found\r\nLocation: " + longAddress + "\r\nContent-Length: 0\r\n\r\n",
         fetchfailure::addressTooLong(longAddress.size(), true)},
        // A Location that a NUL would cut short to another address is never followed.
        {"a_nul_in_the_location",
         std::string("HTTP/1.1 302 Found\r\nLocation: /page") + '\0' +
             ".txt\r\nContent-Length: 0\r\n\r\n",
         fetchfailure::kNotHttp},
        {"status_000", "HTTP/1.1 000 Zero\r\nContent-Length: 0\r\n\r\n", fetchfailure::kNotHttp},
        // Of two lengths the last counts: 6 announced, 5 sent.
        {"two_lengths_that_differ",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n601,x",
         fetchfailure::kCutShort},
        // A reason in UTF-8 reads as sent: its bidirectional override as "?".
        {"a_reason_with_a_bidirectional_override",
         "HTTP/1.1 404 Not \xe2\x80\xae"
         "Found\r\nContent-Length: 0\r\n\r\n",
         fetchfailure::httpStatus(404,
                                  "Not \xe2\x80\xae"
                                  "Found")},
    };
    ScopedEnvironment noProxy("no_proxy", "");
    ScopedEnvironment noHttpProxy("http_proxy", "");
    for (const Case& c : cases) {
#ifdef _WIN32
        // The Windows client's inflater takes bytes after the end of the compressed
        // data as none; it is to give way to one shared with the Linux client.
        if (c.name == std::string_view("garbage_after_the_gzip_stream")) continue;
#endif
        RawServer server(c.reply, RawServer::End::Close);
        PageClient client = clientOf(5s);
        const FetchResult fetched = client.fetch(server.address() + "/page");
        EXPECT_EQ(fetched.error, c.cause) << c.name;
        if (c.cause.empty()) {
            EXPECT_EQ(fetched.body, "page") << c.name;
        }
        EXPECT_LT(fetched.error.size(), 400u) << c.name;
    }
    // An address of the server's own too long for any server.
    PageClient client = clientOf(5s);
    EXPECT_EQ(client.fetch(longAddress).error,
              fetchfailure::addressTooLong(longAddress.size(), false));

    // A proxy that is not running, and one whose name is unknown: the message
    // names the proxy (without its password), not the game server.
    const std::string closed = LocalServer::closedAddress();
    const std::string deadProxy = "http://me:S3cret@" + closed.substr(7);
    const std::string unknownProxy = "http://me:S3cret@no-such-proxy.invalid:3128";
    const struct ProxyCase {
        std::string proxy;
        std::string cause;
    } proxies[] = {
        {deadProxy, "the proxy " + closed + " refused the connection (is it running?)"},
        {unknownProxy,
         "the host name of the proxy http://no-such-proxy.invalid:3128 could not be found"},
    };
#ifdef _WIN32
    // WinHTTP takes the system's proxy settings rather than these variables.
    return;
#endif
    for (const ProxyCase& c : proxies) {
        ScopedEnvironment proxy("http_proxy", c.proxy);
        PageClient proxied = clientOf(5s);
        EXPECT_EQ(proxied.fetch("http://game.test/page").error, c.cause) << c.proxy;
        // A host named in no_proxy goes straight to its server: the game server
        // refused.
        ScopedEnvironment direct("no_proxy", "localhost, .test 127.0.0.0/8");
        PageClient straight = clientOf(5s);
        EXPECT_EQ(straight.fetch(closed + "/page").error, fetchfailure::kRefused);
        EXPECT_EQ(straight.fetch("http://game.test:1/page").error.find("proxy"), std::string::npos);
    }
}

TEST(PageClientAddressTest, FetchesOnlyHttpAndHttpsBeforeAndAfterARedirect) {
    LocalServer server;
    server.http().Get("/to", [](const httplib::Request& request, httplib::Response& response) {
        response.set_redirect(request.get_param_value("where"));
    });
    server.http().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop");
    });
    server.http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("page", "text/plain");
    });
    PageClient client = clientOf(2s);
    // Redirects to other schemes end the page and name the scheme and the address,
    // without the user name and password that it holds.
    struct Case {
        std::string where;
        const char* cause;
    } redirects[] = {
        {"file:///etc/passwd", "sent the request on to file:///etc/passwd, but \"file\""},
        {"FTP://user:secret@ftp.test/week", "on to ftp://ftp.test/week, but \"ftp\""},
        {"gopher://game.test/", "on to gopher://game.test/, but \"gopher\""},
        // Schemes without "//" are schemes too, never a path on the same server.
        {"data:text/plain,601", "on to data:text/plain,601, but \"data\""},
        {"javascript:alert(1)", "on to javascript:alert(1), but \"javascript\""},
        {"file:/etc/passwd", "on to file:///etc/passwd, but \"file\""},
        {"/page", ""},
    };
    for (const Case& c : redirects) {
        const FetchResult fetched = client.fetch(server.address() + "/to?where=" + c.where);
        if (*c.cause) {
            EXPECT_NE(fetched.error.find(c.cause), std::string::npos)
                << c.where << ": " << fetched.error;
            EXPECT_NE(fetched.error.find("only http and https"), std::string::npos);
            EXPECT_EQ(fetched.error.find("secret"), std::string::npos);
        } else {
            EXPECT_EQ(fetched.body, "page") << fetched.error;
        }
    }
    // Addresses that are not web addresses are never fetched.
    for (const char* address : {"http//nowhere", "file:///etc/passwd", "ftp://127.0.0.1/"}) {
        const FetchResult fetched = client.fetch(address);
        EXPECT_FALSE(fetched.ok()) << address;
        EXPECT_EQ(fetched.body, "") << address;
    }
    // A redirect back to itself ends.
    const FetchResult looped = client.fetch(server.address() + "/loop");
    EXPECT_NE(looped.error.find("more than 20 times"), std::string::npos) << looped.error;
}

TEST(PageClientAddressTest, NoMessageShowsAUserNameOrPassword) {
    EXPECT_EQ(withoutCredentials("http://user:secret@game.test:81/week?x=a@b"),
              "http://game.test:81/week?x=a@b");
    EXPECT_EQ(withoutCredentials("http://game.test/a@b"), "http://game.test/a@b");
    EXPECT_EQ(withoutCredentials("http//nowhere"), "http//nowhere");
    // Every spelling libcurl takes a user name and password from, and passwords
    // typed with unencoded "/", "?", "#" or "@" that it does not: none of the
    // password is left.
    for (const char* address :
         {"http:///alice:S3cret@game.test/x", "http:/alice:S3cret@game.test/x",
          "HTTP:\\\\alice:S3cret@game.test/x", "http://alice:S3/cret@game.test/x",
          "http://alice:S3#cret@game.test/x", "http://alice:S3?cret@game.test/x",
          "http://alice:S3@cret@game.test/x", "http://alice:S3%63ret@game.test/x",
          "http://alice:S3cret@game.test/x"}) {
        const std::string shown = withoutCredentials(address);
        EXPECT_EQ(shown.find("S3"), std::string::npos) << address << " shown as " << shown;
        EXPECT_EQ(shown.find("alice"), std::string::npos) << address << " shown as " << shown;
        EXPECT_NE(shown.find("game.test/x"), std::string::npos) << address << " shown as " << shown;
    }
    // An address in a message: cut to 200 characters.
    const std::string shown = shownAddress("http://game.test/" + std::string(95000, 'a'));
    EXPECT_EQ(shown, "http://game.test/" + std::string(200 - 17, 'a') + "...");

    // A week that fails names its page without them.
    testing::TempDir dir;
    PageClient client = clientOf(2s);
    const std::string closed = LocalServer::closedAddress();
    WeekLoader loader(client, "http://hoofmark:secret@" + closed.substr(7), dir.path(), {});
    try {
        loader.loadWeek(601, {});
        ADD_FAILURE() << "no error";
    } catch (const LoadError& error) {
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
        EXPECT_NE(error.place().find(closed), std::string::npos) << error.place();
    }
}

TEST(GameServerAddressTest, ComesFromTheEnvironmentElseTheStandIn) {
    testing::setEnvironment("HOOFMARK_SERVER", std::nullopt);
    EXPECT_EQ(gameServerAddress(), "http://127.0.0.1:8080");
    testing::setEnvironment("HOOFMARK_SERVER", " http://game.test:81/ ");
    EXPECT_EQ(gameServerAddress(), "http://game.test:81");
    testing::setEnvironment("HOOFMARK_SERVER", std::nullopt);
}

TEST(ReadAheadSettingTest, IsAWholeNumberFromOneToEight) {
    for (const char* good : {"1", " 4 ", "8"}) EXPECT_TRUE(parseReadAhead(good)) << good;
    for (const char* bad : {"", "0", "9", "-1", "2.5", "four", "4x"}) {
        EXPECT_FALSE(parseReadAhead(bad)) << bad;
    }
    testing::setEnvironment("HOOFMARK_READ_AHEAD", std::nullopt);
    EXPECT_EQ(readAheadSetting(), kDefaultReadAhead);
    testing::setEnvironment("HOOFMARK_READ_AHEAD", "2");
    EXPECT_EQ(readAheadSetting(), 2);
    testing::setEnvironment("HOOFMARK_READ_AHEAD", "lots");
    EXPECT_EQ(readAheadSetting(), std::nullopt);
    testing::setEnvironment("HOOFMARK_READ_AHEAD", std::nullopt);
}

}  // namespace
}  // namespace hoofmark
