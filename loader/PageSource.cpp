// The HTTP clients' causes of a failed fetch.
#include "PageSource.h"

#include "Numbers.h"

namespace hoofmark::fetchfailure {

std::string timedOut(std::chrono::milliseconds timeout) {
    return "the game server did not send the whole page within " +
           numberText(static_cast<Number>(timeout.count() / 1000.0)) +
           " seconds, so it was given up";
}

std::string tooLarge(std::int64_t maxPageBytes) {
    const std::string limit = maxPageBytes >= 1024 * 1024
                                  ? std::to_string(maxPageBytes / (1024 * 1024)) + " MB"
                                  : std::to_string(maxPageBytes) + " bytes";
    return "the game server sent more than " + limit + ", far more than a week page holds";
}

std::string httpStatus(int status, const std::string& reason) {
    return "the game server answered with HTTP status " + std::to_string(status) +
           (reason.empty() ? "" : " (" + reason + ")");
}

}  // namespace hoofmark::fetchfailure
