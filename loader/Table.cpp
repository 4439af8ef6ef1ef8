// Index checking shared by the week tables.
#include "Table.h"

#include <cstdio>

namespace hoofmark {

void throwTableBoundError(const char* table, double index, std::size_t size) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.7g", index);
    throw TableBoundError(std::string("entry ") + shown + " of table " + table +
                          " does not exist (the table holds entries 1 to " + std::to_string(size) +
                          ")");
}

}  // namespace hoofmark
