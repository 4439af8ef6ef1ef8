// The comma-delimited field reader.
//
// Fields are separated by commas; a line end (CR LF, CR or LF) also ends a field,
// and records are not tied to lines. Blanks before a field are skipped. A field
// that begins with a double quote runs to the next double quote and the reader then
// moves past the next comma or line end; any other field runs to the next comma or
// line end, without the blanks at its end.
#include "FieldReader.h"

#include <charconv>
#include <cstdint>

#include "OutsideText.h"

namespace hoofmark {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// A field's text as a message quotes it: a long one is cut short, so that a field
// of megabytes does not make a message of megabytes, and control characters (a NUL
// from a binary file among them) show as "?".
std::string quoted(std::string_view field) {
    constexpr std::size_t kShown = 40;
    const std::string text = printable(std::string(field.substr(0, kShown)));
    if (field.size() <= kShown) return "\"" + text + "\"";
    return "\"" + text + "...\" (" + std::to_string(field.size()) + " characters)";
}

template <class Value>
Value parseNumber(std::string_view field) {
    if (field.empty()) return 0;
    if (Value plain; detail::parsePlainDigits(field, plain)) return plain;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    // from_chars would also take "inf" and "nan", which are no numbers in a file.
    const char lead = first < last ? (*first == '-' && first + 1 < last ? first[1] : *first) : 0;
    const bool digitLead = (lead >= '0' && lead <= '9') || lead == '.';
    Value value = 0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (!digitLead || ec == std::errc::invalid_argument || end != last) {
        throw FieldError(quoted(field) + " is not a number");
    }
    if (ec == std::errc::result_out_of_range) {
        throw FieldError(quoted(field) + " is too large or too small a number");
    }
    return value;
}

}  // namespace

FieldReader::FieldReader(std::string_view text) : text_(text), contentEnd_(text.size()) {
    while (contentEnd_ > 0 &&
           (isBlank(text_[contentEnd_ - 1]) || isLineEnd(text_[contentEnd_ - 1]))) {
        --contentEnd_;
    }
}

FieldReader::FieldReader(std::string_view text, std::size_t from, bool afterComma)
    : FieldReader(text) {
    pos_ = from;
    afterComma_ = afterComma;
}

bool FieldReader::atEnd() const { return pos_ >= contentEnd_ && !afterComma_; }

std::string_view FieldReader::slowText() {
    const std::size_t size = text_.size();
    const char* data = text_.data();
    std::size_t i = pos_;
    while (i < size && isBlank(data[i])) ++i;
    // Only blanks and line ends left: no field, unless a comma has just promised one.
    if (i >= contentEnd_ && !afterComma_) {
        throw FieldError("the file ends here, but another field was expected");
    }

    if (i < size && data[i] == '"') {
        const std::size_t begin = i + 1;
        const std::size_t close = detail::findQuote(data, begin, size);
        finishField(close < size ? detail::findFieldEnd(data, close + 1, size) : size);
        return std::string_view(data + begin, close - begin);
    }
    const std::size_t stop = detail::findFieldEnd(data, i, size);
    std::size_t end = stop;
    while (end > i && isBlank(data[end - 1])) --end;
    finishField(stop);
    return std::string_view(data + i, end - i);
}

Number detail::parseNumberText(std::string_view field) { return parseNumber<Number>(field); }

double detail::parseWideNumberText(std::string_view field) { return parseNumber<double>(field); }

}  // namespace hoofmark
