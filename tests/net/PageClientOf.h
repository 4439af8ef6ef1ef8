// The page client the page client's tests fetch with.
#pragma once

#include <chrono>
#include <cstdint>

#include "NetSettings.h"
#include "PageClient.h"

namespace hoofmark::testing {

// A client with one deadline for a page and, if given, a size limit.
inline PageClient clientOf(std::chrono::milliseconds timeout, std::int64_t maxBytes = kMaxPageBytes,
                           int readAhead = 1) {
    return PageClient(PageClientSettings{timeout, maxBytes, readAhead});
}

}  // namespace hoofmark::testing
