// The page cache under loadWeek against a real server on 127.0.0.1: weeks that loaded
// are not fetched again, anything else is; damaged entries are fetched again, and
// a reader never sees half of a page being written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "LocalServer.h"
#include "PageCache.h"
#include "PageClient.h"
#include "TestFiles.h"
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

class PageCacheTest : public ::testing::Test {
  protected:
    PageCacheTest() {
        server.http().Get("/hr/runtime/week.asp",
                          [this](const httplib::Request& request, httplib::Response& response) {
                              std::lock_guard lock(mutex);
                              const std::string week = request.get_param_value("week");
                              ++asked[week];
                              auto found = pages.find(week);
                              if (found == pages.end()) {
                                  response.status = 404;
                              } else {
                                  response.set_content(found->second, "text/plain");
                              }
                          });
        for (const char* week : {"601", "608", "615"}) {
            pages[week] = makeWeekPage(840, {{2, {}}});
            dir.write(std::string(week) + ".zip",
                      makeResultsFile(840, {{std::string(week) + ".0102", podium("A", "B", "C")}}));
        }
    }

    // Loads the weeks one after the other with a new loader, as a search does;
    // returns the weeks that failed.
    std::vector<std::string> search(std::initializer_list<Number> weeks, bool fetchAgain = false,
                                    const std::string& address = {}) {
        CachedPages cached(client, cacheDir);
        cached.setFetchAgain(fetchAgain);
        WeekLoader loader(cached, address.empty() ? server.address() : address, dir.path(), {});
        std::vector<std::string> failed;
        for (Number week : weeks) {
            try {
                loaded = loader.loadWeek(week, {});
            } catch (const LoadError&) {
                failed.push_back(numberText(week));
            }
        }
        return failed;
    }
    std::map<std::string, int> askedSoFar() {
        std::lock_guard lock(mutex);
        return asked;
    }
    std::filesystem::path entryOf(Number week) const {
        return PageCache(cacheDir).pathOf(server.address() + kWeekPagePath + numberText(week));
    }

    // First, so that it stops after the client has closed its connections.
    LocalServer server;
    std::mutex mutex;
    std::map<std::string, std::string> pages;
    std::map<std::string, int> asked;
    testing::TempDir dir;
    testing::TempDir cacheRoot;
    std::filesystem::path cacheDir = cacheRoot.path() / "pages";
    PageClient client{PageClientSettings{5s, kMaxPageBytes, 4}};
    WeekRaces loaded;  // the week loaded last
};

TEST_F(PageCacheTest, ASecondSearchAsksTheServerForNothingAndStillSavesEachPage) {
    EXPECT_TRUE(search({601, 608}).empty());
    EXPECT_EQ(askedSoFar(), (std::map<std::string, int>{{"601", 1}, {"608", 1}}));
    // One file a week, in a folder made for them.
    EXPECT_TRUE(std::filesystem::is_regular_file(entryOf(601)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cacheDir), {}), 2);

    std::filesystem::remove(dir.path() / kScratchFileName);
    EXPECT_TRUE(search({601, 608}).empty());
    EXPECT_EQ(askedSoFar(), (std::map<std::string, int>{{"601", 1}, {"608", 1}}));
    ASSERT_EQ(loaded.races.size(), 1u);
    EXPECT_EQ(loaded.races[0].winner, "A");
    EXPECT_EQ(dir.read(kScratchFileName), pages["608"] + "\r\n");

    // The same server named with a user name and password: the same pages, kept
    // without them.
    const std::string withCredentials = "http://player:secret@" + server.address().substr(7);
    EXPECT_TRUE(search({601}, false, withCredentials).empty());
    EXPECT_EQ(askedSoFar()["601"], 1);
    for (const auto& entry : std::filesystem::directory_iterator(cacheDir)) {
        EXPECT_EQ(testing::TempDir::readFile(entry.path()).find("secret"), std::string::npos);
    }
}

TEST_F(PageCacheTest, AWeekThatDidNotLoadIsFetchedEveryTime) {
    std::filesystem::remove(dir.path() / "615.zip");  // not run yet
    pages["622"] = pages["601"];                      // its results file is fine, the page is short
    pages["622"].resize(pages["622"].size() / 2);
    dir.write("622.zip", makeResultsFile(840, {}));
    for (int round = 1; round <= 2; ++round) {
        EXPECT_EQ(search({615, 622}), (std::vector<std::string>{"615", "622"}));
        EXPECT_EQ(askedSoFar()["615"], round);
        EXPECT_EQ(askedSoFar()["622"], round);
    }
    EXPECT_FALSE(std::filesystem::exists(entryOf(615)));
}

TEST_F(PageCacheTest, DamagedTruncatedOrForeignEntriesAreFetchedAgainNeverAnError) {
    ASSERT_TRUE(search({601, 608}).empty());
    const std::filesystem::path entry = entryOf(601);
    const std::string whole = testing::TempDir::readFile(entry);
    struct Case {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"byte_flipped",
         [&] {
             std::string bytes = whole;
             bytes[bytes.size() - 100] ^= 1;
             testing::TempDir::writeFile(entry, bytes);
         }},
        {"truncated",
         [&] { testing::TempDir::writeFile(entry, whole.substr(0, whole.size() / 2)); }},
        {"empty", [&] { testing::TempDir::writeFile(entry, ""); }},
        {"another_weeks_entry",
         [&] { testing::TempDir::writeFile(entry, testing::TempDir::readFile(entryOf(608))); }},
        {"foreign_file", [&] { testing::TempDir::writeFile(entry, "not a page at all\n"); }},
        {"folder", [&] { std::filesystem::create_directory(entry); }},
        {"fifo", [&] { ASSERT_TRUE(testing::makeFifo(entry)); }},
    };
    int fetches = askedSoFar()["601"];
    for (const Case& c : cases) {
        if (c.name == std::string("fifo") && !testing::fileSystemHasFifos()) continue;
        std::filesystem::remove(entry);
        c.damage();
        EXPECT_TRUE(search({601}).empty()) << c.name;
        EXPECT_EQ(askedSoFar()["601"], ++fetches) << c.name;
        EXPECT_EQ(dir.read(kScratchFileName), pages["601"] + "\r\n") << c.name;
        // Kept whole again.
        EXPECT_EQ(testing::TempDir::readFile(entry), whole) << c.name;
    }
}

TEST_F(PageCacheTest, FetchingAgainAsksForEveryPageAndKeepsWhatArrives) {
    ASSERT_TRUE(search({601, 608}).empty());
    pages["601"] = makeWeekPage(840, {{3, {}}});  // the server's page changed
    EXPECT_TRUE(search({601, 608}, true).empty());
    EXPECT_EQ(askedSoFar(), (std::map<std::string, int>{{"601", 2}, {"608", 2}}));
    EXPECT_TRUE(search({601}).empty());
    EXPECT_EQ(askedSoFar()["601"], 2);
    EXPECT_EQ(dir.read(kScratchFileName), pages["601"] + "\r\n");
}

TEST_F(PageCacheTest, AFolderThatCannotBeMadeLeavesSearchesWorkingUncached) {
    cacheRoot.write("file", "in the way");
    cacheDir = cacheRoot.path() / "file" / "pages";
    for (int round = 1; round <= 2; ++round) {
        EXPECT_TRUE(search({601}).empty());
        EXPECT_EQ(askedSoFar()["601"], round);
    }
}

TEST_F(PageCacheTest, APaddedPageIsKeptOnlyUpToItsLastRecord) {
    // 5 MB of blanks and a stray record after the page's races: the loader never
    // reads them, and the cache does not keep them.
    const std::string races = pages["601"];
    pages["601"] = races + std::string(5 * 1024 * 1024, ' ') + "\r\n1,2,3\r\n";
    ASSERT_TRUE(search({601}).empty());
    EXPECT_LT(std::filesystem::file_size(entryOf(601)), races.size() + 4096);
    // Read back from the cache, the week loads as it did.
    ASSERT_TRUE(search({601}).empty());
    EXPECT_EQ(askedSoFar()["601"], 1);
    ASSERT_EQ(loaded.races.size(), 1u);
    EXPECT_EQ(loaded.races[0].winner, "A");
    EXPECT_TRUE(dir.read(kScratchFileName) == races + "\r\n");
}

TEST_F(PageCacheTest, SpellingsOfOneServerShareOneEntryPerWeek) {
    const std::string port = std::to_string(server.port());
    for (const std::string& address :
         {server.address(), "http://localhost:" + port, "HTTP://127.0.0.1:" + port,
          "http://127.0.0.1:" + port + "/.", "http://player:secret@LOCALHOST.:" + port}) {
        EXPECT_TRUE(search({601}, false, address).empty()) << address;
    }
    EXPECT_EQ(askedSoFar()["601"], 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cacheDir), {}), 1);

    struct Case {
        const char* address;
        const char* key;
    } cases[] = {
        {"http://me:pw@Game.Test:80/./hr/a/../week.asp?week=1",
         "http://game.test/hr/week.asp?week=1"},
        {"HTTPS://game.test.:443/x", "https://game.test/x"},
        {"http:///me:pw@game.test:8080/x", "http://game.test:8080/x"},
        {"http://localhost:8080/x", "http://127.0.0.1:8080/x"},
        {"http://game.test:8080/X?Week=1", "http://game.test:8080/X?Week=1"},
        // An IPv6 address that maps an IPv4 one is that address.
        {"http://[::ffff:127.0.0.1]:8080/x", "http://127.0.0.1:8080/x"},
        {"http://[::FFFF:7f00:1]/x", "http://127.0.0.1/x"},
        {"http://[0:0:0:0:0:ffff:127.0.0.1]:80/x", "http://127.0.0.1/x"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x"},
        {"http://[::ffff:0:7f00:1]/x", "http://[::ffff:0:7f00:1]/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(cacheKeyOf(c.address), c.key) << c.address;
}

TEST(PageCacheBoundTest, TheFolderHoldsAtMostItsLimitThePagesUsedLongestAgoGoFirst) {
    testing::TempDir root;
    const std::filesystem::path folder = root.path() / "pages";
    const PageCache cache(folder, 250'000);
    auto address = [](int week) {
        return "http://game.test/hr/runtime/week.asp?week=" + std::to_string(week);
    };
    auto held = [&] {
        std::uintmax_t bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            bytes += entry.file_size();
        return bytes;
    };
    const std::string page(100'000, 'p');
    ASSERT_TRUE(cache.write(address(1), page));
    ASSERT_TRUE(cache.write(address(2), page));
    ASSERT_TRUE(cache.read(address(1)));  // used again: week 2 is now the oldest
    ASSERT_TRUE(cache.write(address(3), page));
    EXPECT_TRUE(cache.holds(address(1)));
    EXPECT_FALSE(cache.holds(address(2)));
    EXPECT_TRUE(cache.holds(address(3)));
    EXPECT_LE(held(), 250'000u);
    // Another Hoofmark's cache on the same folder counts what is there.
    const PageCache other(folder, 250'000);
    ASSERT_TRUE(other.write(address(4), page));
    EXPECT_FALSE(other.holds(address(1)));
    EXPECT_LE(held(), 250'000u);
    // A page larger than the whole cache is not kept, and pushes nothing out.
    EXPECT_FALSE(cache.write(address(5), std::string(300'000, 'p')));
    EXPECT_TRUE(cache.holds(address(3)));
    EXPECT_TRUE(cache.holds(address(4)));
}

TEST(PageCacheBoundTest, LeftoversOfAKilledWriterGoWhenTheCacheIsOpened) {
    testing::TempDir root;
    const std::filesystem::path folder = root.path() / "pages";
    std::filesystem::create_directories(folder);
    const std::filesystem::path old = folder / "hoofmark-0123456789abcdef.page.tmp-4242-1";
    const std::filesystem::path recent = folder / "hoofmark-0123456789abcdef.page.tmp-4242-2";
    testing::TempDir::writeFile(old, "half a pa");
    testing::TempDir::writeFile(recent, "being writ");
    std::filesystem::last_write_time(
        old, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    const PageCache cache(folder);
    EXPECT_FALSE(std::filesystem::exists(old));
    // One written a moment ago may be another Hoofmark's, still writing.
    EXPECT_TRUE(std::filesystem::exists(recent));
}

TEST(PageCacheWriteTest, AReaderSeesAWholePageOrNoneWhileAnotherWritesIt) {
    testing::TempDir root;
    const PageCache cache(root.path() / "pages");
    const std::string address = "http://game.test/hr/runtime/week.asp?week=601";
    const std::string small(100'000, 'a');
    const std::string large(400'000, 'b');
    ASSERT_TRUE(cache.write(address, small));
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) cache.write(address, i % 2 ? small : large);
        writing = false;
    });
    int reads = 0;
    while (writing || reads < 100) {
        const std::optional<std::string> page = cache.read(address);
        ASSERT_TRUE(page);
        ASSERT_TRUE(*page == small || *page == large) << page->size();
        ++reads;
    }
    writer.join();
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path() / "pages"), {}), 1);
}

TEST(PageCacheSettingTest, ComesFromTheEnvironmentElseTheUsersCacheFolder) {
    // The user's cache folder is XDG_CACHE_HOME's, else HOME's .cache, on POSIX;
    // LOCALAPPDATA's on Windows. Each is taken only when absolute.
#ifdef _WIN32
    const char* const userVariables[] = {"LOCALAPPDATA", "HOME"};
    const std::filesystem::path user = "C:\\Users\\p\\AppData\\Local";
    const std::optional<std::filesystem::path> fromUser = user / "hoofmark";
    const std::optional<std::filesystem::path> fromHome = std::nullopt;
#else
    const char* const userVariables[] = {"XDG_CACHE_HOME", "HOME"};
    const std::filesystem::path user = "/x";
    const std::optional<std::filesystem::path> fromUser = "/x/hoofmark";
    const std::optional<std::filesystem::path> fromHome = "/home/p/.cache/hoofmark";
#endif
    const std::string userText = user.string();
    const char* const u = userText.c_str();
    struct Case {
        const char* cacheDir;
        const char* user;  // XDG_CACHE_HOME or LOCALAPPDATA
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/srv/pages", u, "/home/p", "/srv/pages"},
        {"off", u, "/home/p", std::nullopt},
        {"OFF", u, "/home/p", std::nullopt},
        {"oFf", u, "/home/p", std::nullopt},
        // Only the word off: anything else is a folder.
        {"false", u, "/home/p", "false"},
        {"off ", u, "/home/p", "off "},
        {nullptr, u, "/home/p", fromUser},
        {nullptr, nullptr, "/home/p", fromHome},
        {nullptr, "relative", "/home/p", fromHome},
        {nullptr, nullptr, nullptr, std::nullopt},
    };
    // The test's own variables come back at the end.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"HOOFMARK_CACHE_DIR", userVariables[0], userVariables[1]}) {
        const char* value = std::getenv(name);
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    auto set = [](const char* name, const char* value) {
        testing::setEnvironment(name, value ? std::optional<std::string>(value) : std::nullopt);
    };
    for (const Case& c : cases) {
        set("HOOFMARK_CACHE_DIR", c.cacheDir);
        set(userVariables[0], c.user);
        set(userVariables[1], c.home);
        EXPECT_EQ(cacheDirSetting(), c.expected)
            << (c.cacheDir ? c.cacheDir : "-") << ", " << (c.user ? c.user : "-");
    }
    // A limit of 0 is no cache.
    set("HOOFMARK_CACHE_DIR", "/srv/pages");
    set("HOOFMARK_CACHE_MAX", "0");
    EXPECT_EQ(cacheDirSetting(), std::nullopt);
    set("HOOFMARK_CACHE_MAX", "16MB");
    EXPECT_EQ(cacheMaxSetting(), std::nullopt);
    set("HOOFMARK_CACHE_MAX", nullptr);
    EXPECT_EQ(cacheMaxSetting(), kDefaultCacheMaxBytes);
    for (const auto& [name, value] : saved) set(name.c_str(), value ? value->c_str() : nullptr);

    struct Limit {
        const char* text;
        std::optional<std::int64_t> bytes;
    } limits[] = {
        {"0", 0},
        {"1000", 1000},
        {" 16M ", 16 << 20},
        {"16m", 16 << 20},
        {"512K", 512 << 10},
        {"1G", 1 << 30},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"16MB", std::nullopt},
        {"lots", std::nullopt},
        {"99999999999G", std::nullopt},
        {"16 M", std::nullopt},
        {"1e99", std::nullopt},
        {"0x10", std::nullopt},
        {"-5M", std::nullopt},
    };
    for (const Limit& limit : limits)
        EXPECT_EQ(parseCacheMax(limit.text), limit.bytes) << limit.text;
}

}  // namespace
}  // namespace hoofmark
