// The command line of hoofmark-gameserver.
#include "Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <string_view>

namespace hoofmark::gameserver {

namespace {

// A whole number of plain digits, nothing else.
template <class Value>
std::optional<Value> parseWhole(std::string_view text) {
    // Requiring a leading digit rejects a sign, which from_chars would accept for a signed type,
    // and also rejects leading spaces. The whole text must be read, so "12x" fails, and a value
    // out of range fails as well. Leading zeros pass: "007" gives 7.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    Value value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> parseWeek(std::string_view text) {
    const std::optional<int> week = parseWhole<int>(text);
    if (!week || !isGameWeek(*week)) return std::nullopt;
    return week;
}

}  // namespace

// Reads comma-separated items, each "A" or "A-B" with A <= B. For example, "590-640,700" gives
// {590,640} and {700,700}. An empty text, an empty item (as from a trailing comma) or "5-6-7"
// fails, since "6-7" is not plain digits. Overlapping or repeated ranges are kept as given.
std::optional<std::vector<WeekRange>> parseWeekList(const std::string& text) {
    std::vector<WeekRange> ranges;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        const std::optional<int> first = parseWeek(item.substr(0, dash));
        const std::optional<int> last =
            dash == std::string_view::npos ? first : parseWeek(item.substr(dash + 1));
        if (!first || !last || *first > *last) return std::nullopt;
        ranges.push_back(WeekRange{*first, *last});
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return ranges;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    // Records the message and returns a copy of parsed, so each check can end parsing with one
    // return.
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    // CLI11 reads the words; their values are checked here, in our own words.
    CLI::App app("hoofmark-gameserver");
    // Called with no arguments, set_help_flag removes CLI11's own help flag, so -h and --help only
    // set options.help and printing is left to the caller.
    app.set_help_flag();
    std::optional<std::string> host, port, seed, resultsDir, weeks, delay;
    // disable_flag_override makes CLI11 reject a value given to a flag, such as "--help=false".
    app.add_flag("-h,--help", options.help)->disable_flag_override();
    app.add_flag("--version", options.version)->disable_flag_override();
    app.add_flag("--serve", options.serveAfterWriting)->disable_flag_override();
    app.add_flag("--gzip", options.serve.gzip)->disable_flag_override();
    app.add_option("--host", host);
    app.add_option("--port", port);
    app.add_option("--seed", seed);
    app.add_option("--write-results", resultsDir);
    app.add_option("--weeks", weeks);
    app.add_option("--delay", delay);
    try {
        // CLI11's parse of a vector takes the arguments in reverse order, last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return fail(error.what());
    }
    // Help and version return before the values are checked, so a bad value elsewhere does not
    // hide them.
    if (options.help || options.version) return parsed;
    if (host) {
        if (host->empty()) return fail("--host needs an address");
        options.host = *host;
    }
    if (port) {
        const std::optional<int> number = parseWhole<int>(*port);
        // Port 0 is accepted; bind then takes any free port.
        if (!number || *number > 65535) return fail("--port takes a port from 0 to 65535");
        options.port = *number;
    }
    if (seed) {
        const std::optional<std::uint64_t> number = parseWhole<std::uint64_t>(*seed);
        if (!number) return fail("--seed takes a whole number");
        options.seed = *number;
    }
    if (resultsDir) {
        if (resultsDir->empty()) return fail("--write-results needs a folder");
        options.resultsDir = *resultsDir;
    }
    if (weeks) {
        std::optional<std::vector<WeekRange>> list = parseWeekList(*weeks);
        if (!list) {
            return fail("--weeks takes weeks from " + std::to_string(kFirstWeek) + " to " +
                        std::to_string(kLastWeek) +
                        " as ranges or single weeks, separated by commas (590-640,1590-1640)");
        }
        options.weeks = std::move(*list);
    }
    if (delay) {
        const std::optional<int> number = parseWhole<int>(*delay);
        if (!number || *number > 60000) return fail("--delay takes milliseconds from 0 to 60000");
        options.serve.delay = std::chrono::milliseconds(*number);
    }
    // These checks run after every value, so the two options may come in either order on the line.
    // --serve on its own is not checked here.
    if (options.resultsDir && options.weeks.empty()) return fail("--write-results needs --weeks");
    if (!options.resultsDir && !options.weeks.empty()) {
        return fail("--weeks goes with --write-results");
    }
    return parsed;
}

// The seed default and the week bounds come from constants, but the host and port defaults appear
// only as literal text here.
std::string usage() {
    return "Usage: hoofmark-gameserver [OPTION]...\n"
           "A stand-in for the game's web server: serves made-up week pages and horse pages,\n"
           "and writes the results files that go with them.\n"
           "\n"
           "  --host HOST          address to listen on (default 127.0.0.1)\n"
           "  --port PORT          port to listen on (default 8080); 0 takes a free port.\n"
           "                       Once ready it prints \"listening on http://HOST:PORT\".\n"
           "  --seed SEED          seed of the made-up game (default " +
           std::to_string(kDefaultSeed) +
           "); a seed always\n"
           "                       makes the same weeks\n"
           "  --write-results DIR  write the results files N.zip of the weeks of --weeks\n"
           "                       into DIR, then exit (or go on serving with --serve)\n"
           "  --weeks LIST         weeks to write: ranges A-B or single weeks, separated by\n"
           "                       commas (590-640,1590-1640); the game has weeks " +
           std::to_string(kFirstWeek) + " to " + std::to_string(kLastWeek) +
           "\n"
           "  --serve              serve after writing the results files\n"
           "  --gzip               send week pages compressed to a client that accepts gzip\n"
           "  --delay MS           wait MS milliseconds before each answer, as a far server\n"
           "                       would (default 0)\n"
           "  --version            show the version and exit\n"
           "  --help               show this help and exit\n"
           "\n"
           "Addresses:\n"
           "  /hr/runtime/week.asp?week=N             the week page of week N\n"
           "  /hr/runtime/onehoss.asp?...&hossnum=ID  a page about horse ID\n"
           "\n"
           "Exit status: 0 done, 1 the server or a file failed, 64 usage error.\n";
}

}  // namespace hoofmark::gameserver
