// The comma-delimited field reader of the week page and the results file, over a
// whole file held in memory. Texts come back as views into that file: reading a
// field allocates nothing.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Number.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hoofmark {

// A field that cannot be read: none left, or a number field that holds no number.
class FieldError final : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// Position of the first comma or line end from `from` on, or size. Sixteen bytes
// are looked at a time where the processor can: fields are short, but scanning a
// byte at a time cost a third of a week's load.
inline std::size_t findFieldEnd(const char* data, std::size_t from, std::size_t size) {
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i ends =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, cr)),
                         _mm_cmpeq_epi8(bytes, lf));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(ends));
        if (found) return at + static_cast<std::size_t>(std::countr_zero(found));
    }
#endif
    while (at < size && data[at] != ',' && data[at] != '\r' && data[at] != '\n') ++at;
    return at;
}

// Position of the first double quote from `from` on, or size.
inline std::size_t findQuote(const char* data, std::size_t from, std::size_t size) {
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        if (found) return at + static_cast<std::size_t>(std::countr_zero(found));
    }
#endif
    while (at < size && data[at] != '"') ++at;
    return at;
}

// Most number fields are plain digits: they are read here, inline. The value is
// exact, so it is the number the full parse would give.
template <class Value>
bool parsePlainDigits(std::string_view field, Value& value) {
    if (field.empty() || field.size() > 9) return false;
    std::uint32_t whole = 0;
    for (char c : field) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
        if (digit > 9) return false;
        whole = whole * 10 + digit;
    }
    value = static_cast<Value>(whole);
    return true;
}

// A number written as digits with one decimal point and at most 15 digits in all,
// as race IDs are: the digits as a whole number divided by the power of ten of its
// decimals. Both are exact doubles and a division rounds once, so the value is the
// double nearest to the number written, as the full parse gives.
inline bool parsePlainDecimal(std::string_view field, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (field.size() < 2 || field.size() > 16) return false;
    std::uint64_t whole = 0;
    std::size_t point = field.size();
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(field[i])) - '0';
        if (digit <= 9) {
            whole = whole * 10 + digit;
        } else if (field[i] == '.' && point == field.size()) {
            point = i;
        } else {
            return false;
        }
    }
    if (point == field.size()) return false;
    value = static_cast<double>(whole) / kPowersOfTen[field.size() - point - 1];
    return true;
}

Number parseNumberText(std::string_view field);
double parseWideNumberText(std::string_view field);

}  // namespace detail

// Reads the number a field's text holds, as the field reader does.
// Throws FieldError when it holds no number.
inline Number parseNumberField(std::string_view field) {
    if (Number value; detail::parsePlainDigits(field, value)) return value;
    return detail::parseNumberText(field);
}
inline double parseWideNumberField(std::string_view field) {
    if (double value;
        detail::parsePlainDigits(field, value) || detail::parsePlainDecimal(field, value)) {
        return value;
    }
    return detail::parseWideNumberText(field);
}

class FieldReader final {
  public:
    explicit FieldReader(std::string_view text);
    // Reads text from position `from` on, where a field begins; afterComma: the
    // field before it ended at a comma, so a field follows even at the file's end.
    FieldReader(std::string_view text, std::size_t from, bool afterComma);

    // The next field as text. Throws FieldError when no field is left.
    std::string_view text() {
        // The common fields, read here: no blank before them, and either no quote
        // or a quote that ends right before the comma or line end.
        const char* data = text_.data();
        const std::size_t begin = pos_;
        if (begin < contentEnd_) {
            const char first = data[begin];
            if (first == '"') {
                const std::size_t size = text_.size();
                const std::size_t close = detail::findQuote(data, begin + 1, size);
                if (close < size) {
                    const char next = close + 1 < size ? data[close + 1] : ',';
                    if (next == ',' || next == '\r' || next == '\n') {
                        finishField(close + 1);
                        return std::string_view(data + begin + 1, close - begin - 1);
                    }
                }
            } else if (first != ' ' && first != '\t') {
                const std::size_t stop = detail::findFieldEnd(data, begin, text_.size());
                std::size_t end = stop;
                while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\t')) --end;
                finishField(stop);
                return std::string_view(data + begin, end - begin);
            }
        }
        return slowText();
    }

    // The next field as a number with a point as decimal separator; an empty field
    // reads as 0. Throws FieldError when no field is left or the field is no number.
    Number number() { return parseNumberField(text()); }

    // The next field as a double-precision number, for a value whose decimals must
    // survive beyond single precision.
    double wideNumber() { return parseWideNumberField(text()); }

    // Reads the next field, whatever it holds.
    void skip() { text(); }

    // Fields read so far.
    std::size_t fieldsRead() const { return fieldsRead_; }
    // Where the next field begins.
    std::size_t position() const { return pos_; }

    // True when no field is left: only blanks and line ends, not after a comma.
    bool atEnd() const;

  private:
    std::string_view slowText();
    // Moves past the comma or line end at stop (CR LF counts as one line end).
    void finishField(std::size_t stop) {
        const std::size_t size = text_.size();
        afterComma_ = stop < size && text_[stop] == ',';
        if (stop < size) {
            if (text_[stop] == '\r' && stop + 1 < size && text_[stop + 1] == '\n') ++stop;
            ++stop;
        }
        pos_ = stop;
        ++fieldsRead_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t contentEnd_;   // past the last character that is no blank or line end
    bool afterComma_ = false;  // the last field ended at a comma, so another follows
    std::size_t fieldsRead_ = 0;
};

}  // namespace hoofmark
