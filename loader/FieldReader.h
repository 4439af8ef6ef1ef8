// The comma-delimited field reader of the week page and the results file, over a
// whole file held in memory. Texts come back as views into that file: reading a
// field allocates nothing.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "WeekTables.h"

namespace hoofmark {

// A field that cannot be read: none left, or a number field that holds no number.
class FieldError final : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class FieldReader final {
  public:
    explicit FieldReader(std::string_view text);

    // The next field as text. Throws FieldError when no field is left.
    std::string_view text();

    // The next field as a number with a point as decimal separator; an empty field
    // reads as 0. Throws FieldError when no field is left or the field is no number.
    Number number();

    // The next field as a double-precision number, for a value whose decimals must
    // survive beyond single precision.
    double wideNumber();

    // Reads the next field, whatever it holds.
    void skip() { text(); }

    // Fields read so far.
    std::size_t fieldsRead() const { return fieldsRead_; }

    // True when no field is left: only blanks and line ends, not after a comma.
    bool atEnd() const;

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t contentEnd_;   // past the last character that is no blank or line end
    bool afterComma_ = false;  // the last field ended at a comma, so another follows
    std::size_t fieldsRead_ = 0;
};

// Reads the number a field's text holds, as the field reader does.
// Throws FieldError when it holds no number.
Number parseNumberField(std::string_view field);
double parseWideNumberField(std::string_view field);

}  // namespace hoofmark
