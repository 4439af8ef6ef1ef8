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

#include "GameParts.h"
#include "WeekCards.h"
#include "Words.h"

namespace hoofmark::gameserver {

// Both ends are game weeks: 1 and 2023 pass, 0 and 2024 fail.
bool isGameWeek(long long week) { return week >= kFirstWeek && week <= kLastWeek; }

// People are built before horses because each horse's owner is an index below kOwners. The record
// pieces are built last because they read horses_ and owners_. Each builder draws from its own
// Random, so draws added to one do not move another's sequence.
GameData::GameData(std::uint64_t seed) : seed_(seed) {
    buildPeople(seed);
    buildHorses(seed);
    buildTracksAndStakes(seed);

    // The pieces of a finisher record that stay the same, made once.
    auto quoted = [](const std::string& text) { return '"' + text + '"'; };
    for (const Horse& horse : horses_) {
        // A horse named Gray Lantern with ID 5127 gives "Gray Lantern",5127, which starts each of
        // its finisher records.
        finisherLead_.push_back(quoted(horse.name) + ',' + std::to_string(horse.id) + ',');
    }
    // The owner closes a finisher record, so its piece carries the record's CRLF line end.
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
    // Four forms of owner name, weighted 40, 35, 15 and 10 out of 100.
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
        // The initial is the first letter of a given name and a period, e.g. "J.", placed before a
        // family name.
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
    // The first kStakesHorses names go to stakes horses and the rest to common ones.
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
        // Draws a digit count from 1 to 7, then an ID with that many digits. For example, 4 digits
        // gives low 1000 and high 9999, and 1 digit gives 1 to 9, so 0 is never an ID. The ID is
        // redrawn while already taken, so IDs are unique.
        do {
            const int digits = random.weighted(kDigitWeights) + 1;
            const std::uint32_t low = kPowers[digits - 1];
            const std::uint32_t high = kPowers[digits] - 1;
            horse.id =
                low + static_cast<std::uint32_t>(random.below(static_cast<int>(high - low + 1)));
        } while (horseById_.count(horse.id) != 0);
        // A few owners own many horses.
        const double u = random.unit();
        // Squaring the draw pulls it toward 0: u = 0.5 gives 0.25. Owners with low indices
        // therefore get more horses than high ones.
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
    // Tracks and stakes are made for as many tracks as the last game week's card has.
    const WeekCards largest = weekCards(kLastWeek);

    std::vector<std::string_view> places(words::places().begin(), words::places().end());
    // Shuffles the places so each track gets a different one. places.at throws if there are fewer
    // places than tracks.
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
        // Track 1's first stakes moves to race 1 and, below, is made to run every week. The value
        // 1 is not among the shuffled slots, so it clashes with none of them.
        if (track == 1) slots[0] = 1;
        // Takes the first kStakesPerTrack of the shuffled slots, so one track's stakes never share
        // a place on the card.
        for (int s = 0; s < kStakesPerTrack; ++s) {
            Stakes stakes;
            stakes.track = track;
            stakes.race = slots[s];
            stakes.everyWeek = track == 1 && s == 0;
            const StakesKind* kind = nullptr;
            // Redraws the kind and name until the name is new. The sponsor suffix is added after
            // the check, so the set holds plain names only.
            do {
                kind = &kStakesKinds[random.weighted(kindWeights)];
                stakes.name = joined(random.pick(words::namesakes()), kind->word);
            } while (names.count(stakes.name) != 0);
            names.insert(stakes.name);
            if (random.chance(0.07)) {
                stakes.name += ", presented by ";
                stakes.name += random.pick(words::sponsors());
            }

            // Grade index 0, 1 or 2, weighted 20, 30 and 50. Index 0 takes the highest purse table
            // below.
            const int grade = random.weighted(std::array<int, 3>{20, 30, 50});
            stakes.grade = static_cast<std::uint8_t>(grade);
            do {
                // Redraws the age until its bit is set in the kind's ages mask; a mask of 0b0110
                // allows ages 1 and 2 only.
                stakes.age = static_cast<std::uint8_t>(random.below(4));
            } while ((kind->ages >> stakes.age & 1) == 0);
            // For sexes and surfaces, 0b10 alone forces fillies or turf. 0b11 allows both, with a
            // 30% chance of fillies or turf. Any other mask gives open or dirt.
            const bool female = kind->sexes == 0b10 || (kind->sexes == 0b11 && random.chance(0.3));
            stakes.sex = female ? femaleSex(stakes.age) : kOpen;
            stakes.surface = kind->surfaces == 0b11 ? (random.chance(0.3) ? kTurf : kDirt)
                                                    : (kind->surfaces == 0b10 ? kTurf : kDirt);
            // A two-year-olds' stakes has its longest distance capped at kLongestForTwoYearOlds.
            const int longest = stakes.age == kTwoYearOlds
                                    ? std::min<int>(kind->longest, kLongestForTwoYearOlds)
                                    : kind->longest;
            stakes.distance = static_cast<std::uint8_t>(random.between(kind->shortest, longest));
            static constexpr std::int32_t kLowest[] = {300000, 150000, 75000};
            static constexpr std::int32_t kSteps[] = {50000, 25000, 25000};
            static constexpr int kStepsUp[] = {24, 14, 7};
            // Grade index 1 with a draw of 4 gives 150000 + 25000 * 4 = 250000.
            stakes.purse = kLowest[grade] + kSteps[grade] * random.between(0, kStepsUp[grade]);

            // Stakes with a page of their own are linked from the week page; the
            // anchor makes the name longer than the 40 characters past which a
            // reader takes the markup off.
            const bool linked = stakes.name.find(',') != std::string::npos || random.chance(0.35);
            // A name with a comma, such as one with a sponsor, is always linked; other names are
            // linked 35% of the time. The id in the address is the stakes' position in stakes_,
            // counting from 1.
            if (linked) {
                stakes.pageName =
                    "<a href='/hr/runtime/stakes.asp?id=" + std::to_string(stakes_.size() + 1) +
                    "'>" + stakes.name + "</a>";
            } else {
                stakes.pageName = stakes.name;
            }
            // stakesOfTrack_ holds indices into stakes_, listed by track number.
            stakesOfTrack_[track].push_back(static_cast<int>(stakes_.size()));
            stakes_.push_back(std::move(stakes));
        }
    }

    // Ungraded stakes take the namesakes' plain "Stakes" names that no graded race has.
    for (std::string_view namesake : words::namesakes()) {
        std::string name = joined(namesake, "Stakes");
        // Only plain names that no graded stakes took are kept, so an ungraded race never shares a
        // graded race's name.
        if (names.count(name) == 0) ungradedStakesNames_.push_back(std::move(name));
    }
    for (std::size_t i = ungradedStakesNames_.size(); i > 1; --i) {
        std::swap(ungradedStakesNames_[i - 1],
                  ungradedStakesNames_[random.below(static_cast<int>(i))]);
    }
    if (ungradedStakesNames_.size() > kUngradedStakesNames) {
        ungradedStakesNames_.resize(kUngradedStakesNames);
    }
    // Keeps the list non-empty, since planRace draws an index below its size.
    if (ungradedStakesNames_.empty()) ungradedStakesNames_.push_back("Overnight Stakes");
}

const Horse* GameData::findHorse(std::uint32_t id) const {
    auto found = horseById_.find(id);
    return found == horseById_.end() ? nullptr : &horses_[found->second];
}

GameData::RacePlan GameData::planRace(int week, int track, int race, int racesPerTrack) const {
    RacePlan plan;
    // A track beyond those built has no stakes and always gets an ungraded plan.
    if (track < static_cast<int>(stakesOfTrack_.size())) {
        for (int s : stakesOfTrack_[track]) {
            const Stakes& stakes = stakes_[s];
            if (stakes.race != race) continue;
            // Whether a stakes runs is drawn from a generator seeded by the seed, week and stakes
            // index alone, so it does not depend on other draws. The every-week stakes skips the
            // draw, and the first stakes of this track at this place that runs wins.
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

    // Ungraded plans seed from the week and track * 100 + race, so track 3, race 7 gives 307.
    Random random(streamSeed(seed_, kPlanStream, week, track * 100 + race));
    plan.kind = static_cast<std::uint8_t>(random.weighted(kUngradedWeights));
    plan.age = static_cast<std::uint8_t>(random.weighted(std::array<int, 4>{15, 30, 40, 15}));
    plan.sex = random.chance(0.35) ? femaleSex(plan.age) : kOpen;
    plan.surface = random.chance(0.25) ? kTurf : kDirt;
    // For two-year-olds the distance is redrawn until it is within their limit.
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
            // A draw of 10 with a price of 20000 gives 10000 + 10000 = 20000.
            plan.purse = 1000 * random.between(8, 20) + plan.price / 2;
            break;
        case kOptionalClaiming:
        case kStarter:
            // Optional claiming and starter races take a price from the seventh entry of
            // kClaimingPrices onward.
            plan.price = random.pick(std::span(kClaimingPrices).subspan(6));
            plan.purse = 1000 * random.between(45, 95);
            break;
        case kOvernightStakes:
            // An index into ungradedStakesNames_, which is never empty.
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
    // The field seeds from the week and the page record, apart from the plan's generator, so
    // drawing a plan never changes a race's field.
    Random random(streamSeed(seed_, kFieldStream, week, record));
    // Mostly six to twelve; now and then a race with none, one or two.
    int count = 0;
    // The weights sum to 1000: 15 for no runners, 10 for one, 15 for two, 60 for three to five,
    // 820 for six to twelve and 80 for thirteen to twenty. runners must have room for the largest
    // count between(13, 20) can give.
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
    // Graded races draw from stakes horses and others from common ones; non-open races draw from
    // the fillies pool.
    const std::vector<int>& pool = plan.sex == kOpen ? (graded ? stakesOpen_ : commonOpen_)
                                                     : (graded ? stakesFillies_ : commonFillies_);
    for (int i = 0; i < count; ++i) {
        int horse;
        bool taken;
        // Redraws while the horse is already in the field, so no horse runs twice in one race.
        do {
            horse = pool[random.below(static_cast<int>(pool.size()))];
            taken = false;
            for (int j = 0; j < i; ++j) taken = taken || runners[j].horse == horse;
        } while (taken);
        runners[i].horse = horse;
        // The score is the rating plus a draw below 25, so a lower-rated horse can beat a higher
        // one.
        runners[i].score = horses_[horse].rating + random.below(25);
    }
    // Sorting by score from high to low gives the finishing order.
    std::sort(runners, runners + count,
              [](const Runner& a, const Runner& b) { return a.score > b.score; });
    // The figure drops with place: scores 100, 97 and 95 give 90, 86 and 83. It never goes below
    // 1.
    for (int i = 0; i < count; ++i) runners[i].figure = std::max(1, runners[i].score - 10 - i);
    return count;
}

std::string GameData::raceIdText(int week, int track, int race) const {
    // The file gives race IDs as the week's race IDs are stored: 1000 lower once
    // they pass 1000, all of week 1000's included. In weeks over 1000 the first
    // race of the week keeps its full race ID.
    const bool lowered = week > 1000 ? !(track == 1 && race == 1) : week == 1000;
    // Week 1005, track 2, race 3 gives "5" here and "5.0203" in the end. Week 1005, track 1, race
    // 1 keeps "1005.0101". Week 1000 always gives "0", and week 999 stays "999".
    std::string text = std::to_string(lowered ? week - 1000 : week);
    const int decimals = track * 100 + race;
    // Four digits of track * 100 + race follow the point, so track 1, race 10 gives ".0110" before
    // trimming.
    char digits[5] = {
        '.', static_cast<char>('0' + decimals / 1000), static_cast<char>('0' + decimals / 100 % 10),
        static_cast<char>('0' + decimals / 10 % 10), static_cast<char>('0' + decimals % 10)};
    int length = 5;
    while (digits[length - 1] == '0') --length;  // written as short as it reads: 601.011
    text.append(digits, length);
    return text;
}

}  // namespace hoofmark::gameserver
