// Looking searches up in the catalog.
#include "SearchCatalog.h"

namespace hoofmark {

const SearchEntry& searchEntry(SearchKind kind) {
    for (const SearchEntry& entry : kSearchCatalog) {
        if (entry.kind == kind) return entry;
    }
    // A kind with no entry gets the first one, the week search, rather than an error.
    return kSearchCatalog.front();
}

const SearchEntry* searchNamed(std::string_view verb) {
    for (const SearchEntry& entry : kSearchCatalog) {
        // The verb must match exactly, case included.
        if (entry.verb == verb) return &entry;
    }
    return nullptr;
}

}  // namespace hoofmark
