// The user's number settings: how numbers typed into the window are read and how
// numbers with decimals are shown. Numbers in files always use a point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hoofmark {

struct NumberFormat final {
    std::string decimalPoint = ".";
    std::string groupSeparator;  // empty: no grouping
    std::string negativeSign = "-";
};

// A number as the user types it: blanks around it, an optional sign, digits with
// the decimal point and correctly placed group separators, and an optional
// exponent. No value for anything else, an empty text included, or for a number
// beyond double range.
std::optional<double> readUserNumber(std::string_view text, const NumberFormat& format);

// x rounded to the given decimals, always showing that many, with the user's
// decimal point, digit grouping and negative sign (98.04 -> "98.0").
std::string shownWithDecimals(float x, int decimals, const NumberFormat& format);

// x with exactly four decimals and at least four digits before the decimal point,
// padded with zeros and never grouped: the picture "0000.0000".
std::string shownAsFullRaceId(double x, const NumberFormat& format);

}  // namespace hoofmark
