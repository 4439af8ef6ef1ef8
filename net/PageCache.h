// Week pages kept on disk for weeks that have been run: a week whose results file
// is out has a final race list, so its page never changes and need not be fetched
// again for the next search over the same weeks.
//
// One file a page, named by a hash of its address (the server's base address
// without user name or password, and the week), written to a temporary name and
// renamed, so that another Hoofmark reading the same folder never sees half of it;
// each file carries its address, length and checksum, and one that does not match
// them is dropped and the page fetched again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PageSource.h"

namespace hoofmark {

// The cache folder: HOOFMARK_CACHE_DIR, else "hoofmark" in the user's cache folder
// (XDG_CACHE_HOME, else ~/.cache); no value when it is "off" or no folder is known.
std::optional<std::filesystem::path> cacheDirSetting();

class PageCache final {
  public:
    explicit PageCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // The kept page of `address`, when there is a whole one; a damaged or foreign
    // file in its place is removed.
    std::optional<std::string> read(const std::string& address) const;
    bool holds(const std::string& address) const;
    // Keeps `page` as the page of `address`; false when it could not be written
    // (the search goes on uncached).
    bool write(const std::string& address, std::string_view page) const;

    std::filesystem::path pathOf(const std::string& address) const;
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

// Pages from the cache where it holds them, else from `pages` (whose read-ahead is
// asked only for pages not kept). A page that made a week load without error is
// kept. With `fetchAgain` set, pages are fetched whether kept or not, and what is
// fetched is kept anew.
class CachedPages final : public PageSource {
  public:
    CachedPages(PageSource& pages, std::optional<std::filesystem::path> cacheDir);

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
