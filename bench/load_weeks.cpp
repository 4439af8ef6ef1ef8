// hoofmark-load-weeks: loads a set of weeks with loadWeek from pages held in memory and
// results files in a folder, as a search walks weeks (one loader, one set of
// tables, buffers reused from week to week), and prints a checksum of the work
// with the time it took. With --raw it only reads the same files, each with one
// read() into one reused buffer: the floor for the loader's figures.
//
// The folder holds the week pages as pages/WEEK.txt (the page's body) and the
// results files as WEEK.zip; the loader writes its scratch file there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "WeekLoader.h"

namespace {

using hoofmark::FetchResult;
using hoofmark::JoinedRace;
using hoofmark::Number;
using hoofmark::PageSource;
using hoofmark::WeekLoader;
using hoofmark::WeekRaces;
using hoofmark::WeekRequest;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: hoofmark-load-weeks [--rounds R] [--warmup W] [--raw] DIR WEEKS...\n"
    "\n"
    "Loads every week of WEEKS with the week loader, one loader and one set of\n"
    "tables for all of them, from DIR/pages/WEEK.txt (the week page's body, read\n"
    "into memory first) and DIR/WEEK.zip (the results file), and prints\n"
    "\n"
    "  kept=K joined=J speedsum=S bytes=B seconds=T best=T MB/s=M rounds=R\n"
    "\n"
    "K: races kept from the pages, J: races joined with results, S: the sum of\n"
    "the joined races' speed figures; B: input bytes of one pass (pages and\n"
    "results files); T: the median and the best of R timed passes over all weeks,\n"
    "after W untimed ones; M: B / median in 10^6 bytes a second.\n"
    "\n"
    "  WEEKS       weeks and ranges: 601 1581-1600 or 601-620,1581-1600\n"
    "  --rounds R  timed passes (default 5)\n"
    "  --warmup W  untimed passes before them (default 1)\n"
    "  --raw       only read the same files, each with one read() into one reused\n"
    "              buffer; prints bytes=B seconds=T best=T MB/s=M rounds=R\n"
    "\n"
    "Exit status: 0 done, 1 a week could not be loaded or a file read, 64 usage error.\n";

// Prints the message and the usage text to stderr, then exits with 64, the status kUsage gives for
// a usage error; being [[noreturn]], callers need no return after it.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "hoofmark-load-weeks: %s\n\n%s", message.c_str(), kUsage);
    std::exit(64);
}

// Exits with status 1 for any week that cannot be loaded or file that cannot be read; it is also
// used from inside runLoader's catch, so an exception from the loader ends the run the same way.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "hoofmark-load-weeks: %s\n", message.c_str());
    std::exit(1);
}

// Accepts only plain decimal digits: no sign, no spaces. Nine digits at most keeps n below 10^9,
// so it cannot overflow. value is written only on success, so a caller's default survives a
// rejected text.
bool parseCount(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 9) return false;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return false;
    value = n;
    return true;
}

// Appends the weeks of "601", "1581-1600" or "601-620,1581-1600".
bool parseWeeks(std::string_view list, std::vector<int>& weeks) {
    // Each comma-separated item is cut off the front of list until none is left. A trailing comma
    // ("601,") leaves an empty list and ends the loop, but an empty item in the middle
    // ("601,,602") fails in parseCount.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const std::size_t dash = item.find('-');
        long long first = 0;
        long long last = 0;
        // With no dash, substr(0, npos) is the whole item. For "1581-1600" the dash is at 4, so
        // first = 1581, last = 1600, and twenty weeks are appended. A leading dash gives an empty
        // first part and is rejected.
        if (!parseCount(item.substr(0, dash), 1, 9999, first)) return false;
        last = first;
        if (dash != std::string_view::npos && !parseCount(item.substr(dash + 1), 1, 9999, last)) {
            return false;
        }
        // A reversed range such as "620-601" is an error rather than an empty one. Overlapping
        // items are not merged, so "601 601" loads week 601 twice.
        if (last < first) return false;
        for (long long week = first; week <= last; ++week) weeks.push_back(static_cast<int>(week));
    }
    return true;
}

// Reads the whole file in 64 KiB chunks. fread returning 0 ends the loop on both end-of-file and
// error, so ferror is checked afterwards to tell them apart.
std::string readFile(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) fail("cannot open " + path.string() + ": " + std::strerror(errno));
    std::string text;
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) fail("cannot read " + path.string());
    return text;
}

// Used for the results files, whose bytes count toward B without being read here; the error_code
// overload turns a missing file into fail() instead of an exception.
std::uintmax_t fileSize(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) fail("cannot read " + path.string() + ": " + error.message());
    return size;
}

fs::path pagePath(const fs::path& dir, int week) {
    return dir / "pages" / (std::to_string(week) + ".txt");
}
fs::path resultsPath(const fs::path& dir, int week) {
    return dir / (std::to_string(week) + ".zip");
}

// Week pages held in memory, by address.
class MemoryPages final : public PageSource {
  public:
    // Re-adding an address replaces its body, so a week listed twice keeps one entry.
    void add(std::string address, std::string body) {
        bodies_.insert_or_assign(std::move(address), std::move(body));
    }
    FetchResult fetch(const std::string& address) override {
        const auto found = bodies_.find(address);
        // A missing address is reported through FetchResult's second member rather than thrown.
        if (found == bodies_.end()) return FetchResult{{}, "no page for " + address};
        return FetchResult{found->second, {}};
    }

  private:
    std::unordered_map<std::string, std::string> bodies_;
};

// Compared as a whole with the defaulted ==, including exact equality of the double speedsum. Each
// pass adds the same races in the same order, so equal work gives bit-equal sums.
struct Checksum final {
    long long kept = 0;
    long long joined = 0;
    double speedsum = 0;
    bool operator==(const Checksum&) const = default;
};

using Clock = std::chrono::steady_clock;

struct Timing final {
    double median = 0;
    double best = 0;
};

// Precondition: seconds is non-empty; main's minimum of one round ensures it. For an even count
// the two middle values are averaged: sorted {1, 2, 3, 5} gives 2.5. Five values take index 2.
Timing summarize(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    return Timing{median, seconds.front()};
}

void printTiming(std::uintmax_t bytes, const Timing& timing, long long rounds) {
    // MB/s is bytes / median / 10^6: 50,000,000 bytes in a 0.25 s median prints 200.0. A zero
    // median prints 0.0 rather than dividing by zero.
    std::printf("bytes=%ju seconds=%.6f best=%.6f MB/s=%.1f rounds=%lld\n", bytes, timing.median,
                timing.best,
                timing.median > 0 ? static_cast<double>(bytes) / timing.median / 1e6 : 0.0, rounds);
}

// One pass of loadWeek over the weeks as a week search asks; the loader carries over.
Checksum loadWeeks(WeekLoader& loader, const std::vector<int>& weeks) {
    Checksum sum;
    // One default request is reused for every week, and the same loader carries its tables and
    // buffers from week to week.
    const WeekRequest request;
    for (int week : weeks) {
        const WeekRaces loaded = loader.loadWeek(static_cast<Number>(week), request);
        sum.kept += loaded.keptRaces;
        sum.joined += static_cast<long long>(loaded.races.size());
        for (const JoinedRace& race : loaded.races) sum.speedsum += static_cast<double>(race.speed);
    }
    return sum;
}

// One pass reading the files whole, one read() each into the reused buffer.
std::uintmax_t readWeeks(const std::vector<fs::path>& files, std::vector<char>& buffer) {
    std::uintmax_t total = 0;
    for (const fs::path& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("cannot open " + path.string() + ": " + std::strerror(errno));
        struct stat info {};
        if (::fstat(fd, &info) != 0) fail("cannot read " + path.string());
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        // The buffer only grows. runRaw sizes it to the largest file beforehand, so timed passes
        // normally make no allocation.
        if (buffer.size() < size) buffer.resize(size);
        // One read() takes a file from the page cache whole; the loop is for the
        // rare short read.
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, buffer.data() + got, size - got);
            // A read interrupted by a signal is retried without counting anything.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("cannot read " + path.string() + ": " + std::strerror(errno));
            // A file that became shorter than fstat said ends early. total then counts the bytes
            // actually read, not the stat size.
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        total += got;
    }
    return total;
}

int runRaw(const fs::path& dir, const std::vector<int>& weeks, long long rounds, long long warmup) {
    std::vector<fs::path> files;
    std::uintmax_t largest = 0;
    for (int week : weeks) {
        // Each week contributes its page file and then its results file. fileSize fails up front
        // on any missing file, before any timing starts.
        for (const fs::path& path : {pagePath(dir, week), resultsPath(dir, week)}) {
            largest = std::max(largest, fileSize(path));
            files.push_back(path);
        }
    }
    std::vector<char> buffer(largest);
    std::uintmax_t bytes = 0;
    // Warmup passes are untimed. bytes is overwritten by every pass, so the printed figure is one
    // pass's bytes.
    for (long long i = 0; i < warmup; ++i) bytes = readWeeks(files, buffer);
    std::vector<double> seconds;
    for (long long i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        bytes = readWeeks(files, buffer);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    printTiming(bytes, summarize(std::move(seconds)), rounds);
    return 0;
}

int runLoader(const fs::path& dir, const std::vector<int>& weeks, long long rounds,
              long long warmup) {
    MemoryPages pages;
    // The loader is given the in-memory pages and the folder, where it finds WEEK.zip and writes
    // its scratch file.
    WeekLoader loader(pages, "http://memory", dir, nullptr);
    std::uintmax_t bytes = 0;
    for (int week : weeks) {
        std::string body = readFile(pagePath(dir, week));
        bytes += body.size() + fileSize(resultsPath(dir, week));
        // Page bodies are read from disk before any timing and keyed by the loader's own
        // weekAddress, so the timed passes do not include reading page files. B still counts the
        // bodies' bytes plus the results files' sizes.
        pages.add(loader.weekAddress(static_cast<Number>(week)), std::move(body));
    }
    Checksum first;
    bool haveFirst = false;
    std::vector<double> seconds;
    try {
        // Warmup and timed passes run in one loop. Only passes with i >= warmup are timed into
        // seconds, but every pass's checksum is compared.
        for (long long i = 0; i < warmup + rounds; ++i) {
            const auto start = Clock::now();
            const Checksum sum = loadWeeks(loader, weeks);
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            if (i >= warmup) seconds.push_back(elapsed);
            // The first pass, warmup or not, sets the reference checksum. Any later pass that
            // differs ends the run with status 1.
            if (!haveFirst) {
                first = sum;
                haveFirst = true;
            } else if (!(sum == first)) {
                fail("a pass over the same weeks gave another checksum");
            }
        }
    } catch (const std::exception& error) {
        fail(error.what());
    }
    // Prints the checksum of the first pass; the check above guarantees every later pass matched
    // it.
    std::printf("kept=%lld joined=%lld speedsum=%.4f ", first.kept, first.joined, first.speedsum);
    printTiming(bytes, summarize(std::move(seconds)), rounds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long long rounds = 5;
    long long warmup = 1;
    bool raw = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--raw") {
            raw = true;
        } else if (arg == "--rounds" || arg == "--warmup") {
            if (i + 1 >= argc) usageError(std::string(arg) + " needs a count");
            // The same code handles both options through a reference. --rounds must be at least 1
            // so summarize has a value; --warmup may be 0. Both are capped at 100000.
            long long& value = arg == "--rounds" ? rounds : warmup;
            if (!parseCount(argv[++i], arg == "--rounds" ? 1 : 0, 100000, value)) {
                usageError(std::string(arg) + ": not a count: " + argv[i]);
            }
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            usageError("unknown option " + std::string(arg));
        } else {
            positional.emplace_back(arg);
        }
    }
    // The first positional argument is the folder. Every later one is a week list, and their weeks
    // are appended in order.
    if (positional.size() < 2) usageError("a folder and at least one week are needed");
    const fs::path dir = positional[0];
    std::vector<int> weeks;
    for (std::size_t i = 1; i < positional.size(); ++i) {
        if (!parseWeeks(positional[i], weeks)) usageError("not a week or range: " + positional[i]);
    }
    // Both runs return 0. All failures exit inside them through fail or usageError.
    return raw ? runRaw(dir, weeks, rounds, warmup) : runLoader(dir, weeks, rounds, warmup);
}
