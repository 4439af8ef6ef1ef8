// hoofmark-gameserver: serves the made-up game's week pages and horse pages on
// 127.0.0.1, and writes the results files of a range of weeks.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "GameData.h"
#include "GameServer.h"
#include "Options.h"
#include "Version.h"

namespace {

// Returned when the command line is not understood, the same value as EX_USAGE in sysexits.h.
constexpr int kUsageError = 64;

std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hoofmark::gameserver;
    // argv + 1 skips the program's name, which parseOptions does not expect.
    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "hoofmark-gameserver: " << parsed.error << "\n"
                  << "Try 'hoofmark-gameserver --help'.\n";
        return kUsageError;
    }
    const Options& options = parsed.options;
    // Help is checked before version, so when both are given only the usage is printed.
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    if (options.version) {
        std::cout << "hoofmark-gameserver " << hoofmark::kVersion << "\n";
        return 0;
    }

    try {
        const GameData data(options.seed);
        // Results files are written before any serving, and written adds up the counts that
        // writeResultsFiles returns for each range.
        if (options.resultsDir) {
            int written = 0;
            for (const WeekRange& range : options.weeks) {
                written += writeResultsFiles(data, *options.resultsDir, range.first, range.last);
            }
            std::cout << "wrote " << written << " results files into "
                      << options.resultsDir->string() << std::endl;
        }
        if (!options.serves()) return 0;

        GameServer server(data, options.serve);
        // The port printed is the one bind returns rather than options.port, which may be 0.
        const int port = server.bind(options.host, options.port);
        // Scripts read the address from this line, so it goes out at once.
        std::cout << "listening on http://" << urlHost(options.host) << ":" << port << std::endl;
        if (!server.listen()) {
            std::cerr << "hoofmark-gameserver: the server stopped with an error\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "hoofmark-gameserver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
