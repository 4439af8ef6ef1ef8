// Fuzzes the field reader: any bytes, read as texts and numbers in turn until the
// fields run out. A field that cannot be read must end in a FieldError, never in
// a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FieldReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hoofmark::FieldReader reader(text);
    try {
        for (std::size_t field = 0; !reader.atEnd(); ++field) {
            switch (field % 3) {
                case 0: {
                    const std::string_view value = reader.text();
                    // A text is a view into the bytes read.
                    if (!value.empty() &&
                        (value.data() < text.data() ||
                         value.data() + value.size() > text.data() + text.size())) {
                        __builtin_trap();
                    }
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
    return 0;
}
