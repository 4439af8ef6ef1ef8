// Week pages kept on disk for weeks that have been run: a week whose results file
// is out has a final race list, so its page never changes and need not be fetched
// again for the next search over the same weeks.
//
// One file a page, named by a hash of its address (the server's base address in
// one spelling, without user name or password, and the week), written to a
// temporary name and renamed, so that another Hoofmark reading the same folder
// never sees half of it; each file carries its address, length and checksum, and
// one that does not match them is dropped and the page fetched again. The folder
// holds at most a set number of bytes: the pages used longest ago go first.
//
// Beside a page, the week index may keep what the week's join needs ("hoofmark-"
// HASH ".week", see WeekIndex.h), counted with the pages.
//
// The folder may hold the user's own files: the cache reads, removes and counts
// only files of its own name shape ("hoofmark-" HASH ".page" or ".week", and that
// name ".tmp-" PROCESS "-" COUNT while it is written), never through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PageSource.h"

namespace hoofmark {

class WeekIndex;

inline constexpr std::int64_t kDefaultCacheMaxBytes = std::int64_t{256} * 1024 * 1024;

// The checksum that the cache's entries carry of what they keep.
std::uint64_t cacheChecksum(std::string_view bytes);

// A kept page's length and checksum, as its entry's head gives them.
struct PageStamp {
    std::uint64_t length = 0;
    std::uint64_t checksum = 0;
    bool operator==(const PageStamp&) const = default;
};

// Whether a file name is a week index entry's.
bool isWeekEntryName(std::string_view name);

// The cache folder: HOOFMARK_CACHE_DIR, else "hoofmark" in the user's cache folder
// (XDG_CACHE_HOME, else ~/.cache); no value when it is the word "off" in any letter
// case, when HOOFMARK_CACHE_MAX is 0, or when no folder is known.
std::optional<std::filesystem::path> cacheDirSetting();

// The most bytes the cache folder holds: HOOFMARK_CACHE_MAX, a whole number of
// bytes, blanks around it allowed, optionally followed at once by K, M or G (KiB,
// MiB, GiB; either letter case); kDefaultCacheMaxBytes when it is not set, and no
// value when it is set to anything else.
std::optional<std::int64_t> cacheMaxSetting();
std::optional<std::int64_t> parseCacheMax(std::string_view text);

// The address in the one spelling the cache keys on: without user name and
// password, scheme and host in lower case, the default port, a host's trailing
// dot and the path's "." segments left out, "localhost" as 127.0.0.1, and an
// IPv6 address that maps an IPv4 one ([::ffff:127.0.0.1]) as that IPv4 address.
std::string cacheKeyOf(const std::string& address);
// A host in lower case as the cache key names it: the IPv4 address that an IPv6
// one in brackets maps, "localhost" as 127.0.0.1, else the host as it is.
std::string keyedHost(std::string host);

class PageCache final {
  public:
    // Opening the cache removes the temporary files that writers killed while
    // writing left behind (those older than a minute).
    explicit PageCache(std::filesystem::path dir, std::int64_t maxBytes = kDefaultCacheMaxBytes);

    // The kept page of `address`, when there is a whole one; a damaged or foreign
    // file in its place is removed.
    std::optional<std::string> read(const std::string& address) const;
    bool holds(const std::string& address) const;
    // Keeps `page` as the page of `address`; false when it could not be written
    // (the search goes on uncached).
    bool write(const std::string& address, std::string_view page) const;

    // The length and checksum of the whole page kept for `address`, from its head
    // alone; no value when none is kept.
    std::optional<PageStamp> pageStampOf(const std::string& address) const;
    // Writes `head` and `body` as the entry at `path` (a name of the cache's shape)
    // so that readers see all of it or none, then trims the folder.
    bool writeEntry(const std::filesystem::path& path, std::string_view head,
                    std::string_view body) const;

    std::filesystem::path pathOf(const std::string& address) const;
    std::filesystem::path weekPathOf(const std::string& address) const;
    // The address in the spelling the cache keys on (cacheKeyOf), kept for the
    // address asked for last: a week's page and entry ask for it several times
    // (a cache is used from one thread at a time).
    const std::string& keyOf(const std::string& address) const;
    const std::filesystem::path& dir() const { return dir_; }
    std::int64_t maxBytes() const { return maxBytes_; }

    // Counts the folder again, and trims it, when entries were kept since it was
    // last counted: at the end of a search.
    void recount() const;

  private:
    // Removes the entries used longest ago until the folder holds at most
    // maxBytes_, counting every entry there, other Hoofmarks' too.
    void trim() const;

    std::filesystem::path dir_;
    std::int64_t maxBytes_;
    mutable std::string keyedAddress_, key_;
    // The bytes the folder held when last counted, with what was kept since, and
    // whether anything was.
    mutable std::optional<std::int64_t> held_;
    mutable bool recountDue_ = false;
};

// Pages from the cache where it holds them, else from `pages` (whose read-ahead is
// asked only for pages not kept). A page that made a week load without error is
// kept, and what the week index keeps of the week beside it. With `fetchAgain`
// set, pages are fetched whether kept or not, weeks read from their files, and
// both kept anew.
class CachedPages final : public PageSource {
  public:
    CachedPages(PageSource& pages, std::optional<std::filesystem::path> cacheDir,
                std::int64_t maxBytes = cacheMaxSetting().value_or(kDefaultCacheMaxBytes));
    ~CachedPages() override;

    FetchResult fetch(const std::string& address) override;
    void expect(const std::vector<std::string>& addresses) override;
    void loaded(const std::string& address, std::string_view page,
                const IndexedWeek* week) override;
    bool indexesWeeks() const override { return cache_.has_value(); }
    bool findWeek(const std::string& address, const FileStamp& resultsFile,
                  IndexedWeek& week) override;
    std::optional<std::string> keptPage(const std::string& address) override;

    void setFetchAgain(bool fetchAgain) { fetchAgain_ = fetchAgain; }
    bool enabled() const { return cache_.has_value(); }
    // How old a results file must be, when read, to be indexed (see WeekIndex).
    void setSettleTime(std::int64_t nanoseconds);

    // Where the weeks came from since the count was last reset: the week index,
    // pages kept, pages fetched.
    struct Sources {
        int fromIndex = 0;
        int fromCache = 0;
        int fetched = 0;
    };
    const Sources& sources() const { return sources_; }
    void resetSources() { sources_ = {}; }

  private:
    PageSource& pages_;
    std::optional<PageCache> cache_;
    std::unique_ptr<WeekIndex> index_;
    bool fetchAgain_ = false;
    Sources sources_;
    // The address fetched last from the server rather than the cache: its page is
    // kept once its week has loaded.
    std::string lastAddress_;
    // Whether the cache held each page asked for ahead since the walk began.
    std::unordered_map<std::string, bool> held_;
};

}  // namespace hoofmark
