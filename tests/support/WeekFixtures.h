// Small week pages, results files and page sources for tests.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PageSource.h"

namespace hoofmark::testing {

// One record of a week page; records not given are ungraded allowance races.
struct PageRecord {
    std::string grade = "G1";
    std::string name = "Derby Stakes";
    std::string age = "3YO";
    std::string distance = "8.5";
    std::string surface = "Dirt";
    std::string sex = "Open";
    std::string purse = "250000";
};

// A week page of `records` records, one per line, with the given records (by
// position from 1) in place of the filler.
std::string makeWeekPage(int records, const std::map<int, PageRecord>& given);

struct Finisher {
    std::string horse;
    std::string id = "5127";
    std::string figure = "97";
    std::string owner = "Owner";
};

struct ResultsRace {
    std::string raceId;
    std::vector<Finisher> finishers;
};

// A results file: the leading field, the given races, then filler races without
// finishers up to `races` in all.
std::string makeResultsFile(int races, const std::vector<ResultsRace>& given);

// Three finishers with the given names.
std::vector<Finisher> podium(const std::string& win, const std::string& place,
                             const std::string& show);

// The race ID that a week's results file gives page record n: the stored race ID,
// except that in weeks over 1000 track 1, race 1 comes with its full race ID.
std::string resultsRaceId(double week, int record);

// A graded race of a week: its page record number, its fields and its finishers.
// A race left out of the results is kept but never joined, and neither is any
// race after it.
struct GradedRace {
    int record = 1;
    PageRecord page;
    std::vector<Finisher> finishers;
    bool inResults = true;
};

struct WeekFiles {
    std::string page;
    std::string results;
};

// The page and results file of a week of the races-per-week table's size with the
// given graded races among ungraded ones.
WeekFiles makeWeek(double week, const std::vector<GradedRace>& races);

// Pages by address; every address asked for is remembered.
class MemoryPages final : public PageSource {
  public:
    FetchResult fetch(const std::string& address) override;

    std::map<std::string, FetchResult> pages;
    std::vector<std::string> asked;
};

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir final {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    // Any file, inside the folder or not.
    static void writeFile(const std::filesystem::path& path, const std::string& content);
    static std::string readFile(const std::filesystem::path& path);

  private:
    std::filesystem::path path_;
};

}  // namespace hoofmark::testing
