// The week loader Main.
//
// First half: the week page is fetched, written to the scratch file and read back
// as N race records of 12 fields; graded races are kept in page order with their
// race IDs, and long names lose their hyperlink markup. Second half: the week's
// results file is read whole, each finisher gets a speed figure, and the results
// are joined to the kept races strictly in page order.
#include "WeekLoader.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "FieldCursor.h"

namespace hoofmark {

namespace {

std::string describeErrno(int error) { return std::strerror(error); }

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string couldNotWrite(int error) { return "it could not be written (" + describeErrno(error) + ")"; }

// Writes text and ending as the whole content of the file at path, never through a
// symbolic link and never into a file that has other names (a hard link): such a
// file, or anything that is not a regular file, is replaced by a new one, and the
// file it pointed to stays as it was.
std::string writeWholeFile(const std::filesystem::path& path, const std::string& text,
                           const char* ending) {
    // An existing file is written over and then cut to the new length rather than
    // emptied first: a file system that sees a file emptied and written again
    // (ext4) sends it to the disk on closing, which cost about a millisecond a week.
    Descriptor file{::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    off_t before = 0;  // the old length
    bool replace = false;
    if (file.fd >= 0) {
        struct stat status {};
        if (::fstat(file.fd, &status) != 0) return couldNotWrite(errno);
        replace = !S_ISREG(status.st_mode) || status.st_nlink != 1;
        before = status.st_size;
    } else if (errno == ELOOP || errno == ENXIO) {
        replace = true;  // a symbolic link, or a FIFO that nobody reads
    } else if (errno != ENOENT) {
        return couldNotWrite(errno);
    }
    if (replace) {
        ::close(file.fd);
        file.fd = -1;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return couldNotWrite(errno);
    }
    if (file.fd < 0) {
        file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.fd < 0) return couldNotWrite(errno);
        before = 0;
    }
    const std::size_t endingSize = std::strlen(ending);
    for (std::string_view part : {std::string_view(text), std::string_view(ending, endingSize)}) {
        while (!part.empty()) {
            const ssize_t written = ::write(file.fd, part.data(), part.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return couldNotWrite(written < 0 ? errno : ENOSPC);
            part.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    const off_t length = static_cast<off_t>(text.size() + endingSize);
    if (before > length && ::ftruncate(file.fd, length) != 0) return couldNotWrite(errno);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return couldNotWrite(errno);
    return {};
}

// Reads the fields of one record and remembers which record and field it is at,
// so that a failure can say where it happened. The words are only put together
// for a failure.
class RecordReader final {
  public:
    explicit RecordReader(FieldCursor& reader) : reader_(reader) {}
    // record 0 is the leading field of the results file; finisher 0 the race record.
    void start(int record, int finisher = 0) {
        record_ = record;
        finisher_ = finisher;
        field_ = 0;
    }
    [[gnu::always_inline]] std::string_view text() {
        ++field_;
        return reader_.text();
    }
    [[gnu::always_inline]] Number number() {
        ++field_;
        return reader_.number();
    }
    [[gnu::always_inline]] void skip(int fields) {
        const int passed = reader_.skip(fields);
        field_ += passed;
        for (int i = passed; i < fields; ++i) text();
    }
    int field() const { return field_; }
    std::string where() const { return location(record_, finisher_, field_); }

    static std::string location(int record, int finisher, int field) {
        if (record == 0) return "the leading field";
        std::string text = "race record " + std::to_string(record);
        if (finisher > 0) text = "finisher " + std::to_string(finisher) + " of " + text;
        if (field > 0) text += ", field " + std::to_string(field);
        return text;
    }

  private:
    FieldCursor& reader_;
    int record_ = 0;
    int finisher_ = 0;
    int field_ = 0;
};

bool isGraded(std::string_view grade, bool g1Only) {
    if (g1Only) return grade == "G1";
    return grade == "G3" || grade == "G2" || grade == "G1";
}

// The match tables hold kTableSize entries; a search that finds more stops here.
[[noreturn]] void throwTooManyMatches(Number w, const char* searched) {
    throw LimitError("More than " + std::to_string(kTableSize) + " races were found for the " +
                     searched + " by week " + numberText(w) + "; the first " +
                     std::to_string(kTableSize) + " are listed. Search fewer weeks.");
}

// True for a number written with no exponent and at most four decimals.
bool atMostFourDecimals(std::string_view number) {
    if (number.find_first_of("eE") != std::string_view::npos) return false;
    const std::size_t point = number.find('.');
    return point == std::string_view::npos || number.size() - point - 1 <= 4;
}

// Races read at a time by either thread: enough to make taking them cheap, few
// enough to share a week's races evenly.
constexpr int kRacesPerChunk = 32;

// A race record's field that gives its number of finishers.
constexpr std::size_t kFinisherCountField = 7;

bool isFinisherCount(Number finishers) {
    return finishers >= 0 && finishers <= static_cast<Number>(kMaxFinishers) &&
           finishers == static_cast<Number>(static_cast<int>(finishers));
}

// Reads results race k, its record and its finishers, into the results tables,
// from where the record reader stands.
void readRace(WeekTables& t, Number w, const std::string& place, int k, RecordReader& record) {
    const bool lateWeek = w > 1000.0f;
    record.start(k);
    record.skip(1);
    // Read wide: the correction below looks at the fourth decimal, which single
    // precision loses from week 2048 on.
    const std::string_view raceIdText = record.text();
    double raceId = parseWideNumberField(raceIdText);
    record.skip(3);
    record.number();
    const Number finishers = record.number();
    const int countField = record.field();
    record.number();
    record.skip(5);

    // In weeks over 1000 the file gives the week's track 1, race 1 with its
    // full race ID and every other race already 1000 lower.
    // (Only an ID near it is rounded to be sure.)
    if (lateWeek && std::fabs(raceId - w - 0.0101) < 0.0001 &&
        roundDecimals(raceId - w, 4) == 0.0101) {
        t.resultrid(k) = roundToNumber(raceId - 1000.0, 4);
    } else if (atMostFourDecimals(raceIdText)) {
        // Already a four-decimal number: rounding would give it back.
        t.resultrid(k) = static_cast<Number>(raceId);
    } else {
        t.resultrid(k) = roundToNumber(raceId, 4);
    }

    if (!isFinisherCount(finishers)) {
        throw LoadError(w, place, RecordReader::location(k, 0, countField),
                        "the number of finishers, " + numberText(finishers) +
                            ", is not a whole number from 0 to " + std::to_string(kMaxFinishers));
    }
    t.finishers(k) = finishers;
    const auto horses = t.finhorse.column(k);
    const auto owners = t.finown.column(k);
    const auto ids = t.finid.column(k);
    const auto figures = t.finfigure.column(k);
    const auto speeds = t.finspeed.column(k);
    for (int j = 1; j <= static_cast<int>(finishers); ++j) {
        record.start(k, j);
        horses(j) = record.text();
        const std::string_view idText = record.text();
        Number id = 0;
        const bool plainId = detail::parsePlainDigits(idText, id);
        if (!plainId) id = parseNumberField(idText);
        const Number figure = record.number();
        record.skip(10);
        owners(j) = record.text();
        ids(j) = id;
        figures(j) = figure;
        const std::optional<Number> speed =
            plainId ? speedFigureOfDigits(figure, id, idText) : speedFigure(figure, id);
        if (!speed) {
            throw LoadError(w, place, RecordReader::location(k, j, 2),
                            "the horse ID " + numberText(id) +
                                " does not begin and end with a digit, so it gives "
                                "no speed figure");
        }
        speeds(j) = *speed;
    }
}

// Runs `read`, which reads the results file with `record`, and gives back its
// failure, if any: a field error becomes the week's failure at the record's place.
template <class Read>
std::exception_ptr failureOf(Read read, Number w, const std::string& place,
                             const RecordReader& record, int races) {
    try {
        read();
        return nullptr;
    } catch (const FieldError& error) {
        return std::make_exception_ptr(
            LoadError(w, place, record.where(),
                      std::string(error.what()) + "; the file should hold a leading field and " +
                          std::to_string(races) + " races, each a record of " +
                          std::to_string(kResultsRaceFields) + " fields and its finishers of " +
                          std::to_string(kResultsFinisherFields) + " fields"));
    } catch (...) {
        return std::current_exception();
    }
}

std::int16_t workingPosition(std::size_t position) {
    return static_cast<std::int16_t>(position > INT16_MAX ? INT16_MAX : position);
}

// Position (from 0) of the first ">" that ends an opening tag rather than an "</a>".
std::size_t firstTagEnd(const std::string& name) {
    for (std::size_t gt = name.find('>'); gt != std::string::npos; gt = name.find('>', gt + 1)) {
        if (!(gt >= 3 && name.compare(gt - 3, 4, "</a>") == 0)) return gt;
    }
    return std::string::npos;
}

}  // namespace

void FileBuffer::reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    const std::size_t grown = std::max(bytes, capacity_ + capacity_ / 2);
    auto larger = std::make_unique_for_overwrite<char[]>(grown);
    if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = grown;
}

std::string FileBuffer::readFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Opened without waiting for a writer (a FIFO) and read only when it is a
    // regular file: a folder, FIFO, device or socket could block or never end.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return "it could not be opened (" + describeErrno(errno) + ")";
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) return "it could not be read (" + describeErrno(errno) + ")";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file (a folder, FIFO, device or socket)";
    auto tooLarge = [maxBytes] {
        return "it holds more than " + std::to_string(maxBytes / (1024 * 1024)) +
               " MB, far more than a week's file";
    };
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) return tooLarge();
    size_ = 0;
    try {
        // The file's size as it stands, and one byte more to see its end at once;
        // a file that grows meanwhile is read to its end all the same, up to the limit.
        reserve(static_cast<std::size_t>(status.st_size) + 1);
        for (;;) {
            if (size_ > maxBytes) return tooLarge();
            if (size_ == capacity_) reserve(std::min(capacity_ * 2, maxBytes + 1));
            const ssize_t got = ::read(file.fd, data_.get() + size_, capacity_ - size_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return "it could not be read (" + describeErrno(errno) + ")";
            if (got == 0) break;
            size_ += static_cast<std::size_t>(got);
        }
    } catch (const std::bad_alloc&) {
        data_.reset();
        capacity_ = size_ = 0;
        return "it is too large to be read into memory";
    }
    return {};
}

void cleanRaceName(std::string& name, std::int16_t& namestart, std::int16_t& nameend) {
    // Positions count from 1; a name without an opening tag starts at 1, so that a
    // name that only carries "</a>" keeps the text before it.
    const std::size_t gt = firstTagEnd(name);
    const std::size_t start = gt == std::string::npos ? 1 : gt + 2;
    const std::size_t close = name.find("</a>", start - 1);
    const std::size_t end = close == std::string::npos ? 0 : close + 1;
    namestart = workingPosition(start);
    nameend = workingPosition(end);
    if (end != 0) {
        // Cut in place: the table's text keeps its storage for the next week.
        name.erase(end - 1);
        name.erase(0, start - 1);
    }
}

WeekLoader::WeekLoader(PageSource& pages, std::string server, std::filesystem::path workDir,
                       CaptionSink caption, char decimalPoint)
    : pages_(pages),
      server_(std::move(server)),
      workDir_(std::move(workDir)),
      caption_(std::move(caption)),
      decimalPoint_(decimalPoint) {}

std::string WeekLoader::weekAddress(Number week) const {
    return server_ + kWeekPagePath + numberText(week);
}

void WeekLoader::expectWeeks(const std::vector<Number>& weeks) {
    std::vector<std::string> addresses;
    addresses.reserve(weeks.size());
    for (Number week : weeks) addresses.push_back(weekAddress(week));
    pages_.expect(addresses);
}

std::filesystem::path WeekLoader::resultsPath(Number week) const {
    return workDir_ / (numberText(week) + ".zip");
}

void WeekLoader::Main(WeekTables& t) {
    const Number w = t.week(1);
    const std::string address = weekAddress(w);
    if (caption_) caption_(numberText(w));
    const WeekShape shape = racesPerWeek(w);
    ResultsFailure sideFailure;
    ResultsFailure ownFailure;
    racesPhase_.set(kRacesReading);
    {
        // The results file is read into the results tables on the side thread while
        // the page is fetched and read into the page tables: the two share no table
        // and no buffer. Leaving the block waits for it, on a failure of the page
        // too, whose error then comes first.
        auto readResultsHere = [&] {
            try {
                readResults(t, w, shape, sideFailure);
            } catch (...) {
                // Out of memory, say, where no race was being read.
                if (!sideFailure.error) sideFailure = {0, std::current_exception()};
            }
        };
        struct WaitAtEnd {
            SideThread* side;
            ~WaitAtEnd() {
                if (side) side->wait();
            }
        } waitAtEnd{&side_};
        // No table grows while both threads write into it.
        t.prepareResults(static_cast<std::size_t>(shape.records));
        if (!side_.start(readResultsHere)) {
            waitAtEnd.side = nullptr;
            readResultsHere();  // no thread to be had: read it here first
        }
        fetchAndSavePage(w, address);
        readRaceList(t, w, shape);
        cleanNames(t);
        // Then this thread takes its share of the races not read yet: each race
        // goes to one thread and writes only its own column of the results tables.
        if (racesPhase_.waitWhile(kRacesReading) == kRacesReady) {
            readRaceChunks(t, w, shape.records, ownFailure);
        }
    }
    const ResultsFailure& failure =
        ownFailure.error && (!sideFailure.error || ownFailure.race < sideFailure.race)
            ? ownFailure
            : sideFailure;
    if (failure.error) std::rethrow_exception(failure.error);
    join(t, w, shape.records);
    pages_.loaded(address);
}

void WeekLoader::fetchAndSavePage(Number w, const std::string& address) {
    FetchResult fetched = pages_.fetch(address);
    if (!fetched.ok()) {
        throw LoadError(w, "the week page " + withoutCredentials(address), "", fetched.error);
    }

    const std::filesystem::path scratch = scratchPath();
    const std::string place = "the scratch file " + scratch.string();
    if (std::string cause = writeWholeFile(scratch, fetched.body, "\r\n"); !cause.empty()) {
        throw LoadError(w, place, "", cause);
    }
    // The page as saved: its line end added.
    if (std::string cause = page_.readFile(scratch, static_cast<std::size_t>(kMaxPageBytes) + 2);
        !cause.empty()) {
        throw LoadError(w, place, "", cause);
    }
}

void WeekLoader::readRaceList(WeekTables& t, Number w, const WeekShape& shape) {
    pageEnds_.build(page_.view());
    FieldCursor reader(pageEnds_);
    RecordReader record(reader);
    t.trackstep = 0.01f;
    t.racestep = 0.0001f;
    t.q = 1;
    int track = 1;
    int race = 1;
    try {
        for (int n = 1; n <= shape.records; ++n) {
            record.start(n);
            record.skip(1);
            t.pagegrade(n) = record.text();
            record.number();
            record.skip(1);
            t.pageage(n) = record.text();
            t.pagedist(n) = record.number();
            t.pagesurf(n) = record.text();
            t.pagesex(n) = record.text();
            t.pagepurse(n) = record.number();
            t.pagename(n) = record.text();
            record.skip(2);

            if (isGraded(t.pagegrade(n), isSet(t.g1searching))) {
                const Number q = t.q;
                t.RID(q) = storedRaceId(w, track, race);
                t.ratype(q) = t.pagegrade(n);
                t.rname(q) = t.pagename(n);
                t.raage(q) = t.pageage(n);
                t.rdist(q) = numberText(t.pagedist(n), decimalPoint_);
                t.rsurf(q) = t.pagesurf(n);
                t.rapurse(q) = numberText(t.pagepurse(n), decimalPoint_);
                t.rsex(q) = t.pagesex(n);
                t.q = q + 1;
            }

            // Every record advances the numbering; R records make one track. The
            // whole-number counts give the same parts as the counters.
            t.racestep += 0.0001f;
            ++race;
            if (t.racestep > shape.racePartLimit) {
                t.racestep = 0.0001f;
                t.trackstep += 0.01f;
                race = 1;
                ++track;
            }
        }
    } catch (const FieldError& error) {
        throw LoadError(
            w,
            "the week page " + withoutCredentials(weekAddress(w)) + " (saved as " +
                scratchPath().string() + ")",
            record.where(),
            std::string(error.what()) + "; the page should hold " + std::to_string(shape.records) +
                " race records of " + std::to_string(kPageRecordFields) + " fields");
    }
    t.shownraces += t.q - 1;
}

void WeekLoader::cleanNames(WeekTables& t) {
    for (Number i = 1; i <= t.q - 1; ++i) {
        std::string& name = t.rname(i);
        if (name.size() > kLongRaceName) cleanRaceName(name, t.namestart, t.nameend);
    }
}

void WeekLoader::readResults(WeekTables& t, Number w, const WeekShape& shape,
                             ResultsFailure& failure) {
    // However it ends, Main's thread no longer waits for races to read.
    struct EndOfRaces {
        SharedState& phase;
        ~EndOfRaces() { phase.set(kRacesEnded); }
    } endOfRaces{racesPhase_};

    const std::filesystem::path path = resultsPath(w);
    resultsPlace_ = "the results file " + path.string();
    if (std::string cause = results_.readFile(path); !cause.empty()) {
        failure = {0, std::make_exception_ptr(LoadError(w, resultsPlace_, "", cause))};
        return;
    }
    resultsEnds_.build(results_.view());
    std::size_t restStart = 0;
    walked_ = walkRaces(shape.records, restStart);
    nextChunk_.store(0, std::memory_order_relaxed);
    racesPhase_.set(kRacesReady);
    readRaceChunks(t, w, shape.records, failure);
    if (failure.error || walked_ == shape.records) return;

    // The races the walk did not reach, one after another as the file goes: from the
    // race whose fields run past the ends found, or whose finisher count stopped it.
    FieldCursor reader(resultsEnds_);
    RecordReader record(reader);
    int k = walked_ + 1;
    const std::exception_ptr error = failureOf(
        [&] {
            if (restStart == 0) {
                record.start(0);
                record.skip(1);
            } else {
                reader.seek(restStart);
            }
            for (; k <= shape.records; ++k) readRace(t, w, resultsPlace_, k, record);
        },
        w, resultsPlace_, record, shape.records);
    if (error) failure = {k, error};
}

int WeekLoader::walkRaces(int races, std::size_t& restStart) {
    FieldCursor reader(resultsEnds_);
    const std::size_t kept = reader.keptEnds();
    if (raceStart_.size() < static_cast<std::size_t>(races) + 1) raceStart_.resize(races + 1);
    restStart = 0;
    if (kept == 0) return 0;
    std::size_t start = 1;  // past the leading field
    int k = 0;
    while (k < races && start + kResultsRaceFields <= kept) {
        reader.seek(start + kFinisherCountField - 1);
        Number finishers = 0;
        try {
            finishers = reader.number();
        } catch (const FieldError&) {
            break;
        }
        if (!isFinisherCount(finishers)) break;
        const std::size_t end = start + kResultsRaceFields +
                                kResultsFinisherFields * static_cast<std::size_t>(finishers);
        if (end > kept) break;
        raceStart_[++k] = start;
        start = end;
    }
    restStart = start;
    return k;
}

void WeekLoader::readRaceChunks(WeekTables& t, Number w, int races, ResultsFailure& failure) {
    FieldCursor reader(resultsEnds_);
    RecordReader record(reader);
    for (;;) {
        const int first = 1 + kRacesPerChunk * nextChunk_.fetch_add(1, std::memory_order_relaxed);
        if (first > walked_) return;
        const int last = std::min(walked_, first + kRacesPerChunk - 1);
        for (int k = first; k <= last; ++k) {
            reader.seek(raceStart_[k]);
            const std::exception_ptr error = failureOf(
                [&] { readRace(t, w, resultsPlace_, k, record); }, w, resultsPlace_, record, races);
            if (error) {
                failure = {k, error};
                return;
            }
        }
    }
}

void WeekLoader::join(WeekTables& t, Number w, int races) {
    const Number kept = t.q - 1;
    t.q = 1;
    t.m = 1;
    for (int k = 1; k <= races; ++k) {
        if (!(t.q <= kept && t.RID(t.q) == t.resultrid(k))) continue;
        const Number m = t.m;
        const Number q = t.q;
        // Places the race did not fill stay empty.
        const int finishers = static_cast<int>(t.finishers(k));
        const std::string_view empty;
        t.winhorse(m) = finishers >= 1 ? t.finhorse(1, k) : empty;
        t.placehorse(m) = finishers >= 2 ? t.finhorse(2, k) : empty;
        t.showhorse(m) = finishers >= 3 ? t.finhorse(3, k) : empty;
        t.winid(m) = finishers >= 1 ? t.finid(1, k) : 0;
        t.winown(m) = finishers >= 1 ? t.finown(1, k) : empty;
        t.winspeed(m) = finishers >= 1 ? t.finspeed(1, k) : 0;

        if (isSet(t.horsesearching)) {
            // Only places the race filled can match, so an empty name never matches
            // the empty places of a race with fewer than three finishers.
            const std::string& horse = t.searchhname;
            const bool placed = (finishers >= 1 && horse == t.winhorse(m)) ||
                                (finishers >= 2 && horse == t.placehorse(m)) ||
                                (finishers >= 3 && horse == t.showhorse(m));
            if (placed) {
                if (t.em > static_cast<Number>(kTableSize)) throwTooManyMatches(w, "horse");
                const Number em = t.em;
                t.hname(em) = t.rname(m);
                t.hoid(em) = t.RID(m);
                t.hsex(em) = t.rsex(m);
                t.hage(em) = t.raage(m);
                t.hdist(em) = t.rdist(m);
                t.hsurf(em) = t.rsurf(m);
                t.htype(em) = t.ratype(m);
                t.hwhorse(em) = t.winhorse(m);
                t.hphorse(em) = t.placehorse(m);
                t.hshorse(em) = t.showhorse(m);
                t.hwid(em) = t.winid(m);
                t.hwown(em) = t.winown(m);
                t.hpurse(em) = t.rapurse(m);
                t.hspeed(em) = t.winspeed(m);
                t.hweek(em) = w;
                t.em = em + 1;
            }
        }

        if (isSet(t.tracksearching)) {
            t.trackfraction = trackPart(t.RID(q), w);
            if (t.trackfraction == t.tracktarget) {
                if (t.vvv >= static_cast<Number>(kTableSize)) throwTooManyMatches(w, "track");
                t.vvv += 1;
                const Number v = t.vvv;
                t.trackname(v) = t.rname(q);
                t.tracksex(v) = t.rsex(q);
                t.trackage(v) = t.raage(q);
                t.trackdist(v) = t.rdist(q);
                t.tracksurf(v) = t.rsurf(q);
                t.tracktype(v) = t.ratype(q);
                t.trackwin(v) = t.winhorse(m);
                t.trackplace(v) = t.placehorse(m);
                t.trackshow(v) = t.showhorse(m);
                t.trackid(v) = t.winid(m);
                t.trackown(v) = t.winown(m);
                t.trackpurse(v) = t.rapurse(m);
                t.trackspeed(v) = roundToNumber(t.winspeed(m), 1);
                t.trackrid(v) = t.RID(q);
                t.trackweek(v) = w;
                t.aqua += 1;
            }
        }
        t.m = m + 1;
        t.q = q + 1;
    }
}

}  // namespace hoofmark
