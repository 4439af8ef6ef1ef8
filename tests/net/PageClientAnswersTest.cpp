// The page client against servers on 127.0.0.1 that answer as they please: answers
// as servers frame them, each failure's words, the addresses it refuses, and its
// settings.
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
using testing::RawServer;

using testing::clientOf;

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
