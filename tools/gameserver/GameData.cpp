// The made-up game: its horses, people, tracks and stakes races are made once from
// the seed; each race of a week is then made from the seed, the week and the race's
// place on the page alone, so any week comes out the same whichever is asked first.
#include "GameData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "Numbers.h"
#include "Words.h"

namespace hoofmark::gameserver {

namespace {

// ---- Random numbers: splitmix64, seeded from the seed and a race's coordinates.

std::uint64_t splitmix(std::uint64_t x) {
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

std::uint64_t streamSeed(std::uint64_t seed, Stream stream, std::uint64_t a = 0,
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

constexpr std::string_view kGrades[] = {"G1", "G2", "G3"};

enum Age : std::uint8_t { kTwoYearOlds, kThreeYearOlds, kThreeUp, kFourUp };
constexpr std::string_view kAges[] = {"2YO", "3YO", "3&UP", "4&UP"};
constexpr std::string_view kAgeWords[] = {
    "two-year-olds", "three-year-olds", "three-year-olds and upward", "four-year-olds and upward"};

enum Sex : std::uint8_t { kOpen, kFilliesAndMares, kFillies };
constexpr std::string_view kSexes[] = {"Open", "F&M", "Fillies"};

// Females of two and three race as fillies, older ones as fillies and mares.
Sex femaleSex(int age) { return age <= kThreeYearOlds ? kFillies : kFilliesAndMares; }

enum Surface : std::uint8_t { kDirt, kTurf };
constexpr std::string_view kSurfaces[] = {"Dirt", "Turf"};
constexpr std::string_view kDirtConditions[] = {"Fast", "Fast", "Fast", "Good", "Muddy", "Sloppy"};
constexpr std::string_view kTurfConditions[] = {"Firm", "Firm", "Firm", "Good", "Yielding", "Soft"};
constexpr std::string_view kWeather[] = {"Clear", "Clear", "Cloudy", "Overcast", "Showers"};

// Distances in furlongs, as the page writes them.
struct Distance {
    std::string_view text;
    double furlongs;
};
constexpr Distance kDistances[] = {{"5", 5},   {"5.5", 5.5}, {"6", 6},     {"6.5", 6.5},
                                   {"7", 7},   {"8", 8},     {"8.5", 8.5}, {"9", 9},
                                   {"10", 10}, {"11", 11},   {"12", 12}};
constexpr int kLongestForTwoYearOlds = 6;  // 8.5 furlongs
constexpr std::uint8_t kDirtDistances[] = {0, 1, 2, 2, 3, 4, 5, 6, 6, 7};
constexpr std::uint8_t kTurfDistances[] = {0, 1, 5, 6, 7, 8, 9, 10};

// Kinds of graded stakes: the word after the namesake and the conditions it allows.
struct StakesKind {
    std::string_view word;
    int weight;
    std::uint8_t ages;               // bit per Age
    std::uint8_t sexes;              // bit 0 open, bit 1 females
    std::uint8_t surfaces;           // bit per Surface
    std::uint8_t shortest, longest;  // indices into kDistances
};
constexpr std::uint8_t kAnyAge = 0b1111;
constexpr std::uint8_t kOlder = 0b1100;
constexpr StakesKind kStakesKinds[] = {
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
constexpr std::string_view kUngradedCodes[] = {"Msw", "Mcl", "Clm", "Alw",
                                               "AOC", "Str", "Stk", "Hcp"};
constexpr std::array<int, 8> kUngradedWeights = {15, 14, 30, 15, 10, 5, 6, 5};
constexpr std::int32_t kClaimingPrices[] = {5000,  7500,  10000, 12500, 16000, 20000,
                                            25000, 32000, 40000, 50000, 62500, 75000};

// Graded stakes a track holds, and the chance of each being run in a week with R
// races a track: about one race in twelve is graded.
constexpr int kStakesPerTrack = 4;
double stakesChance(int racesPerTrack) { return racesPerTrack / 12.0 / kStakesPerTrack; }

constexpr int kMaxRunners = 20;
constexpr int kStakesHorses = 300;
constexpr int kCommonHorses = 6000;
constexpr int kOwners = 240;
constexpr int kJockeys = 60;
constexpr int kTrainers = 60;
constexpr std::size_t kUngradedStakesNames = 40;

}  // namespace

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

namespace {

using Writer = GameData::Writer;

// "$12,500"
void writeDollars(Writer& out, std::int32_t amount) {
    out << '$';
    if (amount >= 1000) {
        out << amount / 1000 << ',' << static_cast<char>('0' + amount / 100 % 10);
        out.twoDigits(amount % 100);
    } else {
        out << amount;
    }
}

// "1:49.32"
void writeRaceTime(Writer& out, int hundredths) {
    out << hundredths / 6000 << ':';
    out.twoDigits(hundredths / 100 % 60) << '.';
    out.twoDigits(hundredths % 100);
}

// Post time of race r of a card: the first at 12:30 PM, then every 25 minutes.
void writePostTime(Writer& out, int race) {
    const int minutes = 12 * 60 + 30 + 25 * (race - 1);
    const int hour = minutes / 60 % 12 == 0 ? 12 : minutes / 60 % 12;
    out << hour << ':';
    out.twoDigits(minutes % 60) << (minutes / 60 >= 12 ? " PM" : " AM");
}

void writeConditions(Writer& out, int age, int sex, int weight) {
    out << "\"For ";
    if (sex == kFillies) out << "fillies, ";
    if (sex == kFilliesAndMares) out << "fillies and mares, ";
    out << kAgeWords[age] << ", " << weight << " lbs.\"";
}

std::string joined(std::string_view a, std::string_view b, std::string_view between = " ") {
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

}  // namespace

bool isGameWeek(long long week) { return week >= kFirstWeek && week <= kLastWeek; }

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

GameData::GameData(std::uint64_t seed) : seed_(seed) {
    buildPeople(seed);
    buildHorses(seed);
    buildTracksAndStakes(seed);

    // The pieces of a finisher record that stay the same, made once.
    auto quoted = [](const std::string& text) { return '"' + text + '"'; };
    for (const Horse& horse : horses_) {
        finisherLead_.push_back(quoted(horse.name) + ',' + std::to_string(horse.id) + ',');
    }
    for (const std::string& owner : owners_) ownerTails_.push_back(",\"" + owner + "\"\r\n");
    for (const std::string& jockey : jockeys_) jockeyFields_.push_back(quoted(jockey) + ',');
    for (const std::string& trainer : trainers_) trainerFields_.push_back(quoted(trainer) + ',');
    for (std::string_view note : words::tripNotes()) {
        noteFields_.push_back(quoted(std::string(note)) + ',');
    }
}

void GameData::buildPeople(std::uint64_t seed) {
    Random random(streamSeed(seed, kPeopleStream));
    const auto given = words::givenNames();
    const auto family = words::familyNames();
    owners_ = distinctTexts(kOwners, [&] {
        const std::string_view last = random.pick(family);
        switch (random.weighted(std::array<int, 4>{40, 35, 15, 10})) {
            case 0:
                return joined(random.pick(given), last);
            case 1:
                return joined(last, random.pick(words::stableWords()));
            case 2:  // "Hadley, Jasper": a field that needs its quotes
                return joined(last, random.pick(given), ", ");
            default:
                return joined(joined(random.pick(given), random.pick(given), " & "), last);
        }
    });
    jockeys_ = distinctTexts(kJockeys, [&] {
        const char initial[3] = {random.pick(given)[0], '.', '\0'};
        return joined(initial, random.pick(family));
    });
    trainers_ =
        distinctTexts(kTrainers, [&] { return joined(random.pick(given), random.pick(family)); });
}

void GameData::buildHorses(std::uint64_t seed) {
    Random random(streamSeed(seed, kHorseStream));
    const auto first = words::horseFirst();
    const auto second = words::horseSecond();
    const std::vector<std::string> names = distinctTexts(kStakesHorses + kCommonHorses, [&] {
        const std::string_view a = random.pick(first);
        std::string_view b = random.pick(second);
        while (b == a) b = random.pick(second);
        return joined(a, b);
    });
    // IDs of one to seven digits, most of four to six; seven digits at most, so
    // that an ID's number text is the ID itself.
    constexpr std::array<int, 7> kDigitWeights = {2, 6, 40, 250, 450, 240, 12};
    constexpr std::uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    horses_.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        Horse horse;
        horse.name = names[i];
        horse.stakes = static_cast<int>(i) < kStakesHorses;
        do {
            const int digits = random.weighted(kDigitWeights) + 1;
            const std::uint32_t low = kPowers[digits - 1];
            const std::uint32_t high = kPowers[digits] - 1;
            horse.id =
                low + static_cast<std::uint32_t>(random.below(static_cast<int>(high - low + 1)));
        } while (horseById_.count(horse.id) != 0);
        // A few owners own many horses.
        const double u = random.unit();
        horse.owner = static_cast<int>(u * u * kOwners);
        horse.rating = horse.stakes ? random.between(80, 115) : random.between(45, 85);
        horse.filly = random.chance(0.5);
        const int index = static_cast<int>(horses_.size());
        horseById_.emplace(horse.id, index);
        (horse.stakes ? stakesOpen_ : commonOpen_).push_back(index);
        if (horse.filly) (horse.stakes ? stakesFillies_ : commonFillies_).push_back(index);
        horses_.push_back(std::move(horse));
    }
}

void GameData::buildTracksAndStakes(std::uint64_t seed) {
    Random random(streamSeed(seed, kStakesStream));
    const WeekShape largest = racesPerWeek(kLastWeek);

    std::vector<std::string_view> places(words::places().begin(), words::places().end());
    for (std::size_t i = places.size(); i > 1; --i) {
        std::swap(places[i - 1], places[random.below(static_cast<int>(i))]);
    }
    tracks_.clear();
    for (int t = 0; t < largest.tracks; ++t) {
        tracks_.push_back(joined(places.at(t), random.pick(words::trackWords())));
    }

    std::array<int, std::size(kStakesKinds)> kindWeights{};
    for (std::size_t i = 0; i < kindWeights.size(); ++i) kindWeights[i] = kStakesKinds[i].weight;
    std::set<std::string> names;
    stakesOfTrack_.assign(largest.tracks + 1, {});
    for (int track = 1; track <= largest.tracks; ++track) {
        // Places on the card from 3 to 10, which every week's card has; track 1
        // opens every week with a graded race, so the first race of a week, whose
        // race ID the results file of weeks over 1000 gives in its own form,
        // always joins a kept race.
        std::vector<int> slots = {3, 4, 5, 6, 7, 8, 9, 10};
        for (std::size_t i = slots.size(); i > 1; --i) {
            std::swap(slots[i - 1], slots[random.below(static_cast<int>(i))]);
        }
        if (track == 1) slots[0] = 1;
        for (int s = 0; s < kStakesPerTrack; ++s) {
            Stakes stakes;
            stakes.track = track;
            stakes.race = slots[s];
            stakes.everyWeek = track == 1 && s == 0;
            const StakesKind* kind = nullptr;
            do {
                kind = &kStakesKinds[random.weighted(kindWeights)];
                stakes.name = joined(random.pick(words::namesakes()), kind->word);
            } while (names.count(stakes.name) != 0);
            names.insert(stakes.name);
            if (random.chance(0.07)) {
                stakes.name += ", presented by ";
                stakes.name += random.pick(words::sponsors());
            }

            const int grade = random.weighted(std::array<int, 3>{20, 30, 50});
            stakes.grade = static_cast<std::uint8_t>(grade);
            do {
                stakes.age = static_cast<std::uint8_t>(random.below(4));
            } while ((kind->ages >> stakes.age & 1) == 0);
            const bool female = kind->sexes == 0b10 || (kind->sexes == 0b11 && random.chance(0.3));
            stakes.sex = female ? femaleSex(stakes.age) : kOpen;
            stakes.surface = kind->surfaces == 0b11 ? (random.chance(0.3) ? kTurf : kDirt)
                                                    : (kind->surfaces == 0b10 ? kTurf : kDirt);
            const int longest = stakes.age == kTwoYearOlds
                                    ? std::min<int>(kind->longest, kLongestForTwoYearOlds)
                                    : kind->longest;
            stakes.distance = static_cast<std::uint8_t>(random.between(kind->shortest, longest));
            static constexpr std::int32_t kLowest[] = {300000, 150000, 75000};
            static constexpr std::int32_t kSteps[] = {50000, 25000, 25000};
            static constexpr int kStepsUp[] = {24, 14, 7};
            stakes.purse = kLowest[grade] + kSteps[grade] * random.between(0, kStepsUp[grade]);

            // Stakes with a page of their own are linked from the week page; the
            // anchor makes the name longer than the 40 characters past which a
            // reader takes the markup off.
            const bool linked = stakes.name.find(',') != std::string::npos || random.chance(0.35);
            if (linked) {
                stakes.pageName =
                    "<a href='/hr/runtime/stakes.asp?id=" + std::to_string(stakes_.size() + 1) +
                    "'>" + stakes.name + "</a>";
            } else {
                stakes.pageName = stakes.name;
            }
            stakesOfTrack_[track].push_back(static_cast<int>(stakes_.size()));
            stakes_.push_back(std::move(stakes));
        }
    }

    // Ungraded stakes take the namesakes' plain "Stakes" names that no graded race has.
    for (std::string_view namesake : words::namesakes()) {
        std::string name = joined(namesake, "Stakes");
        if (names.count(name) == 0) ungradedStakesNames_.push_back(std::move(name));
    }
    for (std::size_t i = ungradedStakesNames_.size(); i > 1; --i) {
        std::swap(ungradedStakesNames_[i - 1],
                  ungradedStakesNames_[random.below(static_cast<int>(i))]);
    }
    if (ungradedStakesNames_.size() > kUngradedStakesNames) {
        ungradedStakesNames_.resize(kUngradedStakesNames);
    }
    if (ungradedStakesNames_.empty()) ungradedStakesNames_.push_back("Overnight Stakes");
}

const Horse* GameData::findHorse(std::uint32_t id) const {
    auto found = horseById_.find(id);
    return found == horseById_.end() ? nullptr : &horses_[found->second];
}

GameData::RacePlan GameData::planRace(int week, int track, int race, int racesPerTrack) const {
    RacePlan plan;
    if (track < static_cast<int>(stakesOfTrack_.size())) {
        for (int s : stakesOfTrack_[track]) {
            const Stakes& stakes = stakes_[s];
            if (stakes.race != race) continue;
            Random schedule(streamSeed(seed_, kScheduleStream, week, s));
            if (stakes.everyWeek || schedule.chance(stakesChance(racesPerTrack))) {
                plan.stakes = s;
                plan.age = stakes.age;
                plan.sex = stakes.sex;
                plan.surface = stakes.surface;
                plan.distance = stakes.distance;
                plan.purse = stakes.purse;
                return plan;
            }
        }
    }

    Random random(streamSeed(seed_, kPlanStream, week, track * 100 + race));
    plan.kind = static_cast<std::uint8_t>(random.weighted(kUngradedWeights));
    plan.age = static_cast<std::uint8_t>(random.weighted(std::array<int, 4>{15, 30, 40, 15}));
    plan.sex = random.chance(0.35) ? femaleSex(plan.age) : kOpen;
    plan.surface = random.chance(0.25) ? kTurf : kDirt;
    do {
        plan.distance =
            plan.surface == kTurf ? random.pick(kTurfDistances) : random.pick(kDirtDistances);
    } while (plan.age == kTwoYearOlds && plan.distance > kLongestForTwoYearOlds);
    switch (plan.kind) {
        case kMaidenSpecial:
            plan.purse = 1000 * random.between(40, 90);
            break;
        case kMaidenClaiming:
        case kClaiming:
            plan.price = random.pick(kClaimingPrices);
            plan.purse = 1000 * random.between(8, 20) + plan.price / 2;
            break;
        case kOptionalClaiming:
        case kStarter:
            plan.price = random.pick(std::span(kClaimingPrices).subspan(6));
            plan.purse = 1000 * random.between(45, 95);
            break;
        case kOvernightStakes:
            plan.stakesName = random.below(static_cast<int>(ungradedStakesNames_.size()));
            plan.purse = 5000 * random.between(15, 30);
            break;
        default:
            plan.purse = 1000 * random.between(50, 100);
            break;
    }
    return plan;
}

int GameData::runRace(int week, int record, const RacePlan& plan, Runner* runners) const {
    Random random(streamSeed(seed_, kFieldStream, week, record));
    // Mostly six to twelve; now and then a race with none, one or two.
    int count = 0;
    switch (random.weighted(std::array<int, 6>{15, 10, 15, 60, 820, 80})) {
        case 0:
            count = 0;
            break;
        case 1:
            count = 1;
            break;
        case 2:
            count = 2;
            break;
        case 3:
            count = random.between(3, 5);
            break;
        case 4:
            count = random.between(6, 12);
            break;
        default:
            count = random.between(13, 20);
            break;
    }
    const bool graded = plan.stakes >= 0;
    const std::vector<int>& pool = plan.sex == kOpen ? (graded ? stakesOpen_ : commonOpen_)
                                                     : (graded ? stakesFillies_ : commonFillies_);
    for (int i = 0; i < count; ++i) {
        int horse;
        bool taken;
        do {
            horse = pool[random.below(static_cast<int>(pool.size()))];
            taken = false;
            for (int j = 0; j < i; ++j) taken = taken || runners[j].horse == horse;
        } while (taken);
        runners[i].horse = horse;
        runners[i].score = horses_[horse].rating + random.below(25);
    }
    std::sort(runners, runners + count,
              [](const Runner& a, const Runner& b) { return a.score > b.score; });
    for (int i = 0; i < count; ++i) runners[i].figure = std::max(1, runners[i].score - 10 - i);
    return count;
}

std::string GameData::raceIdText(int week, int track, int race) const {
    // The file gives race IDs as the week's race IDs are stored: 1000 lower once
    // they pass 1000, all of week 1000's included. In weeks over 1000 the first
    // race of the week keeps its full race ID.
    const bool lowered = week > 1000 ? !(track == 1 && race == 1) : week == 1000;
    std::string text = std::to_string(lowered ? week - 1000 : week);
    const int decimals = track * 100 + race;
    char digits[5] = {
        '.', static_cast<char>('0' + decimals / 1000), static_cast<char>('0' + decimals / 100 % 10),
        static_cast<char>('0' + decimals / 10 % 10), static_cast<char>('0' + decimals % 10)};
    int length = 5;
    while (digits[length - 1] == '0') --length;  // written as short as it reads: 601.011
    text.append(digits, length);
    return text;
}

void GameData::writeRaceName(Writer& out, const RacePlan& plan, bool withMarkup) const {
    if (plan.stakes >= 0) {
        out << (withMarkup ? stakes_[plan.stakes].pageName : stakes_[plan.stakes].name);
        return;
    }
    switch (plan.kind) {
        case kMaidenSpecial:
            out << "Maiden Special Weight";
            break;
        case kMaidenClaiming:
            out << "Maiden Claiming ";
            writeDollars(out, plan.price);
            break;
        case kClaiming:
            out << "Claiming ";
            writeDollars(out, plan.price);
            break;
        case kAllowance:
            out << "Allowance";
            break;
        case kOptionalClaiming:
            out << "Allowance Optional Claiming ";
            writeDollars(out, plan.price);
            break;
        case kStarter:
            out << "Starter Allowance ";
            writeDollars(out, plan.price);
            break;
        case kOvernightStakes:
            out << ungradedStakesNames_[plan.stakesName];
            break;
        default:
            out << "Overnight Handicap";
            break;
    }
}

// A race of the week where the walk stands: its place, its plan and its track's day.
struct GameData::RaceAt {
    int record = 0;  // on the page and in the results file, from 1
    int track = 0;
    int race = 0;
    RacePlan plan;
    std::string_view weather;     // on the page
    std::string_view dirt, turf;  // the going in the results file
};

template <class Visit>
void GameData::forEachRace(int week, Visit&& visit) const {
    const WeekShape shape = racesPerWeek(week);
    RaceAt at;
    for (at.track = 1; at.track <= shape.tracks; ++at.track) {
        Random day(streamSeed(seed_, kTrackDayStream, week, at.track));
        at.weather = day.pick(kWeather);
        at.dirt = day.pick(kDirtConditions);
        at.turf = day.pick(kTurfConditions);
        for (at.race = 1; at.race <= shape.racesPerTrack; ++at.race) {
            ++at.record;
            at.plan = planRace(week, at.track, at.race, shape.racesPerTrack);
            visit(static_cast<const RaceAt&>(at));
        }
    }
}

void GameData::writePageRecord(Writer& out, const RaceAt& at) const {
    const int track = at.track;
    const int race = at.race;
    const RacePlan& plan = at.plan;
    const std::string_view weather = at.weather;
    const bool graded = plan.stakes >= 0;
    out << tracks_[track - 1] << ','
        << (graded ? kGrades[stakes_[plan.stakes].grade] : kUngradedCodes[plan.kind]) << ',' << race
        << ',';
    writePostTime(out, race);
    out << ',' << kAges[plan.age] << ',' << kDistances[plan.distance].text << ','
        << kSurfaces[plan.surface] << ',' << kSexes[plan.sex] << ',' << plan.purse << ',';
    // The name is quoted only when it holds a comma: a sponsor's or a claiming price's.
    const bool quoted =
        graded ? stakes_[plan.stakes].pageName.find(',') != std::string::npos : plan.price >= 1000;
    if (quoted) out << '"';
    writeRaceName(out, plan, true);
    if (quoted) out << '"';
    out << ',';
    writeConditions(out, plan.age, plan.sex, plan.sex == kOpen ? 124 - plan.age : 121 - plan.age);
    out << ',' << weather << "\r\n";
}

void GameData::appendWeekPage(int week, std::string& text) const {
    const WeekShape shape = racesPerWeek(week);
    text.reserve(text.size() + static_cast<std::size_t>(shape.records) * 140);
    Writer out(text);
    forEachRace(week, [&](const RaceAt& at) { writePageRecord(out, at); });
}

std::string GameData::weekPage(int week) const {
    std::string page;
    appendWeekPage(week, page);
    return page;
}

void GameData::writeRaceResults(Writer& out, int week, const RaceAt& at) const {
    const int record = at.record;
    const int track = at.track;
    const int race = at.race;
    const RacePlan& plan = at.plan;
    const std::string_view going = plan.surface == kTurf ? at.turf : at.dirt;
    std::array<Runner, kMaxRunners> runners;
    const int count = runRace(week, record, plan, runners.data());
    Random detail(streamSeed(seed_, kDetailStream, week, record));

    const Distance& distance = kDistances[plan.distance];
    const bool graded = plan.stakes >= 0;
    out << '"' << tracks_[track - 1] << "\"," << raceIdText(week, track, race) << ",\"";
    writeRaceName(out, plan, false);
    out << "\",\"" << (graded ? kGrades[stakes_[plan.stakes].grade] : kUngradedCodes[plan.kind])
        << "\",\"" << kSurfaces[plan.surface] << "\"," << distance.text << ',' << count << ','
        << plan.purse << ",\"" << kAges[plan.age] << "\",\"" << kSexes[plan.sex] << "\",\"" << going
        << "\",\"";
    if (count > 0) {
        // About 12 seconds a furlong, less for a better figure.
        writeRaceTime(out, static_cast<int>(distance.furlongs * 1200) +
                               60 * (110 - runners[0].figure) + detail.below(150));
    }
    out << "\",\"";
    writePostTime(out, race);
    out << "\"\r\n";

    std::array<int, kMaxRunners> posts;
    for (int i = 0; i < count; ++i) posts[i] = i + 1;
    for (int i = count; i > 1; --i) std::swap(posts[i - 1], posts[detail.below(i)]);
    static constexpr int kShares[] = {60, 20, 10, 5, 3};  // of the purse, by place
    static constexpr std::string_view kMargins[] = {
        "\"nose\",",  "\"head\",", "\"neck\",",  "\"1/2\",", "\"3/4\",", "\"1\",", "\"1 1/4\",",
        "\"1 1/2\",", "\"2\",",    "\"2 1/2\",", "\"3\",",   "\"4\",",   "\"6\","};
    for (int i = 0; i < count; ++i) {
        const int horse = runners[i].horse;
        const int owner = horses_[horse].owner;
        const int odds = 5 + detail.below(40) * (i + 2) / 2;  // in tenths
        out << finisherLead_[horse] << runners[i].figure << ','
            << jockeyFields_[detail.below(static_cast<int>(jockeyFields_.size()))]
            << trainerFields_[(owner * 7 + horse) % trainerFields_.size()] << 116 + detail.below(11)
            << ',' << odds / 10 << '.' << odds % 10 << ',' << posts[i] << ','
            << (i + 1 < count ? detail.pick(kMargins) : std::string_view("\"\","))
            << detail.pick(noteFields_)
            << (i < 5 ? static_cast<long long>(plan.purse) * kShares[i] / 100 : 0LL) << ','
            << (detail.chance(0.3) ? "\"b\"," : "\"\",") << (detail.chance(0.8) ? "\"L\"" : "\"\"")
            << ownerTails_[owner];
    }
}

void GameData::appendResults(int week, std::string& text) const {
    const WeekShape shape = racesPerWeek(week);
    // About 130 characters a finisher.
    text.reserve(text.size() + static_cast<std::size_t>(shape.records) * 1300);
    Writer out(text);
    out << "\"Results of week " << week << "\"\r\n";
    forEachRace(week, [&](const RaceAt& at) { writeRaceResults(out, week, at); });
}

std::string GameData::results(int week) const {
    std::string file;
    appendResults(week, file);
    return file;
}

std::vector<GradedRace> GameData::gradedRaces(int week) const {
    std::vector<GradedRace> graded;
    std::array<Runner, kMaxRunners> runners;
    forEachRace(week, [&](const RaceAt& at) {
        const RacePlan& plan = at.plan;
        if (plan.stakes < 0) return;
        const Stakes& stakes = stakes_[plan.stakes];
        GradedRace g;
        g.record = at.record;
        g.track = at.track;
        g.race = at.race;
        g.trackName = tracks_[at.track - 1];
        g.grade = kGrades[stakes.grade];
        g.name = stakes.name;
        g.pageName = stakes.pageName;
        g.age = kAges[plan.age];
        g.sex = kSexes[plan.sex];
        g.surface = kSurfaces[plan.surface];
        g.distance = kDistances[plan.distance].text;
        g.purse = std::to_string(plan.purse);
        g.raceIdText = raceIdText(week, at.track, at.race);
        g.finishers = runRace(week, at.record, plan, runners.data());
        std::string* places[] = {&g.win, &g.place, &g.show};
        for (int i = 0; i < 3 && i < g.finishers; ++i) {
            *places[i] = horses_[runners[i].horse].name;
        }
        if (g.finishers > 0) {
            const Horse& winner = horses_[runners[0].horse];
            g.winnerId = winner.id;
            g.winnerFigure = runners[0].figure;
            g.winnerOwner = owners_[winner.owner];
        }
        graded.push_back(std::move(g));
    });
    return graded;
}

int writeResultsFiles(const GameData& data, const std::filesystem::path& dir, int first, int last) {
    if (!isGameWeek(first) || !isGameWeek(last)) {
        throw std::invalid_argument("weeks run from " + std::to_string(kFirstWeek) + " to " +
                                    std::to_string(kLastWeek));
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        throw std::runtime_error("the folder " + dir.string() + " could not be made (" +
                                 error.message() + ")");
    }
    std::string file;
    int written = 0;
    for (int week = first; week <= last; ++week) {
        file.clear();
        data.appendResults(week, file);
        const std::filesystem::path path = dir / (std::to_string(week) + ".zip");
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"),
                                                            &std::fclose);
        const bool ok = out && std::fwrite(file.data(), 1, file.size(), out.get()) == file.size() &&
                        std::fclose(out.release()) == 0;
        if (!ok)
            throw std::runtime_error("the results file " + path.string() + " could not be written");
        ++written;
    }
    return written;
}

}  // namespace hoofmark::gameserver
