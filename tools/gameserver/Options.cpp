// The command line of hoofmark-gameserver.
#include "Options.h"

#include <charconv>
#include <string_view>

namespace hoofmark::gameserver {

namespace {

// A whole number of plain digits, nothing else.
template <class Value>
std::optional<Value> parseWhole(std::string_view text) {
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
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        const bool takesValue = name == "--host" || name == "--port" || name == "--seed" ||
                                name == "--write-results" || name == "--weeks" ||
                                name == "--delay";
        if (takesValue && !value) {
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            value = args[++i];
        }
        if (!takesValue && value) return fail(name + " takes no value");

        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--serve") {
            options.serveAfterWriting = true;
        } else if (name == "--gzip") {
            options.serve.gzip = true;
        } else if (name == "--delay") {
            const std::optional<int> delay = parseWhole<int>(*value);
            if (!delay || *delay > 60000) return fail("--delay takes milliseconds from 0 to 60000");
            options.serve.delay = std::chrono::milliseconds(*delay);
        } else if (name == "--host") {
            if (value->empty()) return fail("--host needs an address");
            options.host = *value;
        } else if (name == "--port") {
            const std::optional<int> port = parseWhole<int>(*value);
            if (!port || *port > 65535) return fail("--port takes a port from 0 to 65535");
            options.port = *port;
        } else if (name == "--seed") {
            const std::optional<std::uint64_t> seed = parseWhole<std::uint64_t>(*value);
            if (!seed) return fail("--seed takes a whole number");
            options.seed = *seed;
        } else if (name == "--write-results") {
            if (value->empty()) return fail("--write-results needs a folder");
            options.resultsDir = *value;
        } else if (name == "--weeks") {
            std::optional<std::vector<WeekRange>> weeks = parseWeekList(*value);
            if (!weeks) {
                return fail("--weeks takes weeks from " + std::to_string(kFirstWeek) + " to " +
                            std::to_string(kLastWeek) +
                            " as ranges or single weeks, separated by commas (590-640,1590-1640)");
            }
            options.weeks.insert(options.weeks.end(), weeks->begin(), weeks->end());
        } else {
            return fail("unknown option " + args[i]);
        }
    }
    if (options.help) return parsed;
    if (options.resultsDir && options.weeks.empty()) return fail("--write-results needs --weeks");
    if (!options.resultsDir && !options.weeks.empty()) {
        return fail("--weeks goes with --write-results");
    }
    return parsed;
}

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
           "  --help               show this help and exit\n"
           "\n"
           "Addresses:\n"
           "  /hr/runtime/week.asp?week=N             the week page of week N\n"
           "  /hr/runtime/onehoss.asp?...&hossnum=ID  a page about horse ID\n"
           "\n"
           "Exit status: 0 done, 1 the server or a file failed, 64 usage error.\n";
}

}  // namespace hoofmark::gameserver
