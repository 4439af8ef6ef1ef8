// Number rules of the week loader: decimal rounding of single-precision values,
// number text, race IDs, the speed figure and the races-per-week table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Number.h"

namespace hoofmark {

// x rounded to the given count of decimals as a decimal number: the text that
// formatting with that many decimals shows, read back. Halves round away from
// zero on the number as written in its own precision (95.25 -> 95.3).
double roundDecimals(double x, int decimals);
double roundDecimals(float x, int decimals);

// The single-precision number nearest to x rounded to the given decimals.
Number roundToNumber(double x, int decimals);
Number roundToNumber(float x, int decimals);

// x with exactly the given count of decimals and a point as decimal separator
// ("601.1203"); the caller swaps the separator for display.
std::string fixedText(double x, int decimals);
std::string fixedText(float x, int decimals);

// General form of a single-precision number: no leading blank, no grouping, no
// trailing zeros, at most seven significant digits (8, 8.5, 250000, 1.234568E+07).
std::string numberText(Number x, char decimalPoint = '.');

// Full race ID: week + 0.01 x track + 0.0001 x race, rounded to four decimals.
double fullRaceId(double week, int track, int race);

// Stored race ID: the full race ID, 1000 less when the full race ID is over 1000,
// to four decimals, as the nearest single-precision number.
Number storedRaceId(double week, int track, int race);

// Stored form of any race ID to four decimals (1601.1203 -> 601.1203).
Number storedRaceId(double fullId);

// The full race ID of a stored race ID of the given week: the 1000 comes back
// exactly when the stored ID lies 1000 below the week's own IDs.
double fullRaceIdOf(Number storedId, double week);

// Track part of a stored race ID: full race ID minus week, to two decimals (0.12).
Number trackPart(Number storedId, Number week);

// Speed figure: figure + first digit - last digit of the horse ID's number text.
// No value when that text does not begin and end with a digit.
std::optional<Number> speedFigure(Number figure, Number horseId);

// The same for a horse ID whose field held plain digits only: up to seven of them
// without a leading zero are the ID's own number text, so its first and last
// digits are taken from them.
inline std::optional<Number> speedFigureOfDigits(Number figure, Number horseId,
                                                 std::string_view digits) {
    if (!digits.empty() && digits.size() <= 7 && digits[0] != '0') {
        return static_cast<Number>(static_cast<double>(figure) + (digits[0] - '0') -
                                   (digits[digits.size() - 1] - '0'));
    }
    return speedFigure(figure, horseId);
}

// Races-per-week table row for a week.
struct WeekShape final {
    int records;          // N: race records on the page and race blocks in the results
    int racesPerTrack;    // R
    int tracks;           // N / R
    float racePartLimit;  // R x 0.0001, the highest race part within a track
};
WeekShape racesPerWeek(double week);

}  // namespace hoofmark
