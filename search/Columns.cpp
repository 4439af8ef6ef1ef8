// The table of the grid's columns.
#include "Columns.h"

#include <cmath>

#include "GridStore.h"
#include "Numbers.h"
#include "ResultRow.h"

namespace hoofmark {

namespace {

using Text = std::string (*)(const ListedRace&, const NumberFormat&);
using SortValue = std::optional<double> (*)(const ListedRace&, const NumberFormat&);

// Text from the page or a results file that reads as a number, in the user's
// format or the files' own.
std::optional<double> numberIn(const std::string& text, const NumberFormat& format) {
    // The user's format is tried first, then the default NumberFormat{}; infinities and NaN count
    // as no number, so such text sorts with the text.
    std::optional<double> value = readUserNumber(text, format);
    if (!value) value = readUserNumber(text, NumberFormat{});
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// A column of text from the page or a results file, in `field`.
template <std::string JoinedRace::*field>
std::string textOf(const ListedRace& race, const NumberFormat&) {
    // race.*field reads a string member of JoinedRace through a ListedRace, so one instance serves
    // each text column of the table.
    return race.*field;
}
template <std::string JoinedRace::*field>
std::optional<double> numberOf(const ListedRace& race, const NumberFormat& format) {
    // A text column sorts by number only when its text reads as one; otherwise it has no sort
    // value and sorts as text.
    return numberIn(race.*field, format);
}

std::string raceIdOf(const ListedRace& race, const NumberFormat& format) {
    return raceIdText(race.raceId, race.week, format);
}
// By the week it names: week 1000's races, stored as 0.ttrr, between 993 and 1007.
std::optional<double> raceIdValue(const ListedRace& race, const NumberFormat&) {
    // Rounded to four decimals; 1000 is added when the week is past 1000 or the ID lies in [0, 1),
    // so 0.0512 sorts as 1000.0512 while 995.0301 of week 995 stays as it is.
    double value = roundDecimals(race.raceId, 4);
    if (race.week > 1000 || (value >= 0 && value < 1)) value += 1000;
    return value;
}

// Only the shown text gets the "f"; the column sorts by the raw distance field, so "6" shows as
// "6f" and sorts as 6.
std::string distanceOf(const ListedRace& race, const NumberFormat&) { return race.distance + "f"; }

std::string winnerIdOf(const ListedRace& race, const NumberFormat&) {
    // A race not yet finished shows no winner ID and has no sort value, so it sorts apart from the
    // numbers.
    return race.finished() ? winnerIdText(race.winnerId) : std::string();
}
std::optional<double> winnerIdValue(const ListedRace& race, const NumberFormat&) {
    if (!race.finished() || !std::isfinite(race.winnerId)) return std::nullopt;
    return race.winnerId;
}

std::string speedOf(const ListedRace& race, const NumberFormat& format) {
    // The sort value is rounded to the one decimal the cell shows, so the order follows the shown
    // speeds.
    return race.finished() ? shownWithDecimals(race.speed, 1, format) : std::string();
}
std::optional<double> speedValue(const ListedRace& race, const NumberFormat&) {
    if (!race.finished() || !std::isfinite(race.speed)) return std::nullopt;
    return roundDecimals(race.speed, 1);
}

}  // namespace

// The order must follow the Column enum, since gridColumn() indexes this table by its value. Only
// Winning SP takes the grid's default width; only Winner, Place and Show name a finish to mark;
// Race Name's cells sit left-centre with the grid's own header alignment, while the other columns'
// headers sit centre-bottom.
const std::array<GridColumn, kGridCols> kColumns{{
    {"Race Name", 3600, kAlignLeftCenter, -1, 0, textOf<&ListedRace::name>,
     numberOf<&ListedRace::name>},
    {"Race ID (add a 1)", 1800, -1, kAlignCenterBottom, 0, raceIdOf, raceIdValue},
    {"Race Gender", 1800, kAlignCenterBottom, kAlignCenterBottom, 0, textOf<&ListedRace::sex>,
     numberOf<&ListedRace::sex>},
    {"Race Age", 1800, kAlignCenterBottom, kAlignCenterBottom, 0, textOf<&ListedRace::age>,
     numberOf<&ListedRace::age>},
    {"Race Distance", 1800, -1, kAlignCenterBottom, 0, distanceOf, numberOf<&ListedRace::distance>},
    {"Surface", 1800, -1, kAlignCenterBottom, 0, textOf<&ListedRace::surface>,
     numberOf<&ListedRace::surface>},
    {"Grade", 1800, -1, kAlignCenterBottom, 0, textOf<&ListedRace::grade>,
     numberOf<&ListedRace::grade>},
    {"Winner", 2400, -1, kAlignCenterBottom, 1, textOf<&ListedRace::winner>,
     numberOf<&ListedRace::winner>},
    {"Place", 2400, -1, kAlignCenterBottom, 2, textOf<&ListedRace::place>,
     numberOf<&ListedRace::place>},
    {"Show", 2400, -1, kAlignCenterBottom, 3, textOf<&ListedRace::show>,
     numberOf<&ListedRace::show>},
    {"Winning ID", 1800, -1, kAlignCenterBottom, 0, winnerIdOf, winnerIdValue},
    {"Winning Owner", 1800, -1, kAlignCenterBottom, 0, textOf<&ListedRace::owner>,
     numberOf<&ListedRace::owner>},
    {"Race Purse", 1800, -1, kAlignCenterBottom, 0, textOf<&ListedRace::purse>,
     numberOf<&ListedRace::purse>},
    {"Winning SP", 0, -1, kAlignCenterBottom, 0, speedOf, speedValue},
}};

}  // namespace hoofmark
