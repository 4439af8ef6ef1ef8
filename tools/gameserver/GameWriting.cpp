// The made-up game's texts: a week's page and results file, its graded races as
// the tests read them, and the results files written into a folder, all from one
// walk over the week's races.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "GameData.h"
#include "GameParts.h"
#include "WeekCards.h"

namespace hoofmark::gameserver {

// Graded races print the stakes' pageName when withMarkup is set (the week page) and its plain
// name otherwise (the results file). Ungraded races are named from their kind, and the four
// claiming-style kinds add the price through writeDollars, so a price of 12500 gives "Claiming
// $12,500".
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
        // This branch is reached by kOvernightHandicap and by any kind value past the listed ones.
        default:
            out << "Overnight Handicap";
            break;
    }
}

// Visits every race of the week, tracks from 1 and races from 1 within each track. The record
// number keeps counting across tracks: with 8 races a track, track 2 race 1 is record 9. The page,
// the results file and the graded list all come from this one walk, so they agree on record
// numbers and plans.
template <class Visit>
void GameData::forEachRace(int week, Visit&& visit) const {
    const WeekCards cards = weekCards(week);
    RaceAt at;
    for (at.track = 1; at.track <= cards.tracks; ++at.track) {
        // The day's stream depends only on seed, week and track, so the page's weather and the
        // results' going match. The three picks must stay in this order, or a seed would give
        // different conditions.
        Random day(streamSeed(seed_, kTrackDayStream, week, at.track));
        at.weather = day.pick(kWeather);
        at.dirt = day.pick(kDirtConditions);
        at.turf = day.pick(kTurfConditions);
        for (at.race = 1; at.race <= cards.racesPerTrack; ++at.race) {
            ++at.record;
            at.plan = planRace(week, at.track, at.race, cards.racesPerTrack);
            // The walk state is passed as const, so a visitor can read the race but cannot move
            // the walk.
            visit(static_cast<const RaceAt&>(at));
        }
    }
}

// Writes one comma-separated line for a race of the week page, ended by CRLF.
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
    // The weight falls by one pound per age index: an open race for three-year-olds and upward
    // (index 2) carries 122 lbs, and a race for two-year-old fillies carries 121.
    writeConditions(out, plan.age, plan.sex, plan.sex == kOpen ? 124 - plan.age : 121 - plan.age);
    out << ',' << weather << "\r\n";
}

void GameData::appendWeekPage(int week, std::string& text) const {
    const WeekCards cards = weekCards(week);
    // Reserves about 140 characters a race, so the string seldom grows while the Writer flushes
    // into it.
    text.reserve(text.size() + static_cast<std::size_t>(cards.races) * 140);
    // The Writer flushes in its destructor, so text is complete only once this function returns.
    Writer out(text);
    forEachRace(week, [&](const RaceAt& at) { writePageRecord(out, at); });
}

std::string GameData::weekPage(int week) const {
    std::string page;
    appendWeekPage(week, page);
    return page;
}

// Writes the race's header line, then one line per finisher. The detail stream is seeded by week
// and record, so each race's random details stay the same whatever other races are written.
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
    // A Fisher-Yates shuffle of posts 1 to count, drawn from the detail stream before any finisher
    // line. Moving it would change every later draw.
    for (int i = count; i > 1; --i) std::swap(posts[i - 1], posts[detail.below(i)]);
    // Only the first five places earn a share. The amount is computed as long long, so purse times
    // 60 cannot overflow an int.
    static constexpr int kShares[] = {60, 20, 10, 5, 3};  // of the purse, by place
    static constexpr std::string_view kMargins[] = {
        "\"nose\",",  "\"head\",", "\"neck\",",  "\"1/2\",", "\"3/4\",", "\"1\",", "\"1 1/4\",",
        "\"1 1/2\",", "\"2\",",    "\"2 1/2\",", "\"3\",",   "\"4\",",   "\"6\","};
    for (int i = 0; i < count; ++i) {
        const int horse = runners[i].horse;
        const int owner = horses_[horse].owner;
        // The odds are kept in tenths and widen with place: the winner gets 0.5 to 4.4, and third
        // place gets 0.5 to 8.3.
        const int odds = 5 + detail.below(40) * (i + 2) / 2;  // in tenths
        // C++17 evaluates chained << operands left to right, so the detail draws here happen in a
        // fixed order. The trainer comes from owner and horse rather than the stream, so a horse
        // keeps its trainer from race to race, while the jockey is drawn each race. The last
        // finisher gets an empty margin.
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
    const WeekCards cards = weekCards(week);
    // About 130 characters a finisher.
    text.reserve(text.size() + static_cast<std::size_t>(cards.races) * 1300);
    Writer out(text);
    out << "\"Results of week " << week << "\"\r\n";
    forEachRace(week, [&](const RaceAt& at) { writeRaceResults(out, week, at); });
}

std::string GameData::results(int week) const {
    std::string file;
    appendResults(week, file);
    return file;
}

// Uses the same walk and the same runRace arguments as the results file, so the winners here match
// it. Ungraded races are skipped. Win, place and show are filled only as far as there are
// finishers, and the winner fields only when there is at least one.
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

// Checks both ends of the range first. create_directories accepts a folder that already exists.
// Each week goes to "<week>.zip", and one string is reused across weeks, because clear keeps its
// capacity. When first > last, the loop does not run and 0 is returned. A failed write throws, and
// the files written before it stay in place.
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
        // A stream, which takes a path on every platform (Windows paths are wide).
        std::ofstream out(path, std::ios::binary);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        out.close();
        // The check comes after close, so an error that appears only when the stream flushes is
        // caught too.
        const bool ok = !out.fail();
        if (!ok)
            throw std::runtime_error("the results file " + path.string() + " could not be written");
        ++written;
    }
    return written;
}

}  // namespace hoofmark::gameserver
