// Week pages kept on disk.
#include "PageCache.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "FetchFailure.h"
#include "OutsideText.h"
#include "PlatformFiles.h"
#include "WeekFiles.h"
#include "WeekLoader.h"

namespace hoofmark {

namespace {

constexpr std::string_view kMagic = "HOOFMARK PAGE 1\n";

// FNV-1a, 64 bits: enough to name a page and to see a damaged one.
std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The next line of `rest`, without its line feed; no value when none ends.
std::optional<std::string_view> takeLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

}  // namespace

std::optional<std::filesystem::path> cacheDirSetting() {
    const char* set = std::getenv("HOOFMARK_CACHE_DIR");
    if (set && *set) {
        if (std::string_view(set) == "off") return std::nullopt;
        return std::filesystem::path(set);
    }
    const std::optional<std::filesystem::path> userCache = userCacheFolder();
    if (!userCache) return std::nullopt;
    return *userCache / "hoofmark";
}

std::filesystem::path PageCache::pathOf(const std::string& address) const {
    return dir_ / (hex(hashOf(withoutCredentials(address))) + ".page");
}

std::optional<std::string> PageCache::read(const std::string& address) const {
    const std::filesystem::path path = pathOf(address);
    // Only a regular file of at most a page and its head is read.
    FileBuffer file;
    if (!file.readFile(path, static_cast<std::size_t>(kMaxPageBytes) + 4096).empty()) {
        // Whatever is in the page's place and cannot be read as a file goes, so
        // that the page fetched next can take it.
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
            std::filesystem::remove(path, ignored);
        }
        return std::nullopt;
    }
    std::string_view rest = file.view();
    const bool magic = rest.starts_with(kMagic);
    if (magic) rest.remove_prefix(kMagic.size());
    const std::optional<std::string_view> kept = magic ? takeLine(rest) : std::nullopt;
    const std::optional<std::string_view> sums = kept ? takeLine(rest) : std::nullopt;
    std::size_t length = 0;
    std::uint64_t checksum = 0;
    bool whole = false;
    if (sums && *kept == withoutCredentials(address)) {
        const std::size_t blank = sums->find(' ');
        const std::string_view lengthText = sums->substr(0, blank);
        const std::string_view sumText =
            blank == std::string_view::npos ? std::string_view() : sums->substr(blank + 1);
        const auto [lengthEnd, lengthError] =
            std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
        const auto [sumEnd, sumError] =
            std::from_chars(sumText.data(), sumText.data() + sumText.size(), checksum, 16);
        whole = lengthError == std::errc{} && lengthEnd == lengthText.data() + lengthText.size() &&
                sumError == std::errc{} && sumEnd == sumText.data() + sumText.size() &&
                !sumText.empty() && rest.size() == length && hashOf(rest) == checksum;
    }
    if (!whole) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    return std::string(rest);
}

bool PageCache::holds(const std::string& address) const {
    std::error_code ignored;
    return std::filesystem::is_regular_file(pathOf(address), ignored);
}

bool PageCache::write(const std::string& address, std::string_view page) const {
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    if (error) return false;
    const std::filesystem::path path = pathOf(address);
    static std::atomic<unsigned> written{0};
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + std::to_string(currentProcessId()) + "-" + std::to_string(++written);
    const std::string head = std::string(kMagic) + withoutCredentials(address) + "\n" +
                             std::to_string(page.size()) + " " + hex(hashOf(page)) + "\n";
    {
        int opening = 0;
        PlatformFile file = PlatformFile::createNew(temporary, true, opening);
        if (!file.isOpen()) return false;
        if (file.writeAll(head) != 0 || file.writeAll(page) != 0 || file.close() != 0) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // Readers see the old file or the new one, never a part of either.
    if (replaceFile(temporary, path) != 0) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

CachedPages::CachedPages(PageSource& pages, std::optional<std::filesystem::path> cacheDir)
    : pages_(pages) {
    if (cacheDir) cache_.emplace(std::move(*cacheDir));
}

FetchResult CachedPages::fetch(const std::string& address) {
    if (cache_ && !fetchAgain_) {
        if (std::optional<std::string> kept = cache_->read(address)) {
            lastAddress_.clear();
            return FetchResult{std::move(*kept), {}};
        }
    }
    FetchResult fetched = pages_.fetch(address);
    if (cache_ && fetched.ok()) lastAddress_ = address;
    return fetched;
}

void CachedPages::expect(const std::vector<std::string>& addresses) {
    if (!cache_ || fetchAgain_) return pages_.expect(addresses);
    // Pages that are kept are not fetched ahead.
    std::vector<std::string> fetched;
    for (const std::string& address : addresses) {
        if (!cache_->holds(address)) fetched.push_back(address);
    }
    pages_.expect(fetched);
}

void CachedPages::loaded(const std::string& address, std::string_view page) {
    if (!cache_ || address != lastAddress_) return;
    cache_->write(address, page);
    lastAddress_.clear();
}

}  // namespace hoofmark
