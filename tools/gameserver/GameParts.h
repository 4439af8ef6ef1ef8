// The pieces of the made-up game that its files share: random streams, the rules
// of races, the text writer and the plan of a race.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "GameData.h"

namespace hoofmark::gameserver {

namespace rules {

// ---- Random numbers: splitmix64, seeded from the seed and a race's coordinates.

inline std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// What a random stream is for, so that streams of one race never overlap.
enum Stream : std::uint64_t {
    kPeopleStream = 1,
    kHorseStream,
    kStakesStream,
    kScheduleStream,
    kPlanStream,
    kFieldStream,
    kDetailStream,
    kTrackDayStream,
};

inline std::uint64_t streamSeed(std::uint64_t seed, Stream stream, std::uint64_t a = 0,
                                std::uint64_t b = 0) {
    return splitmix(splitmix(splitmix(seed ^ (stream * 0xD1B54A32D192ED03ull)) ^ a) ^ b);
}

class Random final {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        const std::uint64_t value = splitmix(state_);
        state_ += 0x9E3779B97F4A7C15ull;
        return value;
    }
    // A whole number from 0 to n - 1.
    int below(int n) {
        return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }
    int between(int low, int high) { return low + below(high - low + 1); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    template <class Range>
    decltype(auto) pick(const Range& items) {
        return items[below(static_cast<int>(std::size(items)))];
    }
    // An index drawn by weights.
    template <std::size_t N>
    int weighted(const std::array<int, N>& weights) {
        int total = 0;
        for (int w : weights) total += w;
        int roll = below(total);
        for (std::size_t i = 0; i < N; ++i) {
            if (roll < weights[i]) return static_cast<int>(i);
            roll -= weights[i];
        }
        return static_cast<int>(N - 1);
    }

  private:
    std::uint64_t state_;
};

// ---- Race conditions.

inline constexpr std::string_view kGrades[] = {"G1", "G2", "G3"};

enum Age : std::uint8_t { kTwoYearOlds, kThreeYearOlds, kThreeUp, kFourUp };
inline constexpr std::string_view kAges[] = {"2YO", "3YO", "3&UP", "4&UP"};
inline constexpr std::string_view kAgeWords[] = {
    "two-year-olds", "three-year-olds", "three-year-olds and upward", "four-year-olds and upward"};

enum Sex : std::uint8_t { kOpen, kFilliesAndMares, kFillies };
inline constexpr std::string_view kSexes[] = {"Open", "F&M", "Fillies"};

// Females of two and three race as fillies, older ones as fillies and mares.
inline Sex femaleSex(int age) { return age <= kThreeYearOlds ? kFillies : kFilliesAndMares; }

enum Surface : std::uint8_t { kDirt, kTurf };
inline constexpr std::string_view kSurfaces[] = {"Dirt", "Turf"};
inline constexpr std::string_view kDirtConditions[] = {"Fast", "Fast",  "Fast",
                                                       "Good", "Muddy", "Sloppy"};
inline constexpr std::string_view kTurfConditions[] = {"Firm", "Firm",     "Firm",
                                                       "Good", "Yielding", "Soft"};
inline constexpr std::string_view kWeather[] = {"Clear", "Clear", "Cloudy", "Overcast", "Showers"};

// Distances in furlongs, as the page writes them.
struct Distance {
    std::string_view text;
    double furlongs;
};
inline constexpr Distance kDistances[] = {{"5", 5},   {"5.5", 5.5}, {"6", 6},     {"6.5", 6.5},
                                          {"7", 7},   {"8", 8},     {"8.5", 8.5}, {"9", 9},
                                          {"10", 10}, {"11", 11},   {"12", 12}};
inline constexpr int kLongestForTwoYearOlds = 6;  // 8.5 furlongs
inline constexpr std::uint8_t kDirtDistances[] = {0, 1, 2, 2, 3, 4, 5, 6, 6, 7};
inline constexpr std::uint8_t kTurfDistances[] = {0, 1, 5, 6, 7, 8, 9, 10};

// Kinds of graded stakes: the word after the namesake and the conditions it allows.
struct StakesKind {
    std::string_view word;
    int weight;
    std::uint8_t ages;               // bit per Age
    std::uint8_t sexes;              // bit 0 open, bit 1 females
    std::uint8_t surfaces;           // bit per Surface
    std::uint8_t shortest, longest;  // indices into kDistances
};
inline constexpr std::uint8_t kAnyAge = 0b1111;
inline constexpr std::uint8_t kOlder = 0b1100;
inline constexpr StakesKind kStakesKinds[] = {
    {"Stakes", 12, kAnyAge, 0b11, 0b11, 2, 9},
    {"Handicap", 5, kOlder, 0b11, 0b11, 5, 10},
    {"Derby", 2, 1 << kThreeYearOlds, 0b01, 0b11, 6, 8},
    {"Oaks", 2, 1 << kThreeYearOlds, 0b10, 0b11, 6, 8},
    {"Futurity", 2, 1 << kTwoYearOlds, 0b01, 0b01, 2, 6},
    {"Juvenile", 2, 1 << kTwoYearOlds, 0b01, 0b11, 2, 6},
    {"Juvenile Fillies", 2, 1 << kTwoYearOlds, 0b10, 0b11, 2, 6},
    {"Distaff", 3, kOlder, 0b10, 0b11, 5, 8},
    {"Sprint", 3, kOlder, 0b01, 0b01, 2, 4},
    {"Mile", 3, kOlder | (1 << kThreeYearOlds), 0b11, 0b11, 5, 5},
    {"Turf Cup", 3, kOlder, 0b01, 0b10, 8, 10},
    {"Classic", 2, kOlder, 0b01, 0b01, 8, 8},
    {"Cup", 4, kOlder, 0b11, 0b11, 7, 9},
    {"Invitational", 2, kOlder | (1 << kThreeYearOlds), 0b11, 0b10, 5, 9},
    {"Memorial", 3, kAnyAge, 0b11, 0b11, 2, 8},
    {"Breeders' Stakes", 2, (1 << kTwoYearOlds) | (1 << kThreeYearOlds), 0b11, 0b11, 4, 7},
};

// Ungraded races: the grade field and how the race is named.
enum UngradedKind : std::uint8_t {
    kMaidenSpecial,
    kMaidenClaiming,
    kClaiming,
    kAllowance,
    kOptionalClaiming,
    kStarter,
    kOvernightStakes,
    kOvernightHandicap,
};
inline constexpr std::string_view kUngradedCodes[] = {"Msw", "Mcl", "Clm", "Alw",
                                                      "AOC", "Str", "Stk", "Hcp"};
inline constexpr std::array<int, 8> kUngradedWeights = {15, 14, 30, 15, 10, 5, 6, 5};
inline constexpr std::int32_t kClaimingPrices[] = {5000,  7500,  10000, 12500, 16000, 20000,
                                                   25000, 32000, 40000, 50000, 62500, 75000};

// Graded stakes a track holds, and the chance of each being run in a week with R
// races a track: about one race in twelve is graded.
inline constexpr int kStakesPerTrack = 4;
inline double stakesChance(int racesPerTrack) { return racesPerTrack / 12.0 / kStakesPerTrack; }

inline constexpr int kMaxRunners = 20;
inline constexpr int kStakesHorses = 300;
inline constexpr int kCommonHorses = 6000;
inline constexpr int kOwners = 240;
inline constexpr int kJockeys = 60;
inline constexpr int kTrainers = 60;
inline constexpr std::size_t kUngradedStakesNames = 40;

}  // namespace rules

using namespace rules;

// ---- Text.

// Appends to a string through a buffer of its own: a results file is hundreds of
// thousands of short pieces, and copying a piece into the buffer costs less than
// appending it to the string.
class GameData::Writer final {
  public:
    explicit Writer(std::string& out) : out_(out) {}
    ~Writer() { flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Inlined: most pieces are a few characters long, and a call costs more than
    // copying them.
    [[gnu::always_inline]] Writer& operator<<(std::string_view text) {
        if (text.size() > kSize - used_) {
            flush();
            if (text.size() > kSize) {
                out_ += text;
                return *this;
            }
        }
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    [[gnu::always_inline]] Writer& operator<<(char c) {
        if (used_ == kSize) flush();
        buffer_[used_++] = c;
        return *this;
    }
    Writer& operator<<(long long value) {
        if (kSize - used_ < 24) flush();
        used_ = std::to_chars(buffer_ + used_, buffer_ + kSize, value).ptr - buffer_;
        return *this;
    }
    Writer& operator<<(int value) { return *this << static_cast<long long>(value); }
    Writer& operator<<(std::uint32_t value) { return *this << static_cast<long long>(value); }

    // Two digits, with a leading zero.
    Writer& twoDigits(int value) {
        return *this << static_cast<char>('0' + value / 10) << static_cast<char>('0' + value % 10);
    }

    void flush() {
        out_.append(buffer_, used_);
        used_ = 0;
    }

  private:
    static constexpr std::size_t kSize = 16384;
    std::string& out_;
    std::size_t used_ = 0;
    char buffer_[kSize];
};

using Writer = GameData::Writer;

// "$12,500"
inline void writeDollars(Writer& out, std::int32_t amount) {
    out << '$';
    if (amount >= 1000) {
        out << amount / 1000 << ',' << static_cast<char>('0' + amount / 100 % 10);
        out.twoDigits(amount % 100);
    } else {
        out << amount;
    }
}

// "1:49.32"
inline void writeRaceTime(Writer& out, int hundredths) {
    out << hundredths / 6000 << ':';
    out.twoDigits(hundredths / 100 % 60) << '.';
    out.twoDigits(hundredths % 100);
}

// Post time of race r of a card: the first at 12:30 PM, then every 25 minutes.
inline void writePostTime(Writer& out, int race) {
    const int minutes = 12 * 60 + 30 + 25 * (race - 1);
    const int hour = minutes / 60 % 12 == 0 ? 12 : minutes / 60 % 12;
    out << hour << ':';
    out.twoDigits(minutes % 60) << (minutes / 60 >= 12 ? " PM" : " AM");
}

inline void writeConditions(Writer& out, int age, int sex, int weight) {
    out << "\"For ";
    if (sex == kFillies) out << "fillies, ";
    if (sex == kFilliesAndMares) out << "fillies and mares, ";
    out << kAgeWords[age] << ", " << weight << " lbs.\"";
}

inline std::string joined(std::string_view a, std::string_view b, std::string_view between = " ") {
    std::string text;
    text.reserve(a.size() + between.size() + b.size());
    text += a;
    text += between;
    text += b;
    return text;
}

// Draws distinct texts until `count` are made; `make` draws one.
template <class Make>
std::vector<std::string> distinctTexts(int count, Make make) {
    std::vector<std::string> texts;
    std::set<std::string> seen;
    while (static_cast<int>(texts.size()) < count) {
        std::string text = make();
        if (seen.insert(text).second) texts.push_back(std::move(text));
    }
    return texts;
}

// ---- Races.

// What one race of a week is: a graded stakes race or an ungraded race with its
// conditions.
struct GameData::RacePlan {
    int stakes = -1;  // index into stakes_, or -1 for an ungraded race
    std::uint8_t kind = 0, age = 0, sex = 0, surface = 0, distance = 0;
    std::int32_t purse = 0;
    std::int32_t price = 0;  // claiming price
    int stakesName = 0;      // of an ungraded stakes race
};

// A finisher: the horse and its figure, winner first.
struct GameData::Runner {
    int horse = 0;
    int figure = 0;
    int score = 0;
};

// A race of the week where the walk stands: its place, its plan and its track's day.
struct GameData::RaceAt {
    int record = 0;  // on the page and in the results file, from 1
    int track = 0;
    int race = 0;
    RacePlan plan;
    std::string_view weather;     // on the page
    std::string_view dirt, turf;  // the going in the results file
};

}  // namespace hoofmark::gameserver
