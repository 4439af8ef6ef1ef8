// Index checking shared by the week tables.
#include "Table.h"

#include <cstdio>

namespace hoofmark {

std::size_t checkedIndex(const char* table, double index, std::size_t size) {
    if (!(index >= 1.0) || index > static_cast<double>(size) || index != std::floor(index)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.7g", index);
        throw TableBoundError(std::string("entry ") + shown + " of table " + table +
                              " does not exist (the table holds entries 1 to " +
                              std::to_string(size) + ")");
    }
    return static_cast<std::size_t>(index);
}

}  // namespace hoofmark
