// hoofmark-cli: the searches of the window for scripts and spreadsheets.
//
//     hoofmark-cli [--server URL] [--format csv|csv-semicolon|tsv|table] [--read-ahead N]
//     [--no-cache]
//                  [--chart FILE.svg] SEARCH FIRST LAST [TERM]
//
// FIRST, LAST and TERM are the texts of the window's two week boxes and of its
// race name, track or horse box. The rows go to standard output; messages go to
// standard error as "TITLE: TEXT", and prompts are answered from standard input.
// --chart writes the window's chart of the rows as an SVG file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ChartData.h"
#include "ChartFile.h"
#include "ChartSvg.h"
#include "Console.h"
#include "GridSetUp.h"
#include "GridText.h"
#include "NetSettings.h"
#include "OutsideText.h"
#include "PageCache.h"
#include "PageClient.h"
#include "PlatformFiles.h"
#include "SearchCatalog.h"
#include "SearchContext.h"
#include "Searches.h"
#include "SystemNumberFormat.h"
#include "Version.h"

namespace hoofmark {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitRejected = 1;
constexpr int kExitLoadFailed = 2;
constexpr int kExitUsage = 64;
constexpr int kExitOutputFailed = 74;

const char* const kUsage =
    "Usage: hoofmark-cli [-C DIR] [--server URL]\n"
    "                    [--format csv|csv-semicolon|tsv|table]\n"
    "                    [--read-ahead N] [--no-cache] [--chart FILE.svg] [--verbose]\n"
    "                    SEARCH FIRST LAST [TERM]\n"
    "\n"
    "Runs one of Hoofmark's searches and prints the grid's rows: the header row, then\n"
    "every row that holds text.\n"
    "\n"
    "  SEARCH   week, g1, track, horse or race\n"
    "  FIRST    first week (an empty argument is an empty box)\n"
    "  LAST     last week\n"
    "  TERM     track number (track), horse name (horse) or race name (race)\n"
    "\n"
    "  -C, --directory DIR  run as if started in DIR, the folder of the results\n"
    "                    files\n"
    "  --server URL      the game server's base address (default: HOOFMARK_SERVER,\n"
    "                    else http://127.0.0.1:8080)\n"
    "  --format FORMAT   csv (default), csv-semicolon (as spreadsheets expect where\n"
    "                    the decimal point is a comma), tsv or table\n"
    "  --read-ahead N    week pages fetched at once, 1 to 8 (default:\n"
    "                    HOOFMARK_READ_AHEAD, else 4)\n"
    "  --no-cache        fetch every week page again, not from the page cache, read\n"
    "                    every week from its files, not the week index, and keep\n"
    "                    what is fetched and read\n"
    "  --chart FILE.svg  also write the window's chart of the rows as SVG: purse\n"
    "                    against winning figure by grade (week, g1, track), the\n"
    "                    race's winning figure and purse by week (race), the\n"
    "                    horse's finishes by week (horse)\n"
    "  --verbose         say where the weeks came from: the week index, kept pages\n"
    "                    or the game server\n"
    "  --version         the version\n"
    "  -h, --help        this text\n"
    "\n"
    "Results files (WEEK.zip) are read from the current directory, and weekpage.txt\n"
    "is written there. Pages of weeks that loaded are kept in HOOFMARK_CACHE_DIR\n"
    "(default ~/.cache/hoofmark; off: none) and not fetched again, with what the\n"
    "week's search needs of the page and its results file (the week index: a week\n"
    "whose results file has not changed is not read again), at most\n"
    "HOOFMARK_CACHE_MAX bytes (a whole number, optionally followed by K, M or G;\n"
    "default 256M; 0: none).\n"
    "\n"
    "Where the window would prompt, the prompt goes to standard error and the answer\n"
    "is read as a line from standard input; end of input is Cancel. Messages go to\n"
    "standard error as TITLE: TEXT.\n"
    "\n"
    "Exit status: 0 done, 1 input refused or a prompt cancelled, 2 a week could not\n"
    "be loaded (the rows found before it are printed), 64 usage error, 74 the rows\n"
    "or the chart could not be written.\n";

struct Arguments {
    std::string server;
    GridTextFormat format = GridTextFormat::Csv;
    int readAhead = kDefaultReadAhead;
    std::int64_t cacheMax = kDefaultCacheMaxBytes;
    bool fetchAgain = false;
    bool verbose = false;
    std::optional<std::string> chartFile;
    std::optional<std::string> directory;  // the results folder, as if started there
    const SearchEntry* search = nullptr;
    std::string first, last, term;
};

// The window's boxes, messages and prompts on the standard streams.
class StreamScreen final : public Screen {
  public:
    StreamScreen(const Arguments& arguments, bool showProgress)
        : arguments_(arguments), showProgress_(showProgress) {}

    std::string firstWeek() const override { return arguments_.first; }
    std::string lastWeek() const override { return arguments_.last; }
    std::string term() const override { return arguments_.term; }

    void setProgressCaption(const std::string& caption) override {
        if (!showProgress_) return;
        std::cerr << "\rWeek currently being searched: " << printable(caption) << "   "
                  << std::flush;
        progressShown_ = true;
    }
    void showProgress(bool visible) override {
        if (!visible) endProgressLine();
    }
    // Text from the server or a file reaches the terminal with its control
    // characters as "?".
    void showMessage(const std::string& text, const std::string& title) override {
        endProgressLine();
        std::cerr << printable(title) << ": " << printable(text) << std::endl;
    }
    // "Done!" is said after the rows are written, when the search ended done.
    void showDone() override {}
    std::optional<std::string> askText(const std::string& message,
                                       const std::string& title) override {
        endProgressLine();
        std::cerr << title << ": " << message << std::endl;
        std::string answer;
        if (!std::getline(std::cin, answer)) return std::nullopt;
        if (!answer.empty() && answer.back() == '\r') answer.pop_back();
        return answer;
    }
    GridStore& grid() override { return grid_; }

  private:
    void endProgressLine() {
        if (progressShown_) std::cerr << std::endl;
        progressShown_ = false;
    }

    const Arguments& arguments_;
    bool showProgress_;
    bool progressShown_ = false;
    GridStore grid_{kGridStartRows};
};

int usageError(const std::string& problem) {
    std::cerr << "hoofmark-cli: " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

// Reads the arguments; no value when the program should end with `exitStatus`.
// CLI11 reads the words, as hoofmark-gameserver's are read; their values are
// checked here, in our own words. A single dash begins a negative week, not an
// option.
std::optional<Arguments> parse(const std::vector<std::string>& args, int& exitStatus) {
    Arguments parsed;
    parsed.server = gameServerAddress();
    auto fail = [&](const std::string& problem) {
        exitStatus = usageError(problem);
        return std::nullopt;
    };
    const std::optional<int> readAhead = readAheadSetting();
    if (!readAhead) return fail("HOOFMARK_READ_AHEAD must be a number from 1 to 8");
    parsed.readAhead = *readAhead;
    const std::optional<std::int64_t> cacheMax = cacheMaxSetting();
    if (!cacheMax) {
        return fail(
            "HOOFMARK_CACHE_MAX must be a whole number of bytes, optionally followed by "
            "K, M or G");
    }
    parsed.cacheMax = *cacheMax;

    CLI::App app("hoofmark-cli");
    app.set_help_flag();
    bool help = false;
    bool version = false;
    std::optional<std::string> server, format, pages;
    // One option a word, so that CLI11 takes each word as it is (a list option
    // would split a word in brackets at its commas).
    std::array<std::optional<std::string>, 4> words;
    app.add_flag("-h,--help", help)->disable_flag_override();
    app.add_flag("--version", version)->disable_flag_override();
    app.add_flag("--no-cache", parsed.fetchAgain)->disable_flag_override();
    app.add_flag("--verbose", parsed.verbose)->disable_flag_override();
    app.add_option("-C,--directory", parsed.directory);
    app.add_option("--server", server);
    app.add_option("--format", format);
    app.add_option("--read-ahead", pages);
    app.add_option("--chart", parsed.chartFile);
    app.add_option("SEARCH", words[0]);
    app.add_option("FIRST", words[1]);
    app.add_option("LAST", words[2]);
    app.add_option("TERM", words[3]);
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return fail(error.what());
    }
    if (help || version) {
        if (version) {
            std::cout << "hoofmark-cli " << kVersion << "\n" << std::flush;
        } else {
            std::cout << kUsage << std::flush;
        }
        exitStatus = std::cout ? kExitDone : kExitOutputFailed;
        return std::nullopt;
    }
    if (server) {
        parsed.server = trimmedAddress(*server);
        if (parsed.server.empty()) return fail("--server needs an address");
    }
    if (format) {
        const std::optional<GridTextFormat> named = gridTextFormatNamed(*format);
        if (!named)
            return fail("unknown format " + *format + " (csv, csv-semicolon, tsv or table)");
        parsed.format = *named;
    }
    if (pages) {
        const std::optional<int> number = parseReadAhead(*pages);
        if (!number)
            return fail("--read-ahead must be a number from 1 to " + std::to_string(kMaxReadAhead));
        parsed.readAhead = *number;
    }
    if (parsed.chartFile && parsed.chartFile->empty()) return fail("--chart needs a file name");
    std::vector<std::string> positional;
    for (const std::optional<std::string>& word : words) {
        if (word) positional.push_back(*word);
    }
    if (positional.size() < 3) {
        return fail("SEARCH, FIRST and LAST are needed, and TERM for a track, horse or race");
    }
    const SearchEntry* found = searchNamed(positional[0]);
    if (!found) {
        return fail("unknown search " + positional[0] + " (week, g1, track, horse or race)");
    }
    parsed.search = found;
    parsed.first = positional[1];
    parsed.last = positional[2];
    if (positional.size() == 4) parsed.term = positional[3];
    return parsed;
}

// The window's chart of the rows, as an SVG file; false, said on standard error,
// when it could not be written.
bool writeChart(const GridStore& grid, const Arguments& arguments, const std::string& name) {
    const ChartData chart =
        buildChart(grid, gridRows(grid), arguments.search->kind, systemNumberFormat());
    std::ostringstream svg;
    writeChartSvg(chart, svg);
    // The name's bytes are UTF-8, as the arguments are read.
    const std::string failure = writeWholeChart(name, svg.str());
    if (failure.empty()) return true;
    std::cerr << "hoofmark-cli: the chart could not be written to " << printable(name) << " ("
              << failure << ")" << std::endl;
    return false;
}

int run(const Arguments& arguments) {
    if (arguments.chartFile && !chartFileAllowed(*arguments.chartFile)) return kExitOutputFailed;
    StreamScreen screen(arguments, console::errorIsTerminal());
    PageClient client(PageClientSettings{kPageTimeout, kMaxPageBytes, arguments.readAhead});
    CachedPages pages(client, cacheDirSetting(), arguments.cacheMax);
    pages.setFetchAgain(arguments.fetchAgain);
    SearchContext context(pages, arguments.server, {}, systemDecimalPoint());
    SearchEnd end = SearchEnd::Failed;
    try {
        end = context.run(*arguments.search, screen, systemNumberFormat());
    } catch (const std::exception& error) {
        screen.showMessage(std::string("The search stopped: ") + error.what(), kErrorTitle);
    }
    // Every row must reach the output: a full disk or /dev/full is a failure,
    // never "Done!" over lost rows.
    writeGridText(screen.grid(), arguments.format, std::cout);
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        // A reader that stopped early (| head) ends the run quietly.
        if (console::readerStopped(error)) console::endAfterReaderStopped(kExitOutputFailed);
        std::cerr << "hoofmark-cli: the rows could not be written ("
                  << (error ? std::strerror(error) : "output error") << ")" << std::endl;
        return kExitOutputFailed;
    }
    if (arguments.chartFile && !writeChart(screen.grid(), arguments, *arguments.chartFile)) {
        return kExitOutputFailed;
    }
    if (arguments.verbose) {
        const CachedPages::Sources& from = pages.sources();
        std::cerr << "Weeks: " << from.fromIndex << " from the week index, " << from.fromCache
                  << " from kept pages, " << from.fetched << " fetched" << std::endl;
    }
    if (end == SearchEnd::Done) std::cerr << kDoneTitle << ": " << kDoneMessage << std::endl;
    switch (end) {
        case SearchEnd::Done:
            return kExitDone;
        case SearchEnd::Rejected:
        case SearchEnd::Cancelled:
            return kExitRejected;
        case SearchEnd::Failed:
        case SearchEnd::Stopped:
            break;
    }
    return kExitLoadFailed;
}

}  // namespace
}  // namespace hoofmark

int main(int argc, char* argv[]) {
    hoofmark::keepFreedMemoryInHeap();
    hoofmark::console::prepareStreams();
    const std::vector<std::string> args = hoofmark::console::arguments(argc, argv);
    int exitStatus = hoofmark::kExitUsage;
    const std::optional<hoofmark::Arguments> arguments = hoofmark::parse(args, exitStatus);
    if (!arguments) return exitStatus;
    // -C DIR: everything after runs as if started in DIR, as make -C and tar -C do.
    if (arguments->directory) {
        std::error_code error;
        const std::string& dir = *arguments->directory;
        std::filesystem::current_path(std::filesystem::path(std::u8string(dir.begin(), dir.end())),
                                      error);
        if (error) {
            std::cerr << "hoofmark-cli: cannot run in " << hoofmark::printable(dir) << " ("
                      << error.message() << ")\n";
            return hoofmark::kExitUsage;
        }
    }
    return hoofmark::run(*arguments);
}
