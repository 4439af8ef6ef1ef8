// The week index's entries: made, checked, read, and their names gathered.
#include "WeekIndex.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <system_error>

#include "PlatformFiles.h"

namespace hoofmark {

namespace {

// Every entry starts with this line, and decodeWeekEntry refuses bytes that do not before it reads
// anything else.
constexpr std::string_view kMagic = "HOOFMARK WEEK 1\n";
// The most an entry may hold: a week of the largest page's graded races.
constexpr std::size_t kMaxEntryBytes = std::size_t{16} * 1024 * 1024;

// Numbers in little-endian order, texts as their length and bytes.
class EntryWriter final {
  public:
    explicit EntryWriter(std::string& out) : out_(out) {}
    // Appends the low `bytes` bytes of `value`, lowest first: 0x0102 with bytes 2 appends 0x02
    // then 0x01, and any higher bytes are dropped.
    void whole(std::uint64_t value, int bytes = 8) {
        for (int i = 0; i < bytes; ++i)
            out_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    // Stores the number's bits as they lie in memory, as a 4-byte whole, so that the reader gets
    // back the very same bits.
    void number(Number value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        whole(bits, 4);
    }
    // A 4-byte length, then the bytes themselves: "abc" becomes 03 00 00 00 followed by a, b, c.
    void text(std::string_view value) {
        whole(value.size(), 4);
        out_.append(value);
    }

  private:
    std::string& out_;
};

class EntryReader final {
  public:
    explicit EntryReader(std::string_view bytes) : rest_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return rest_.empty(); }
    std::size_t left() const { return rest_.size(); }
    // Reads `bytes` bytes as a little-endian whole. Too few left, or an earlier failure, gives 0
    // and leaves the reader failed.
    std::uint64_t whole(int bytes = 8) {
        if (!ok_ || rest_.size() < static_cast<std::size_t>(bytes)) return fail();
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= std::uint64_t{static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)])}
                     << (8 * i);
        }
        rest_.remove_prefix(static_cast<std::size_t>(bytes));
        return value;
    }
    Number number() {
        const auto bits = static_cast<std::uint32_t>(whole(4));
        Number value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A length past the bytes left fails the reader and leaves `into` as it was.
    void text(std::string& into) {
        const std::uint64_t length = whole(4);
        if (!ok_ || length > rest_.size()) {
            fail();
            return;
        }
        into.assign(rest_.substr(0, static_cast<std::size_t>(length)));
        rest_.remove_prefix(static_cast<std::size_t>(length));
    }
    // A count of records of at least `smallest` bytes each, no more than are there.
    std::size_t count(std::size_t smallest) {
        // Bounding the count by the bytes left keeps a damaged count from sizing a huge vector:
        // 100 bytes left with 32-byte races allow at most 3.
        const std::uint64_t value = whole(4);
        if (value > rest_.size() / smallest) return static_cast<std::size_t>(fail());
        return static_cast<std::size_t>(value);
    }

  private:
    // Empties what is left, so every read after a failure fails too and returns 0, and a count
    // read then comes out 0.
    std::uint64_t fail() {
        ok_ = false;
        rest_ = {};
        return 0;
    }
    std::string_view rest_;
    bool ok_ = true;
};

// Bytes a race and a results race take at the least: their numbers and the
// lengths of their texts (a results race without finishers names no horse).
constexpr std::size_t kSmallestRace = 4 + 7 * 4;
// The race id, the one-byte finisher count, the winner id, the owner's length and the speed: 17
// bytes.
constexpr std::size_t kSmallestResult = 4 + 1 + 4 + 4 + 4;

}  // namespace

std::string encodeWeekEntry(const std::string& key, const PageStamp& page,
                            const IndexedWeek& week) {
    // The checksum at the end covers everything from here on, the magic line and the key line
    // included.
    std::string out(kMagic);
    out += key;
    out += '\n';
    EntryWriter write(out);
    write.whole(page.length);
    write.whole(page.checksum);
    const FileStamp& file = week.resultsFile;
    write.whole(file.device);
    write.whole(file.file);
    write.whole(file.size);
    write.whole(static_cast<std::uint64_t>(file.modified));
    write.whole(static_cast<std::uint64_t>(file.changed));
    write.whole(static_cast<unsigned char>(week.decimalPoint), 1);
    write.whole(week.races.size(), 4);
    for (const KeptRace& race : week.races) {
        write.text(race.name);
        write.number(race.raceId);
        for (const std::string* text :
             {&race.grade, &race.age, &race.surface, &race.sex, &race.distance, &race.purse}) {
            write.text(*text);
        }
    }
    write.whole(week.results.size(), 4);
    for (const IndexedResult& result : week.results) {
        write.number(result.raceId);
        // The finisher count takes one byte, and only that many horse names follow; the empty
        // slots are not written.
        write.whole(static_cast<std::uint64_t>(result.finisherCount), 1);
        for (int j = 0; j < result.finisherCount; ++j) {
            write.text(result.horses[static_cast<std::size_t>(j)]);
        }
        write.number(result.winnerId);
        write.text(result.owner);
        write.number(result.speed);
    }
    // Eight bytes of checksum close the entry, and decodeWeekEntry checks them before it reads any
    // other field.
    write.whole(cacheChecksum(out));
    return out;
}

bool decodeWeekEntry(std::string_view bytes, const std::string* key, PageStamp& page,
                     IndexedWeek& week) {
    // Anything shorter than the magic plus the 8-byte checksum cannot be an entry.
    if (!bytes.starts_with(kMagic) || bytes.size() < kMagic.size() + 8) return false;
    const std::string_view sums = bytes.substr(bytes.size() - 8);
    bytes.remove_suffix(8);
    if (EntryReader(sums).whole() != cacheChecksum(bytes)) return false;
    std::string_view rest = bytes.substr(kMagic.size());
    const std::size_t lineEnd = rest.find('\n');
    // A null key accepts any address's entry, as indexedNames asks for. A missing newline, or
    // another key, refuses the entry.
    if (lineEnd == std::string_view::npos || (key && rest.substr(0, lineEnd) != *key)) return false;
    EntryReader read(rest.substr(lineEnd + 1));
    page.length = read.whole();
    page.checksum = read.whole();
    FileStamp& file = week.resultsFile;
    file.device = read.whole();
    file.file = read.whole();
    file.size = read.whole();
    file.modified = static_cast<std::int64_t>(read.whole());
    file.changed = static_cast<std::int64_t>(read.whole());
    week.decimalPoint = static_cast<char>(read.whole(1));
    week.races.resize(read.count(kSmallestRace));
    for (KeptRace& race : week.races) {
        read.text(race.name);
        race.raceId = read.number();
        for (std::string* text :
             {&race.grade, &race.age, &race.surface, &race.sex, &race.distance, &race.purse}) {
            read.text(*text);
        }
    }
    week.results.resize(read.count(kSmallestResult));
    for (IndexedResult& result : week.results) {
        result.raceId = read.number();
        result.finisherCount = static_cast<int>(read.whole(1));
        // There are only three horse slots, so a larger count refuses the entry. Slots past the
        // count are cleared so that names from an earlier decode into the same week do not linger.
        if (result.finisherCount > 3) return false;
        for (int j = 0; j < 3; ++j) {
            std::string& horse = result.horses[static_cast<std::size_t>(j)];
            if (j < result.finisherCount) {
                read.text(horse);
            } else {
                horse.clear();
            }
        }
        result.winnerId = read.number();
        read.text(result.owner);
        result.speed = read.number();
    }
    // Every read must have succeeded and used the bytes up exactly. Bytes left over refuse the
    // entry even when the checksum matches.
    return read.ok() && read.atEnd();
}

bool WeekIndex::find(const std::string& address, const FileStamp& resultsFile, IndexedWeek& week) {
    const std::filesystem::path path = cache_.weekPathOf(address);
    // Any non-empty answer from readFile counts as the entry not being read, and the week is
    // indexed anew.
    if (!entry_.readFile(path, kMaxEntryBytes, false).empty()) return false;
    const std::string& key = cache_.keyOf(address);
    PageStamp page;
    if (!decodeWeekEntry(entry_.view(), &key, page, week)) {
        // Damaged or another address's: it goes, and the week is indexed anew.
        removeFileName(path);
        return false;
    }
    // A whole entry made for an older page or an older results file is left in place and only
    // reported as not found.
    if (week.resultsFile != resultsFile || cache_.pageStampOf(address) != page) return false;
    // Both are used now: the entries used longest ago go first.
    markFileUsedNow(path);
    markFileUsedNow(cache_.pathOf(address));
    return true;
}

bool WeekIndex::keep(const std::string& address, std::string_view page,
                     const IndexedWeek& week) const {
    const FileStamp& file = week.resultsFile;
    // Refuses a week whose results file changed too shortly before it was read: read one second
    // after the file's last change, with the default settle time of two seconds, it is not kept.
    if (week.readAt - std::max(file.modified, file.changed) < settleTime_) return false;
    const PageStamp kept{page.size(), cacheChecksum(page)};
    // The entry is written only for the page the cache holds for that address now, so that find
    // can later match its stamp.
    if (cache_.pageStampOf(address) != kept) return false;
    const std::string bytes = encodeWeekEntry(cache_.keyOf(address), kept, week);
    return cache_.writeEntry(cache_.weekPathOf(address), {}, bytes);
}

IndexedNames indexedNames(const std::filesystem::path& cacheDir, const NameBudget& budget) {
    // Kept sorted and without repeats as they come, so that a name seen in many
    // weeks counts once against the budget.
    std::set<std::string> races, horses;
    std::size_t bytes = 0;
    const auto take = [&](std::set<std::string>& into, const std::string& name) {
        // A name that is too long or already taken is skipped without counting against the budget.
        if (name.size() > budget.longestName || into.contains(name)) return;
        // `mostBytes - bytes` cannot wrap, since bytes never passes mostBytes. A name that does
        // not fit is skipped while a shorter one later can still be taken: with 10 bytes allowed
        // and 7 taken, a 4-byte name is left out and a 3-byte one is taken.
        if (races.size() + horses.size() >= budget.mostNames ||
            name.size() > budget.mostBytes - bytes) {
            return;
        }
        into.insert(name);
        bytes += name.size();
    };
    FileBuffer entry;
    PageStamp page;
    IndexedWeek week;
    std::error_code error;
    // An error ends the walk through the folder without throwing, and the names gathered so far
    // are kept.
    for (std::filesystem::directory_iterator each(cacheDir, error), end; !error && each != end;
         each.increment(error)) {
        if (!isWeekEntryName(each->path().filename().string())) continue;
        // Unreadable or refused files are passed over. The same entry, page and week serve every
        // file.
        if (!entry.readFile(each->path(), kMaxEntryBytes, false).empty() ||
            !decodeWeekEntry(entry.view(), nullptr, page, week)) {
            continue;
        }
        for (const KeptRace& race : week.races) take(races, race.name);
        for (const IndexedResult& result : week.results) {
            for (int j = 0; j < result.finisherCount; ++j) {
                take(horses, result.horses[static_cast<std::size_t>(j)]);
            }
        }
    }
    IndexedNames names;
    for (auto [from, into] : {std::pair{&races, &names.races}, std::pair{&horses, &names.horses}}) {
        into->reserve(from->size());
        while (!from->empty()) into->push_back(std::move(from->extract(from->begin()).value()));
    }
    return names;
}

}  // namespace hoofmark
