// Reads the fields of a whole file in order, as the field reader does, from the
// positions of the commas and line ends that end its fields, found for the whole
// file in one pass over its bytes 64 at a time. Passing over fields costs one
// addition, and reading one needs no scan of its bytes.
//
// The positions give exactly the field reader's fields as long as every double
// quote stands at a field's edge: an opening quote right after a comma, a line end
// or the file's start, and a closing quote right before a comma, a line end or the
// file's end. From the first block of 64 bytes with a quote anywhere else, past a
// limit on the number of positions kept, and for the last field or two of the
// file, the field reader itself reads on from where the positions stop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FieldReader.h"

namespace hoofmark {

// The field ends of a file; their storage is kept from file to file.
class FieldEnds final {
  public:
    // At most this many ends are kept (16 MB of them); the largest results file
    // has about half a million.
    static constexpr std::size_t kDefaultMaxEnds = std::size_t{1} << 22;

    // Finds the field ends of text, which must outlive their use.
    void build(std::string_view text, std::size_t maxEnds = kDefaultMaxEnds);

    // Whether build() may use AVX2 where the processor has it (it does unless told
    // otherwise); returns the setting before. Both ways find the same ends.
    static bool allowWideScan(bool allowed);

  private:
    friend class FieldCursor;
    void reserve(std::size_t ends);

    std::string_view text_;
    std::unique_ptr<std::uint32_t[]> ends_;
    std::size_t capacity_ = 0;
    // Ends kept: those up to the first block with a quote out of place or past the
    // limit, and without those at or past the last content, which the field reader
    // reads.
    std::size_t count_ = 0;
};

class FieldCursor final {
  public:
    // Reads the file whose ends were found just before.
    explicit FieldCursor(const FieldEnds& ends)
        : text_(ends.text_), ends_(ends.ends_.get()), count_(ends.count_), reader_(ends.text_) {}

    // The next field as text. Throws FieldError when no field is left.
    [[gnu::always_inline]] std::string_view text() {
        if (next_ < count_) {
            const char* data = text_.data();
            const std::size_t begin = start_;
            const std::size_t end = takeEnd(next_ + 1);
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
        if (!handedOver_) handOver();
        return reader_.text();
    }

    Number number() { return parseNumberField(text()); }

    // Passes over up to `fields` fields without reading them; returns how many it
    // passed. Fields it could not pass are left for text().
    [[gnu::always_inline]] int skip(int fields) {
        if (fields <= 0) return 0;
        const std::size_t left = count_ - next_;
        const auto passed =
            static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(fields)));
        if (passed > 0) takeEnd(next_ + static_cast<std::size_t>(passed));
        return passed;
    }

    // Fields whose ends were found: fields 0 to keptEnds() - 1 are read from them.
    std::size_t keptEnds() const { return count_; }

    // Moves to field `field` (from 0), at most keptEnds(); reading on from there
    // reads the file as it goes. Only before the field reader has taken over.
    void seek(std::size_t field) {
        next_ = field;
        start_ = field == 0 ? 0 : startAfter(ends_[field - 1]);
    }

    // Where the next field begins: every byte before it has been read, the comma
    // or line end after the last field read included.
    std::size_t position() const { return handedOver_ ? reader_.position() : start_; }

    // True when no field is left: only blanks and line ends, not after a comma.
    bool atEnd() {
        if (next_ < count_) return false;
        if (!handedOver_) handOver();
        return reader_.atEnd();
    }

  private:
    // Takes the end of field `field` (from 1) as the last field passed, and moves
    // the next field's start past it (CR LF is one line end).
    [[gnu::always_inline]] std::size_t takeEnd(std::size_t field) {
        const std::size_t end = ends_[field - 1];
        next_ = field;
        start_ = startAfter(end);
        return end;
    }
    // Where the field after the end at `end` begins.
    [[gnu::always_inline]] std::size_t startAfter(std::size_t end) const {
        // A CR kept as an end comes before the last content, so a byte follows it.
        return end + 1 + (text_[end] == '\r' && text_[end + 1] == '\n' ? 1 : 0);
    }
    // The field from begin to end without the blanks around it.
    std::string_view trimmed(std::size_t begin, std::size_t end) const;
    void handOver();

    std::string_view text_;
    const std::uint32_t* ends_;
    std::size_t count_;
    std::size_t next_ = 0;   // ends taken
    std::size_t start_ = 0;  // where the next field begins
    bool handedOver_ = false;
    FieldReader reader_;
};

}  // namespace hoofmark
