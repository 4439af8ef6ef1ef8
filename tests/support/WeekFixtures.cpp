// Small week pages, results files and page sources for tests.
#include "WeekFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "Numbers.h"

namespace hoofmark::testing {

// Writes one line for each record number from 1 to records, taking the record from given when
// present and a default allowance otherwise. Entries of given above records are ignored. Example:
// record 2 with no entry gives "Track, 2",Alw,2,x,… with the name "Allowance 2".
std::string makeWeekPage(int records, const std::map<int, PageRecord>& given) {
    std::string page;
    for (int n = 1; n <= records; ++n) {
        auto found = given.find(n);
        PageRecord record;
        if (found != given.end()) {
            record = found->second;
        } else {
            record.grade = "Alw";
            record.name = "Allowance " + std::to_string(n);
        }
        // Fields 1, 3, 4, 11 and 12 are read and not kept.
        page += "\"Track, " + std::to_string(n) + "\"," + record.grade + "," + std::to_string(n) +
                ",x," + record.age + "," + record.distance + "," + record.surface + "," +
                record.sex + "," + record.purse + ",\"" + record.name + "\",y,z\r\n";
    }
    return page;
}

// Writes one header line and then races race lines; entries of given past races are ignored, and
// missing races get the id "0.0001" and no finishers.
std::string makeResultsFile(int races, const std::vector<ResultsRace>& given) {
    std::string file = "\"Results\"\r\n";
    for (int k = 1; k <= races; ++k) {
        const ResultsRace race =
            k <= static_cast<int>(given.size()) ? given[k - 1] : ResultsRace{"0.0001", {}};
        // The seventh field is the finisher count, matching the finisher lines that follow.
        file += "R," + race.raceId + ",a,b,c,6," + std::to_string(race.finishers.size()) +
                ",1,d,e,f,g,h\r\n";
        for (const Finisher& finisher : race.finishers) {
            file += "\"" + finisher.horse + "\"," + finisher.id + "," + finisher.figure +
                    ",a,b,c,d,e,f,g,h,i,j,\"" + finisher.owner + "\"\r\n";
        }
    }
    return file;
}

// Maps a record number, counted from 1, to a track and a race. Example: with 10 races per track,
// record 23 gives track 3, race 3.
std::string resultsRaceId(double week, int record) {
    const int racesPerTrack = racesPerWeek(week).racesPerTrack;
    const int track = (record - 1) / racesPerTrack + 1;
    const int race = (record - 1) % racesPerTrack + 1;
    double id = fullRaceId(week, track, race);
    // Ids above 1000 lose 1000, except for the first race of the first track in a week above 1000.
    if (id > 1000 && !(week > 1000 && track == 1 && race == 1)) id -= 1000;
    return fixedText(id, 4);
}

// A stable sort puts records in page order and keeps equal records in the order given; for a
// repeated record the later page wins, but each copy that is marked inResults adds its own results
// race.
WeekFiles makeWeek(double week, const std::vector<GradedRace>& races) {
    std::vector<GradedRace> inPageOrder = races;
    std::stable_sort(inPageOrder.begin(), inPageOrder.end(),
                     [](const GradedRace& a, const GradedRace& b) { return a.record < b.record; });
    std::map<int, PageRecord> given;
    std::vector<ResultsRace> results;
    for (const GradedRace& race : inPageOrder) {
        given[race.record] = race.page;
        if (race.inResults) results.push_back({resultsRaceId(week, race.record), race.finishers});
    }
    const int records = racesPerWeek(week).records;
    // The results file always holds records races: the chosen races fill the first places, each
    // with its own id, and "0.0001" placeholders fill the rest.
    return WeekFiles{makeWeekPage(records, given), makeResultsFile(records, results)};
}

std::vector<Finisher> podium(const std::string& win, const std::string& place,
                             const std::string& show) {
    // The three finishers get fixed ids, figures and owners, so tests can check them by value.
    return {Finisher{win, "5127", "97", win + "'s owner"}, Finisher{place, "812", "90", "B"},
            Finisher{show, "7", "85", "C"}};
}

FetchResult MemoryPages::fetch(const std::string& address) {
    // Every address asked for is recorded, including ones with no page.
    asked.push_back(address);
    auto found = pages.find(address);
    // A missing page gives an empty first field and the error text.
    if (found == pages.end()) return FetchResult{{}, "no such page"};
    return found->second;
}

TempDir::TempDir() {
    std::random_device random;
    // Names come from random numbers; create_directory returns false when the name already exists,
    // so another name is tried, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate =
            std::filesystem::temp_directory_path() / ("hoofmark-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be made");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Errors are ignored, so a directory that cannot be fully removed never throws from the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    writeFile(path_ / name, content);
}

std::string TempDir::read(const std::string& name) const { return readFile(path_ / name); }

void TempDir::writeFile(const std::filesystem::path& path, const std::string& content) {
    // Binary mode writes the bytes as given, with no line-ending translation on Windows.
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string TempDir::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace hoofmark::testing
