// Reading and showing numbers in the user's format.
#include "NumberFormat.h"

#include <charconv>
#include <cmath>

#include "Numbers.h"

namespace hoofmark {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Only blanks and tabs are stripped; any other character left at either end, a line end for one,
// makes readUserNumber give no value.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// An empty part never matches, so an empty negative sign, group separator or decimal point in the
// format is never read; with no group separator set, no grouping is accepted.
bool startsWith(std::string_view text, std::size_t at, std::string_view part) {
    return !part.empty() && text.substr(at, part.size()) == part;
}

// Turns the plain fixed text of a number ("-1234.5") into the user's form.
std::string localized(std::string_view plain, const NumberFormat& format, bool grouped) {
    std::string out;
    std::size_t at = 0;
    if (!plain.empty() && plain.front() == '-') {
        out += format.negativeSign;
        at = 1;
    }
    const std::size_t dot = plain.find('.', at);
    const std::size_t intEnd = dot == std::string_view::npos ? plain.size() : dot;
    for (std::size_t i = at; i < intEnd; ++i) {
        out += plain[i];
        // left counts the whole-part digits still to come, and a separator follows wherever a
        // multiple of three remain: "-1234.5" gives "-1", separator, "234", the decimal point,
        // "5".
        const std::size_t left = intEnd - i - 1;
        if (grouped && left > 0 && left % 3 == 0) out += format.groupSeparator;
    }
    if (dot != std::string_view::npos) {
        out += format.decimalPoint;
        out.append(plain.substr(dot + 1));
    }
    return out;
}

}  // namespace

std::optional<double> readUserNumber(std::string_view text, const NumberFormat& format) {
    text = trimmed(text);
    // The number is copied into the plain form that from_chars reads.
    std::string plain;
    std::size_t at = 0;
    // The user's own negative sign is tried first, but a plain "-" or "+" is taken as well.
    if (startsWith(text, at, format.negativeSign)) {
        plain += '-';
        at += format.negativeSign.size();
    } else if (startsWith(text, at, "-")) {
        plain += '-';
        at += 1;
    } else if (startsWith(text, at, "+")) {
        at += 1;
    }

    // Whole part: digits, with group separators only between groups of three.
    std::size_t digits = 0;
    std::size_t groupDigits = 0;
    bool grouped = false;
    // The first group may hold one to three digits and every later group exactly three:
    // "12,345,678" reads whole, while "1234,567" stops at the separator and is then rejected as
    // leftover text.
    while (at < text.size()) {
        if (isDigit(text[at])) {
            plain += text[at++];
            ++digits;
            ++groupDigits;
        } else if (digits > 0 && startsWith(text, at, format.groupSeparator) &&
                   (grouped ? groupDigits == 3 : groupDigits <= 3)) {
            grouped = true;
            groupDigits = 0;
            at += format.groupSeparator.size();
        } else {
            break;
        }
    }
    // The last group must be full too, so "1,23" gives no value.
    if (grouped && groupDigits != 3) return std::nullopt;

    if (startsWith(text, at, format.decimalPoint)) {
        at += format.decimalPoint.size();
        plain += '.';
        while (at < text.size() && isDigit(text[at])) {
            plain += text[at++];
            ++digits;
        }
    }
    // digits counts both parts, so ".5" reads as 0.5 while ".", "-" or "e5" give no value.
    if (digits == 0) return std::nullopt;

    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        plain += 'e';
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain += text[at++];
        std::size_t exponentDigits = 0;
        while (at < text.size() && isDigit(text[at])) {
            plain += text[at++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
    }
    // Any text left over, such as a second decimal point or letters, rejects the whole input.
    if (at != text.size()) return std::nullopt;

    double value = 0;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars reports a value beyond double range as an error, and isfinite rejects anything
    // not finite.
    if (ec != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string shownWithDecimals(float x, int decimals, const NumberFormat& format) {
    return localized(fixedText(x, decimals), format, !format.groupSeparator.empty());
}

std::string shownAsFullRaceId(double x, const NumberFormat& format) {
    // From a plain text such as "5.2500" the whole digits are counted after any sign; with one
    // whole digit, three zeros go in behind the sign, giving "0005.2500".
    std::string plain = fixedText(x, 4);
    const std::size_t sign = !plain.empty() && plain.front() == '-' ? 1 : 0;
    const std::size_t wholeDigits = plain.find('.') - sign;
    if (wholeDigits < 4) plain.insert(sign, 4 - wholeDigits, '0');
    // The padded zeros are never grouped, whatever the user's group separator.
    return localized(plain, format, false);
}

}  // namespace hoofmark
