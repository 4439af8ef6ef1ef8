// The comma-delimited field reader.
//
// Fields are separated by commas; a line end (CR LF, CR or LF) also ends a field,
// and records are not tied to lines. Blanks before a field are skipped. A field
// that begins with a double quote runs to the next double quote and the reader then
// moves past the next comma or line end; any other field runs to the next comma or
// line end, without the blanks at its end.
#include "FieldReader.h"

#include <charconv>
#include <cstring>

namespace hoofmark {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

bool onlyBlanksFrom(std::string_view text, std::size_t i) {
    for (; i < text.size(); ++i) {
        if (!isBlank(text[i]) && !isLineEnd(text[i])) return false;
    }
    return true;
}

}  // namespace

bool FieldReader::atEnd() const { return onlyBlanksFrom(text_, pos_); }

std::string_view FieldReader::text() {
    const std::size_t size = text_.size();
    const char* data = text_.data();
    std::size_t i = pos_;
    while (i < size && isBlank(data[i])) ++i;
    if (i == size || (isLineEnd(data[i]) && onlyBlanksFrom(text_, i))) {
        throw FieldError("the file ends here, but another field was expected");
    }

    std::string_view value;
    std::size_t stop;  // position of the delimiter that ends the field, or size
    if (data[i] == '"') {
        const std::size_t begin = i + 1;
        const void* quote = std::memchr(data + begin, '"', size - begin);
        const std::size_t close = quote ? static_cast<const char*>(quote) - data : size;
        value = text_.substr(begin, close - begin);
        stop = close < size ? close + 1 : size;
        while (stop < size && data[stop] != ',' && !isLineEnd(data[stop])) ++stop;
    } else {
        const std::size_t begin = i;
        stop = begin;
        while (stop < size && data[stop] != ',' && !isLineEnd(data[stop])) ++stop;
        std::size_t end = stop;
        while (end > begin && isBlank(data[end - 1])) --end;
        value = text_.substr(begin, end - begin);
    }

    // Move past the delimiter; CR LF counts as one line end.
    if (stop < size) {
        if (data[stop] == '\r' && stop + 1 < size && data[stop + 1] == '\n') ++stop;
        ++stop;
    }
    pos_ = stop;
    ++fieldsRead_;
    return value;
}

Number parseNumberField(std::string_view field) {
    if (field.empty()) return 0;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    // from_chars would also take "inf" and "nan", which are no numbers in a file.
    const char lead = first < last ? (*first == '-' && first + 1 < last ? first[1] : *first) : 0;
    const bool digitLead = (lead >= '0' && lead <= '9') || lead == '.';
    float value = 0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (!digitLead || ec == std::errc::invalid_argument || end != last) {
        throw FieldError("\"" + std::string(field) + "\" is not a number");
    }
    if (ec == std::errc::result_out_of_range) {
        throw FieldError("\"" + std::string(field) + "\" is too large a number");
    }
    return value;
}

Number FieldReader::number() { return parseNumberField(text()); }

}  // namespace hoofmark
