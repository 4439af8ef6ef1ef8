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

namespace hoofmark {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Most number fields are plain digits: they are read here without from_chars.
// The value is exact, so it is the number from_chars would give.
template <class Value>
bool parsePlainDigits(std::string_view field, Value& value) {
    if (field.empty() || field.size() > 9) return false;
    std::uint32_t whole = 0;
    for (char c : field) {
        const unsigned digit = static_cast<unsigned char>(c) - '0';
        if (digit > 9) return false;
        whole = whole * 10 + digit;
    }
    value = static_cast<Value>(whole);
    return true;
}

template <class Value>
Value parseNumber(std::string_view field) {
    if (field.empty()) return 0;
    if (Value plain; parsePlainDigits(field, plain)) return plain;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    // from_chars would also take "inf" and "nan", which are no numbers in a file.
    const char lead = first < last ? (*first == '-' && first + 1 < last ? first[1] : *first) : 0;
    const bool digitLead = (lead >= '0' && lead <= '9') || lead == '.';
    Value value = 0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (!digitLead || ec == std::errc::invalid_argument || end != last) {
        throw FieldError("\"" + std::string(field) + "\" is not a number");
    }
    if (ec == std::errc::result_out_of_range) {
        throw FieldError("\"" + std::string(field) + "\" is too large or too small a number");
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

Number parseNumberField(std::string_view field) { return parseNumber<Number>(field); }

double parseWideNumberField(std::string_view field) { return parseNumber<double>(field); }

Number FieldReader::number() { return parseNumberField(text()); }

double FieldReader::wideNumber() { return parseWideNumberField(text()); }

}  // namespace hoofmark
