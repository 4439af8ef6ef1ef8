// Pages from the page cache, else from the page source behind it, and weeks from
// the week index beside the pages.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PageCache.h"
#include "WeekIndex.h"

namespace hoofmark {

CachedPages::CachedPages(PageSource& pages, std::optional<std::filesystem::path> cacheDir,
                         std::int64_t maxBytes)
    : pages_(pages) {
    if (cacheDir && maxBytes > 0) {
        cache_.emplace(std::move(*cacheDir), maxBytes);
        index_ = std::make_unique<WeekIndex>(*cache_);
    }
}

CachedPages::~CachedPages() {
    if (cache_) cache_->recount();
}

void CachedPages::setSettleTime(std::int64_t nanoseconds) {
    if (index_) index_->setSettleTime(nanoseconds);
}

FetchResult CachedPages::fetch(const std::string& address) {
    if (cache_ && !fetchAgain_) {
        if (std::optional<std::string> kept = cache_->read(address)) {
            lastAddress_.clear();
            ++sources_.fromCache;
            return FetchResult{std::move(*kept), {}};
        }
    }
    FetchResult fetched = pages_.fetch(address);
    if (fetched.ok()) ++sources_.fetched;
    if (cache_ && fetched.ok()) lastAddress_ = address;
    return fetched;
}

void CachedPages::expect(const std::vector<std::string>& addresses) {
    if (!cache_ || fetchAgain_) return pages_.expect(addresses);
    // Pages that are kept are not fetched ahead. The list moves on by a week at a
    // time: each address is looked for once a walk.
    if (addresses.empty()) held_.clear();
    std::vector<std::string> fetched;
    for (const std::string& address : addresses) {
        auto [known, added] = held_.try_emplace(address, false);
        if (added) known->second = cache_->holds(address);
        if (!known->second) fetched.push_back(address);
    }
    pages_.expect(fetched);
}

void CachedPages::loaded(const std::string& address, std::string_view page,
                         const IndexedWeek* week) {
    if (!cache_) return;
    if (address == lastAddress_) {
        cache_->write(address, page);
        lastAddress_.clear();
    }
    if (week) index_->keep(address, page, *week);
}

bool CachedPages::findWeek(const std::string& address, const FileStamp& resultsFile,
                           IndexedWeek& week) {
    if (!cache_ || fetchAgain_ || !index_->find(address, resultsFile, week)) return false;
    ++sources_.fromIndex;
    return true;
}

std::optional<std::string> CachedPages::keptPage(const std::string& address) {
    if (!cache_) return std::nullopt;
    return cache_->read(address);
}

}  // namespace hoofmark
