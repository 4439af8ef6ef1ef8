// The made-up game behind the stand-in game server: week pages and results files
// for any week, made from a seed, with horses, owners, tracks and graded stakes
// races that come back week after week.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hoofmark::gameserver {

inline constexpr std::uint64_t kDefaultSeed = 5127;

// Weeks the game has. From week 2024 on, race IDs stored in single precision run
// into each other, so the game ends before.
inline constexpr int kFirstWeek = 1;
inline constexpr int kLastWeek = 2023;
bool isGameWeek(long long week);

struct Horse final {
    std::string name;
    std::uint32_t id = 0;
    int owner = 0;   // index into the owners
    int rating = 0;  // class: the higher, the more it wins
    bool filly = false;
    bool stakes = false;  // runs in graded races
};

// A graded race of a week as the game ran it, for checking what a reader of the
// week page and the results file makes of them.
struct GradedRace final {
    int record = 0;  // position on the week page, from 1
    int track = 0;
    int race = 0;
    std::string trackName;
    std::string grade;     // "G1", "G2" or "G3"
    std::string name;      // the race name without markup
    std::string pageName;  // the name field as the page gives it, anchor and all
    std::string age, sex, surface;
    std::string distance, purse;  // as the page writes them ("8.5", "250000")
    std::string raceIdText;       // the race ID field of the results file
    int finishers = 0;
    // The first three finishers; empty where the race had fewer.
    std::string win, place, show;
    std::uint32_t winnerId = 0;  // 0 without finishers
    int winnerFigure = 0;
    std::string winnerOwner;
};

class GameData final {
  public:
    // Appends texts to a string through a buffer of its own (in GameData.cpp).
    class Writer;

    explicit GameData(std::uint64_t seed = kDefaultSeed);

    std::uint64_t seed() const { return seed_; }

    // The week page of a game week: one race record of 12 fields a line, every race
    // of the week track after track.
    void appendWeekPage(int week, std::string& out) const;
    std::string weekPage(int week) const;

    // The results file of a game week: a leading field, then every race of the page
    // in page order, each a record of 13 fields and its finishers of 14 fields.
    void appendResults(int week, std::string& out) const;
    std::string results(int week) const;

    std::vector<GradedRace> gradedRaces(int week) const;

    const Horse* findHorse(std::uint32_t id) const;
    const std::string& ownerName(int owner) const { return owners_.at(owner); }
    const std::string& trackName(int track) const { return tracks_.at(track - 1); }

  private:
    // One graded stakes race of the game: it keeps its name, track, grade and
    // conditions, and runs in some weeks.
    struct Stakes {
        std::string name;
        std::string pageName;
        int track = 0;
        int race = 0;            // place on the card, 1 to 10, so that it fits every week
        bool everyWeek = false;  // else run in some weeks, by chance
        std::uint8_t grade = 0, age = 0, sex = 0, surface = 0, distance = 0;
        std::int32_t purse = 0;
    };

    struct RacePlan;
    struct Runner;
    struct RaceAt;

    // Visits every race of the week in page order with its plan and its track's
    // day: the one walk that the week page, the results file and the graded races
    // share, so that they cannot fall out of step.
    template <class Visit>
    void forEachRace(int week, Visit&& visit) const;

    void buildPeople(std::uint64_t seed);
    void buildHorses(std::uint64_t seed);
    void buildTracksAndStakes(std::uint64_t seed);

    RacePlan planRace(int week, int track, int race, int racesPerTrack) const;
    int runRace(int week, int record, const RacePlan& plan, Runner* runners) const;
    std::string raceIdText(int week, int track, int race) const;
    void writeRaceName(Writer& out, const RacePlan& plan, bool withMarkup) const;
    void writePageRecord(Writer& out, const RaceAt& at) const;
    void writeRaceResults(Writer& out, int week, const RaceAt& at) const;

    std::uint64_t seed_;
    std::vector<std::string> owners_, jockeys_, trainers_, tracks_;
    std::vector<Horse> horses_;
    // Horses by the races they run in: graded open, graded fillies, ungraded open,
    // ungraded fillies (indices into horses_).
    std::vector<int> stakesOpen_, stakesFillies_, commonOpen_, commonFillies_;
    std::unordered_map<std::uint32_t, int> horseById_;
    std::vector<Stakes> stakes_;
    std::vector<std::vector<int>> stakesOfTrack_;  // by track from 1
    std::vector<std::string> ungradedStakesNames_;
    // Pieces of results records made once: a horse's name and ID, an owner ending
    // the record, a jockey's, trainer's or trip note's field.
    std::vector<std::string> finisherLead_, ownerTails_, jockeyFields_, trainerFields_, noteFields_;
};

// Writes the results file N.zip of every game week in [first, last] into dir,
// which is made if missing. Returns the number of files written; throws
// std::runtime_error naming the file that could not be written.
int writeResultsFiles(const GameData& data, const std::filesystem::path& dir, int first, int last);

}  // namespace hoofmark::gameserver
