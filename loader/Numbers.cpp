// Number rules of the week loader.
#include "Numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace hoofmark {

namespace {

// Rounds x to the given decimals, half away from zero, working on the shortest
// decimal text that reads back as x in its own precision: 95.25 becomes 95.3 and
// a single-precision 0.45 becomes 0.5, as the numbers are written.
template <class Value>
double roundShortest(Value x, int decimals) {
    if (!std::isfinite(x) || decimals < 0) return static_cast<double>(x);
    const bool negative = x < 0;
    // The digits without sign, one place left free in front for a carry.
    std::array<char, 400> text{};
    char* const digits = text.data() + 1;
    auto [end, ec] = std::to_chars(digits, text.data() + text.size(), negative ? -x : x,
                                   std::chars_format::fixed);
    if (ec != std::errc{}) return static_cast<double>(x);
    char* const dot = std::find(digits, end, '.');
    // Digits up to `kept` stay; a text with no more decimals than asked stays whole.
    const bool shorter = dot == end || end - dot - 1 <= decimals;
    char* const kept = shorter ? end : decimals == 0 ? dot : dot + decimals + 1;
    char* first = digits;
    if (!shorter && dot[decimals + 1] >= '5') {
        char* digit = kept - 1;
        for (; digit >= digits; --digit) {
            if (*digit == '.') continue;
            if (*digit != '9') {
                ++*digit;
                break;
            }
            *digit = '0';
        }
        if (digit < digits) *--first = '1';  // 9.96 -> 10.0
    }
    double value = 0;
    std::from_chars(first, kept, value);
    return negative ? -value : value;
}

std::string fixedTextOf(double rounded, int decimals) {
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc{}) return std::string();
    return std::string(buffer.data(), end);
}

}  // namespace

double roundDecimals(double x, int decimals) { return roundShortest(x, decimals); }
double roundDecimals(float x, int decimals) { return roundShortest(x, decimals); }

Number roundToNumber(double x, int decimals) {
    return static_cast<Number>(roundDecimals(x, decimals));
}
Number roundToNumber(float x, int decimals) {
    return static_cast<Number>(roundDecimals(x, decimals));
}

std::string fixedText(double x, int decimals) {
    return fixedTextOf(roundDecimals(x, decimals), decimals);
}
std::string fixedText(float x, int decimals) {
    return fixedTextOf(roundDecimals(x, decimals), decimals);
}

std::string numberText(Number x, char decimalPoint) {
    if (x == 0) return "0";  // also -0
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                   std::chars_format::general, 7);
    if (ec != std::errc{}) return std::string();
    std::string text(buffer.data(), end);
    for (char& c : text) {
        if (c == '.') c = decimalPoint;
        if (c == 'e') c = 'E';
    }
    return text;
}

double fullRaceId(double week, int track, int race) {
    return roundDecimals(week + 0.01 * track + 0.0001 * race, 4);
}

Number storedRaceId(double fullId) {
    const double full = roundDecimals(fullId, 4);
    return roundToNumber(full > 1000.0 ? full - 1000.0 : full, 4);
}

Number storedRaceId(double week, int track, int race) {
    return storedRaceId(fullRaceId(week, track, race));
}

double fullRaceIdOf(Number storedId, double week) {
    // A week's full race IDs lie between the week and the week + 1; a stored ID that
    // lies there only once the 1000 is added back had it taken off.
    const double raised = static_cast<double>(storedId) + 1000.0;
    const bool lowered = raised > 1000.0 && raised >= week && raised < week + 1.0;
    return lowered ? raised : static_cast<double>(storedId);
}

Number trackPart(Number storedId, Number week) {
    const float full = static_cast<float>(fullRaceIdOf(storedId, week));
    return roundToNumber(full - week, 2);
}

std::optional<Number> speedFigure(Number figure, Number horseId) {
    // A whole ID below 10 million is written as its plain digits: its first and last
    // digits come straight from the number.
    if (horseId >= 1 && horseId < 10'000'000) {
        const auto id = static_cast<std::uint32_t>(horseId);
        if (static_cast<Number>(id) == horseId) {
            const std::uint32_t first = id >= 1'000'000 ? id / 1'000'000
                                        : id >= 100'000 ? id / 100'000
                                        : id >= 10'000  ? id / 10'000
                                        : id >= 1'000   ? id / 1'000
                                        : id >= 100     ? id / 100
                                        : id >= 10      ? id / 10
                                                        : id;
            const double sum =
                static_cast<double>(figure) + static_cast<int>(first) - static_cast<int>(id % 10);
            return static_cast<Number>(sum);
        }
    }
    const std::string text = numberText(horseId);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !isDigit(text.front()) || !isDigit(text.back())) return std::nullopt;
    const double sum = static_cast<double>(figure) + (text.front() - '0') - (text.back() - '0');
    return static_cast<Number>(sum);
}

WeekShape racesPerWeek(double week) {
    struct Row {
        double below;
        int records;
        int racesPerTrack;
    };
    static constexpr Row rows[] = {
        {103, 140, 10},   {110, 160, 10},   {117, 180, 10},  {145, 200, 10},   {152, 220, 10},
        {236, 240, 10},   {250, 270, 10},   {285, 290, 10},  {334, 300, 10},   {362, 384, 12},
        {404, 432, 12},   {439, 528, 12},   {558, 576, 12},  {579, 672, 12},   {620, 840, 15},
        {711, 900, 15},   {830, 960, 15},   {928, 1020, 15}, {1103, 1080, 15}, {1215, 1140, 15},
        {1292, 1170, 15}, {1544, 1230, 15},
    };
    int records = 1290;
    int racesPerTrack = 15;
    for (const Row& row : rows) {
        if (week < row.below) {
            records = row.records;
            racesPerTrack = row.racesPerTrack;
            break;
        }
    }
    return WeekShape{records, racesPerTrack, records / racesPerTrack,
                     static_cast<float>(racesPerTrack * 0.0001)};
}

}  // namespace hoofmark
