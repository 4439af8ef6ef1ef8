// hoofmark-cli run as a program against the stand-in game server on a free port
// of 127.0.0.1: the fixture of the command line's tests, and how they read rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameData.h"
#ifndef _WIN32
#include "GameServer.h"
#endif
#include "Numbers.h"
#include "Subprocess.h"
#include "WeekFixtures.h"

namespace hoofmark::clitest {

using gameserver::GameData;
using Row = std::vector<std::string>;

// A tab between fields; a field that holds a comma, semicolon or quote comes in
// quotes, as a spreadsheet reads them (RFC 4180's, with tabs).
inline std::vector<Row> parseTsv(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Row row{""};
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                row.back() += '"';
                ++i;
            } else if (c == '"' && (quoted || row.back().empty())) {
                quoted = !quoted;
            } else if (c == '\t' && !quoted) {
                row.emplace_back();
            } else {
                row.back() += c;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// RFC 4180, as a spreadsheet reads it.
inline std::vector<Row> parseCsv(const std::string& text) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

// The race ID as the grid shows a race of the given week, worked out here rather
// than with the loader's own functions: the week, then the track and the race in
// two digits each (601.0305). Week 1000 shows its races as 0.TTRR.
inline std::string shownRaceId(int week, int track, int race) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d%02d", week == 1000 ? 0 : week, track, race);
    return text;
}

// Name, race ID, grade, winner, place, show and winner's ID of a row.
inline Row essentials(const Row& row) {
    return {row.at(0), row.at(1), row.at(6), row.at(7), row.at(8), row.at(9), row.at(10)};
}

class CliTest : public ::testing::Test {
  protected:
    CliTest() {
#ifdef _WIN32
        // The Linux build's, started by scripts/test-windows.sh.
        const char* standIn = std::getenv("HOOFMARK_TEST_SERVER");
        if (!standIn) throw std::runtime_error("HOOFMARK_TEST_SERVER names no stand-in server");
        serverAddress = standIn;
#else
        serverAddress = "http://127.0.0.1:" + std::to_string(server.bind("127.0.0.1", 0));
        listening = std::thread([this] { server.listen(); });
#endif
        for (int week :
             {601, 608, 615, 622, 629, 636, 643, 650, 993, 1000, 1007, 1595, 1602, 1609}) {
            gameserver::writeResultsFiles(data, dir.path(), week, week);
        }
    }
    ~CliTest() override { stopServer(); }

    // Stops the stand-in server of this test; the Windows tests share the Linux
    // build's, which goes on.
    void stopServer() {
#ifndef _WIN32
        if (!listening.joinable()) return;
        server.stop();
        listening.join();
#endif
    }

    testing::Finished cli(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--server", serverAddress});
        return testing::runProgram(
            HOOFMARK_CLI, args, dir.path(), input,
            {{"LC_ALL", "C"}, {"HOOFMARK_SERVER", ""}, {"HOOFMARK_CACHE_DIR", "off"}});
    }

    // The rows the game's graded races of the weeks give, where keep says so.
    template <class Keep>
    std::vector<Row> expected(std::initializer_list<int> weeks, Keep keep) const {
        std::vector<Row> rows;
        for (int week : weeks) {
            for (const gameserver::GradedRace& race : data.gradedRaces(week)) {
                if (!keep(race)) continue;
                rows.push_back({race.name, shownRaceId(week, race.track, race.race), race.grade,
                                race.win, race.place, race.show,
                                race.finishers > 0 ? std::to_string(race.winnerId) : ""});
            }
        }
        return rows;
    }
    // A graded race of week 601 with three placed horses.
    gameserver::GradedRace placedRace() const {
        for (const gameserver::GradedRace& race : data.gradedRaces(601)) {
            if (race.finishers >= 3) return race;
        }
        throw std::logic_error("week 601 has no graded race with three finishers");
    }
    static std::vector<Row> rowsOf(const std::string& tsv) {
        std::vector<Row> rows;
        for (const Row& row : parseTsv(tsv)) rows.push_back(essentials(row));
        rows.erase(rows.begin());  // the header
        return rows;
    }

    GameData data;
#ifndef _WIN32
    gameserver::GameServer server{data};
    std::thread listening;
#endif
    std::string serverAddress;  // of the stand-in game server
    testing::TempDir dir;
};

}  // namespace hoofmark::clitest
