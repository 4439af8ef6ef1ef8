// The command line of hoofmark-gameserver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GameData.h"
#include "GameServer.h"

namespace hoofmark::gameserver {

struct WeekRange final {
    int first = 0;
    int last = 0;
};

struct Options final {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::uint64_t seed = kDefaultSeed;
    std::optional<std::filesystem::path> resultsDir;
    std::vector<WeekRange> weeks;
    bool serveAfterWriting = false;
    ServeOptions serve;
    bool help = false;
    bool version = false;

    // Serving is what the program does unless it is told to write results files only.
    bool serves() const { return !resultsDir || serveAfterWriting; }
};

struct ParsedOptions final {
    Options options;
    std::string error;  // empty when the command line was understood
};

// args: the arguments after the program's name.
ParsedOptions parseOptions(const std::vector<std::string>& args);

// "590-640,1590-1640" or "601"; nothing when the text is no such list of game weeks.
std::optional<std::vector<WeekRange>> parseWeekList(const std::string& text);

std::string usage();

}  // namespace hoofmark::gameserver
