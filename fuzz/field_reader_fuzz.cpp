// Fuzzes the field reader and the field cursor over any bytes. The reader reads
// texts and numbers in turn until the fields run out: a field that cannot be read
// must end in a FieldError, never in a read outside the bytes. The cursor must
// read the same fields as the reader, passing over some at once as the loader
// does, and must come to the same end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FieldCursor.h"
#include "FieldReader.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void readTextsAndNumbers(std::string_view text) {
    hoofmark::FieldReader reader(text);
    try {
        for (std::size_t field = 0; !reader.atEnd(); ++field) {
            switch (field % 3) {
                case 0: {
                    const std::string_view value = reader.text();
                    // A text is a view into the bytes read.
                    check(value.empty() ||
                          (value.data() >= text.data() &&
                           value.data() + value.size() <= text.data() + text.size()));
                    break;
                }
                case 1:
                    reader.number();
                    break;
                default:
                    reader.wideNumber();
                    break;
            }
        }
    } catch (const hoofmark::FieldError&) {
    }
}

// Skips of 0 to 3 fields, taken from the bytes themselves; for some inputs only
// a few ends are kept, so that the reader takes over anywhere, and for some the
// ends are found without AVX2.
void readWithCursorLikeReader(std::string_view text) {
    hoofmark::FieldEnds::allowWideScan(text.size() % 2 == 0);
    hoofmark::FieldEnds ends;
    if (!text.empty() && static_cast<unsigned char>(text[0]) % 4 == 0) {
        ends.build(text, static_cast<unsigned char>(text.back()) % 64);
    } else {
        ends.build(text);
    }
    hoofmark::FieldCursor cursor(ends);
    hoofmark::FieldReader reader(text);
    std::size_t step = 0;
    while (!reader.atEnd()) {
        check(!cursor.atEnd());
        const int skip =
            text.empty() ? 0 : static_cast<unsigned char>(text[step++ % text.size()]) % 4;
        const int passed = cursor.skip(skip);
        check(passed >= 0 && passed <= skip);
        // The fields the cursor passed exist; those it left are read by both.
        for (int i = 0; i < skip; ++i) {
            if (i < passed) {
                check(!reader.atEnd());
                reader.text();
            } else if (!reader.atEnd()) {
                check(cursor.text() == reader.text());
            }
        }
        if (!reader.atEnd()) check(cursor.text() == reader.text());
    }
    check(cursor.atEnd());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readTextsAndNumbers(text);
    readWithCursorLikeReader(text);
    return 0;
}
