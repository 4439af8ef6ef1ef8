// The week index: beside a week's kept page, what the week's join needs of its page
// and its results file, so that a search over weeks searched before reads neither.
//
// An entry, "hoofmark-" HASH ".week" (the hash of its page's entry), holds the
// week page's address, the kept page's length and checksum, the results file's
// stamp (file system, file, size, times of change to the nanosecond), every graded
// race of the page and the results races among them with their first three
// finishers, and a checksum of all of it. It serves a week only while all of that
// matches: a damaged, stale or foreign entry means the week is read from its files
// and indexed again, never an error. Entries are written as the cache's pages are
// (whole or not at all, under the cache's maximum, safe with other Hoofmarks).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "IndexedWeek.h"
#include "PageCache.h"
#include "WeekFiles.h"

namespace hoofmark {

// How long before it was read a results file must have last changed to be indexed:
// a file changed again within the file system's time step would keep its stamp.
inline constexpr std::int64_t kSettleTime = std::int64_t{2} * 1000 * 1000 * 1000;

class WeekIndex final {
  public:
    explicit WeekIndex(const PageCache& cache) : cache_(cache) {}

    // The week of `address` into `week`, when its entry is whole, is for this page
    // as kept and for the results file as `resultsFile` stamps it.
    bool find(const std::string& address, const FileStamp& resultsFile, IndexedWeek& week);
    // Keeps `week`, read from its files, as the entry of `address`, whose page is
    // `page`: only when the cache keeps that very page, and the results file was
    // settled when read. False when it was not kept.
    bool keep(const std::string& address, std::string_view page, const IndexedWeek& week) const;

    void setSettleTime(std::int64_t nanoseconds) { settleTime_ = nanoseconds; }

  private:
    const PageCache& cache_;
    std::int64_t settleTime_ = kSettleTime;
    FileBuffer entry_;
};

// An entry's bytes, and back: decoding checks the checksum, every count and length
// against the bytes there are, and the address (unless `key` is null); false for
// anything else.
std::string encodeWeekEntry(const std::string& key, const PageStamp& page, const IndexedWeek& week);
bool decodeWeekEntry(std::string_view bytes, const std::string* key, PageStamp& page,
                     IndexedWeek& week);

// The race names and horse names (first, second and third) of every whole entry in
// the cache folder, each list sorted and without repeats, within `budget`: a name
// longer than its longest is left out, and once the names taken reach its count
// or its bytes (both lists together) no further name is taken, whatever the
// folder holds.
struct NameBudget {
    std::size_t longestName = std::size_t(-1);  // bytes of one name
    std::size_t mostNames = std::size_t(-1);
    std::size_t mostBytes = std::size_t(-1);  // of all names taken
};
struct IndexedNames {
    std::vector<std::string> races;
    std::vector<std::string> horses;
};
IndexedNames indexedNames(const std::filesystem::path& cacheDir, const NameBudget& budget = {});

}  // namespace hoofmark
