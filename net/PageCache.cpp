// Week pages kept on disk.
#include "PageCache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "FetchFailure.h"
#include "OutsideText.h"
#include "PlatformFiles.h"
#include "WeekFiles.h"
#include "WeekLoader.h"

namespace hoofmark {

namespace {

constexpr std::string_view kMagic = "HOOFMARK PAGE 1\n";
// The cache's folder may be one the user keeps other files in: the cache touches
// only names of its own shape, "hoofmark-" and 16 hexadecimal digits ".page" for
// an entry, and an entry's name ".tmp-" PROCESS "-" COUNT while it is written.
constexpr std::string_view kEntryPrefix = "hoofmark-";
constexpr std::string_view kEntryExtension = ".page";
constexpr std::string_view kWeekExtension = ".week";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kHashDigits = 16;
// A temporary file this old was left by a writer that was killed: a page is
// written in far less.
constexpr auto kLeftOverAge = std::chrono::minutes(1);

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool isHexDigits(std::string_view text, std::size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is an entry's: of the cache's own shape, or an entry of the
// versions before it, named without "hoofmark-", that begins as the cache's
// entries do.
bool isEntry(const std::filesystem::path& path, std::string_view name) {
    if (name.ends_with(kWeekExtension)) {
        name.remove_suffix(kWeekExtension.size());
        return name.starts_with(kEntryPrefix) &&
               isHexDigits(name.substr(kEntryPrefix.size()), kHashDigits);
    }
    const bool shaped = name.ends_with(kEntryExtension);
    name.remove_suffix(shaped ? kEntryExtension.size() : 0);
    if (shaped && name.starts_with(kEntryPrefix)) {
        return isHexDigits(name.substr(kEntryPrefix.size()), kHashDigits);
    }
    if (!shaped || !isHexDigits(name, kHashDigits)) return false;
    int error = 0;
    PlatformFile file = PlatformFile::openForReading(path, error, false);
    std::string head(kMagic.size(), '\0');
    return file.isOpen() &&
           file.read(head.data(), head.size(), error) == static_cast<std::ptrdiff_t>(head.size()) &&
           head == kMagic;
}

// Whether `name` is a temporary file of the cache's: an entry's name, ".tmp-", the
// writer's process and a count.
bool isTemporary(std::string_view name) {
    const std::size_t mark = name.find(kTemporaryMark);
    if (mark == std::string_view::npos) return false;
    const std::string_view entry = name.substr(0, mark);
    const std::string_view writer = name.substr(mark + kTemporaryMark.size());
    const std::size_t dash = writer.find('-');
    return entry.starts_with(kEntryPrefix) &&
           (entry.ends_with(kEntryExtension) || entry.ends_with(kWeekExtension)) &&
           isHexDigits(entry.substr(kEntryPrefix.size(),
                                    entry.size() - kEntryPrefix.size() - kEntryExtension.size()),
                       kHashDigits) &&
           dash != std::string_view::npos && isDigits(writer.substr(0, dash)) &&
           isDigits(writer.substr(dash + 1));
}

// The next line of `rest`, without its line feed; no value when none ends.
std::optional<std::string_view> takeLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

// Reads a page entry's head off `rest`, leaving the page: the address it keeps
// (as keyed), the page's length and checksum. No value when it is not one.
std::optional<PageStamp> takeHead(std::string_view& rest, const std::string& key) {
    if (!rest.starts_with(kMagic)) return std::nullopt;
    rest.remove_prefix(kMagic.size());
    const std::optional<std::string_view> kept = takeLine(rest);
    const std::optional<std::string_view> sums = kept ? takeLine(rest) : std::nullopt;
    if (!sums || *kept != key) return std::nullopt;
    const std::size_t blank = sums->find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view lengthText = sums->substr(0, blank);
    const std::string_view sumText = sums->substr(blank + 1);
    PageStamp stamp;
    const auto [lengthEnd, lengthError] =
        std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), stamp.length);
    const auto [sumEnd, sumError] =
        std::from_chars(sumText.data(), sumText.data() + sumText.size(), stamp.checksum, 16);
    if (lengthError != std::errc{} || lengthEnd != lengthText.data() + lengthText.size() ||
        sumError != std::errc{} || sumEnd != sumText.data() + sumText.size() || sumText.empty()) {
        return std::nullopt;
    }
    return stamp;
}

}  // namespace

std::uint64_t cacheChecksum(std::string_view bytes) {
    // FNV-1a, 64 bits: enough to name a page and to see a damaged one.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::optional<std::int64_t> parseCacheMax(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || value < 0) return std::nullopt;
    const std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
    int shift = 0;
    if (unit.empty()) {
        shift = 0;
    } else if (unit == "K" || unit == "k") {
        shift = 10;
    } else if (unit == "M" || unit == "m") {
        shift = 20;
    } else if (unit == "G" || unit == "g") {
        shift = 30;
    } else {
        return std::nullopt;
    }
    if (value > (INT64_MAX >> shift)) return std::nullopt;
    return value << shift;
}

std::optional<std::int64_t> cacheMaxSetting() {
    const char* set = std::getenv("HOOFMARK_CACHE_MAX");
    if (!set) return kDefaultCacheMaxBytes;
    return parseCacheMax(set);
}

std::optional<std::filesystem::path> cacheDirSetting() {
    if (cacheMaxSetting() == 0) return std::nullopt;
    const char* set = std::getenv("HOOFMARK_CACHE_DIR");
    if (set && *set) {
        std::string word = set;
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "off") return std::nullopt;
        return std::filesystem::path(set);
    }
    const std::optional<std::filesystem::path> userCache = userCacheFolder();
    if (!userCache) return std::nullopt;
    return *userCache / "hoofmark";
}

PageCache::PageCache(std::filesystem::path dir, std::int64_t maxBytes)
    : dir_(std::move(dir)), maxBytes_(maxBytes) {
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator each(dir_, error), end; !error && each != end;
         each.increment(error)) {
        std::error_code ignored;
        if (!isTemporary(each->path().filename().string()) || each->is_symlink(ignored)) continue;
        const auto written = each->last_write_time(ignored);
        if (!ignored && now - written > kLeftOverAge) removeFileName(each->path());
    }
}

const std::string& PageCache::keyOf(const std::string& address) const {
    if (address != keyedAddress_ || key_.empty()) {
        key_ = cacheKeyOf(address);
        keyedAddress_ = address;
    }
    return key_;
}

std::filesystem::path PageCache::pathOf(const std::string& address) const {
    return dir_ / (std::string(kEntryPrefix) + hex(cacheChecksum(keyOf(address))) +
                   std::string(kEntryExtension));
}

std::filesystem::path PageCache::weekPathOf(const std::string& address) const {
    return dir_ / (std::string(kEntryPrefix) + hex(cacheChecksum(keyOf(address))) +
                   std::string(kWeekExtension));
}

bool isWeekEntryName(std::string_view name) {
    return name.ends_with(kWeekExtension) && isEntry({}, name);
}

void PageCache::trim() const {
    struct Entry {
        std::filesystem::path path;
        std::int64_t used;
        std::int64_t bytes;
    };
    std::vector<Entry> entries;
    std::int64_t held = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator each(dir_, error), end; !error && each != end;
         each.increment(error)) {
        // Only the cache's own entries, each a file of its own (never a link).
        std::error_code ignored;
        if (each->symlink_status(ignored).type() != std::filesystem::file_type::regular ||
            !isEntry(each->path(), each->path().filename().string())) {
            continue;
        }
        const std::optional<std::int64_t> used = fileUsedTime(each->path());
        Entry entry{each->path(), used.value_or(0),
                    static_cast<std::int64_t>(each->file_size(ignored))};
        if (ignored || !used) continue;
        held += entry.bytes;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : entries) {
        if (held <= maxBytes_) break;
        // Gone already when another Hoofmark took it out: counted out all the same.
        const int removing = removeFileName(entry.path);
        if (removing == 0 || removing == ENOENT) held -= entry.bytes;
    }
    held_ = held;
    recountDue_ = false;
}

void PageCache::recount() const {
    if (recountDue_) trim();
}

std::optional<std::string> PageCache::read(const std::string& address) const {
    const std::filesystem::path path = pathOf(address);
    // Only a regular file of at most a page and its head is read, never through a
    // link: a link in an entry's place is neither served nor its target re-dated.
    FileBuffer file;
    if (!file.readFile(path, static_cast<std::size_t>(kMaxPageBytes) + 4096, false).empty()) {
        // Whatever is in the page's place and cannot be read as a file goes, so
        // that the page fetched next can take it.
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
            std::filesystem::remove(path, ignored);
        }
        return std::nullopt;
    }
    std::string_view rest = file.view();
    const std::optional<PageStamp> stamp = takeHead(rest, keyOf(address));
    const bool whole =
        stamp && rest.size() == stamp->length && cacheChecksum(rest) == stamp->checksum;
    std::error_code ignored;
    if (!whole) {
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    // The time of its last use: the pages used longest ago go first.
    markFileUsedNow(path);
    return std::string(rest);
}

std::optional<PageStamp> PageCache::pageStampOf(const std::string& address) const {
    int error = 0;
    PlatformFile file = PlatformFile::openForReading(pathOf(address), error, false);
    PlatformFile::Status status;
    if (!file.isOpen() || file.status(status) != 0 || !status.regular) return std::nullopt;
    // The head: the magic, the address as keyed and the sums, in the first bytes.
    std::string head(4096, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const std::ptrdiff_t read = file.read(head.data() + got, head.size() - got, error);
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    std::string_view rest(head.data(), got);
    const std::optional<PageStamp> stamp = takeHead(rest, keyOf(address));
    // A page cut short is no page.
    const std::size_t headBytes = got - rest.size();
    if (!stamp || status.size != headBytes + stamp->length) return std::nullopt;
    return stamp;
}

bool PageCache::holds(const std::string& address) const {
    std::error_code ignored;
    return std::filesystem::symlink_status(pathOf(address), ignored).type() ==
           std::filesystem::file_type::regular;
}

bool PageCache::write(const std::string& address, std::string_view page) const {
    const std::string head = std::string(kMagic) + keyOf(address) + "\n" +
                             std::to_string(page.size()) + " " + hex(cacheChecksum(page)) + "\n";
    return writeEntry(pathOf(address), head, page);
}

bool PageCache::writeEntry(const std::filesystem::path& path, std::string_view head,
                           std::string_view body) const {
    const auto bytes = static_cast<std::int64_t>(head.size() + body.size());
    if (bytes > maxBytes_) return false;
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    if (error) return false;
    static std::atomic<unsigned> written{0};
    const std::filesystem::path temporary = path.string() + std::string(kTemporaryMark) +
                                            std::to_string(currentProcessId()) + "-" +
                                            std::to_string(++written);
    {
        int opening = 0;
        PlatformFile file = PlatformFile::createNew(temporary, true, opening);
        if (!file.isOpen()) return false;
        if (file.writeAll(head) != 0 || file.writeAll(body) != 0 || file.close() != 0) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // Readers see the old file or the new one, never a part of either.
    if (replaceFile(temporary, path) != 0) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    // Its time of last use, to the clock's full precision.
    markFileUsedNow(path);
    // Counted from the folder when this cache has not counted it yet or when what
    // it kept since may have filled it; else counted up, and counted again from the
    // folder by recount() at the end of the search: other Hoofmarks may have kept
    // entries meanwhile, and the folder ends under its maximum when each writer
    // counts at its end. A count after every entry cost a whole-game search 380,000
    // looks at files.
    if (held_ && *held_ + bytes <= maxBytes_) {
        *held_ += bytes;
        recountDue_ = true;
    } else {
        trim();
    }
    return true;
}

}  // namespace hoofmark
