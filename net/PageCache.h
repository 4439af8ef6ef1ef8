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
// The folder may hold the user's own files: the cache reads, removes and counts
// only files of its own name shape ("hoofmark-" HASH ".page", and that name
// ".tmp-" PROCESS "-" COUNT while it is written), never through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PageSource.h"

namespace hoofmark {

inline constexpr std::int64_t kDefaultCacheMaxBytes = std::int64_t{256} * 1024 * 1024;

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

    std::filesystem::path pathOf(const std::string& address) const;
    const std::filesystem::path& dir() const { return dir_; }
    std::int64_t maxBytes() const { return maxBytes_; }

  private:
    // Removes the pages used longest ago until the folder holds at most maxBytes_,
    // counting every page there, other Hoofmarks' too.
    void trim() const;

    std::filesystem::path dir_;
    std::int64_t maxBytes_;
};

// Pages from the cache where it holds them, else from `pages` (whose read-ahead is
// asked only for pages not kept). A page that made a week load without error is
// kept. With `fetchAgain` set, pages are fetched whether kept or not, and what is
// fetched is kept anew.
class CachedPages final : public PageSource {
  public:
    CachedPages(PageSource& pages, std::optional<std::filesystem::path> cacheDir,
                std::int64_t maxBytes = cacheMaxSetting().value_or(kDefaultCacheMaxBytes));

    FetchResult fetch(const std::string& address) override;
    void expect(const std::vector<std::string>& addresses) override;
    void loaded(const std::string& address, std::string_view page) override;

    void setFetchAgain(bool fetchAgain) { fetchAgain_ = fetchAgain; }
    bool enabled() const { return cache_.has_value(); }

  private:
    PageSource& pages_;
    std::optional<PageCache> cache_;
    bool fetchAgain_ = false;
    // The address fetched last from the server rather than the cache: its page is
    // kept once its week has loaded.
    std::string lastAddress_;
};

}  // namespace hoofmark
