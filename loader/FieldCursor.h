// Reads the fields of a whole file in order, as the field reader does, from a bit
// mask of the commas and line ends that end a field, one 64-bit word for each 64
// bytes of the file, found for the whole file in one pass. Passing over a field
// costs a few instructions, and reading one needs no scan of its bytes.
//
// The masks give exactly the field reader's fields as long as every double quote
// stands at a field's edge: an opening quote right after a comma, a line end or the
// file's start, and a closing quote right before a comma, a line end or the file's
// end. From the first block of 64 bytes with a quote anywhere else, and for the
// last field or two of the file, the field reader itself reads on from where the
// masks stopped.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FieldReader.h"

namespace hoofmark {

// The field-end masks of a file; their storage is kept from file to file.
class FieldEndMasks final {
  public:
    // Finds the field ends of text, which must outlive the masks' use.
    void build(std::string_view text);

  private:
    friend class FieldCursor;
    void reserve(std::size_t blocks);

    std::string_view text_;
    std::unique_ptr<std::uint64_t[]> masks_;
    std::size_t capacity_ = 0;
    // Blocks whose masks hold: up to the first with a quote out of place, and
    // without the ends at or past the last content, which the field reader reads.
    std::size_t usable_ = 0;
};

class FieldCursor final {
  public:
    // Reads the file of masks, built just before.
    explicit FieldCursor(const FieldEndMasks& masks)
        : text_(masks.text_),
          masks_(masks.masks_.get()),
          usable_(masks.usable_),
          reader_(masks.text_) {}

    // The next field as text. Throws FieldError when no field is left.
    [[gnu::always_inline]] std::string_view text() {
        if (ends_ != 0 || loadBlock()) {
            const char* data = text_.data();
            const std::size_t begin = start_;
            const std::size_t end = takeEnd();
            if (begin < end) {
                const auto first = static_cast<unsigned char>(data[begin]);
                // Its closing quote stands right before the comma or line end.
                if (first == '"') return {data + begin + 1, end - begin - 2};
                // Blanks and tabs come below the first printable character.
                if (first > ' ' && static_cast<unsigned char>(data[end - 1]) > ' ') {
                    return {data + begin, end - begin};
                }
                return trimmed(begin, end);
            }
            return {data + begin, 0};
        }
        return reader_.text();
    }

    Number number() { return parseNumberField(text()); }

    // Passes over up to `fields` fields without reading them; returns how many it
    // passed. Fields it could not pass are left for text().
    [[gnu::always_inline]] int skip(int fields) {
        if (fields == 1 && ends_ != 0) {
            takeEnd();
            return 1;
        }
        return skipFields(fields);
    }

    // True when no field is left: only blanks and line ends, not after a comma.
    bool atEnd() {
        if (ends_ != 0 || loadBlock()) return false;
        return reader_.atEnd();
    }

  private:
    // Takes the lowest end of the current block as the end of the next field, and
    // moves the next field's start past it (CR LF is one line end).
    std::size_t takeEnd() {
        const std::size_t end = blockStart_ + static_cast<std::size_t>(std::countr_zero(ends_));
        ends_ &= ends_ - 1;
        start_ = end + 1;
        if (text_[end] == '\r' && start_ < text_.size() && text_[start_] == '\n') ++start_;
        return end;
    }
    // Moves to the next block that holds a field end. Returns false when the field
    // reader reads on instead.
    bool loadBlock() {
        while (nextBlock_ < usable_) {
            const std::size_t block = nextBlock_++;
            if (masks_[block] != 0) {
                ends_ = masks_[block];
                blockStart_ = block * 64;
                return true;
            }
        }
        if (!handedOver_) handOver();
        return false;
    }
    // The field from begin to end without the blanks around it.
    std::string_view trimmed(std::size_t begin, std::size_t end) const;
    int skipFields(int fields);
    void handOver();

    std::string_view text_;
    const std::uint64_t* masks_;
    std::size_t usable_;
    std::size_t nextBlock_ = 0;
    std::size_t blockStart_ = 0;
    std::uint64_t ends_ = 0;  // field ends of the current block not yet taken
    std::size_t start_ = 0;   // where the next field begins
    bool handedOver_ = false;
    FieldReader reader_;
};

}  // namespace hoofmark
