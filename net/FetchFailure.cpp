// The causes of a failed fetch, in words a player understands.
#include "FetchFailure.h"

#include <cctype>

#include "Numbers.h"
#include "OutsideText.h"

namespace hoofmark {

std::string schemeOf(const std::string& address) {
    const std::size_t colon = address.find("://");
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

namespace fetchfailure {

// Milliseconds are divided by 1000.0, so 60000 ms reads "60 seconds" and 1500 ms is passed to
// numberText as 1.5.
std::string timedOut(std::chrono::milliseconds timeout) {
    return "the game server did not send the whole page within " +
           numberText(static_cast<Number>(timeout.count() / 1000.0)) +
           " seconds, so it was given up";
}

// Division by whole mebibytes truncates: 64 MiB reads "64 MB" and 1572864 bytes reads "1 MB".
// Below 1 MiB the exact count is shown, as in "500000 bytes".
std::string tooLarge(std::int64_t maxPageBytes) {
    const std::string limit = maxPageBytes >= 1024 * 1024
                                  ? std::to_string(maxPageBytes / (1024 * 1024)) + " MB"
                                  : std::to_string(maxPageBytes) + " bytes";
    return "the game server sent more than " + limit + ", far more than a week page holds";
}

// A reason phrase is cut to 80 bytes before printable is applied, and "..." marks the cut. An
// empty reason leaves out the parentheses.
std::string httpStatus(int status, const std::string& reason) {
    // A reason phrase of a few words; a longer one is cut short.
    constexpr std::size_t kShown = 80;
    std::string shown = printable(reason.substr(0, kShown));
    if (reason.size() > kShown) shown += "...";
    return "the game server answered with HTTP status " + std::to_string(status) +
           (reason.empty() ? "" : " (" + shown + ")");
}

// The scheme is everything before the first ':', or the whole address when there is none. So
// "mailto:x" gives "mailto" even without "://".
std::string schemeRefused(const std::string& address) {
    const std::size_t colon = address.find(':');
    const std::string scheme = colon == std::string::npos ? address : address.substr(0, colon);
    return "the game server sent the request on to " + shownAddress(address) + ", but \"" +
           printable(scheme) + "\" addresses are not fetched (only http and https)";
}

std::string tooManyRedirects(int redirects) {
    return "the game server sent the request on to another address more than " +
           std::to_string(redirects) + " times";
}

// For example, length 9000, not redirected, reads "the address is 9000 characters long, more than
// the 8192 a web address may have here".
std::string addressTooLong(std::size_t length, bool redirected) {
    const std::string what = std::to_string(length) + " characters long, more than the " +
                             std::to_string(kMaxAddressLength) + " a web address may have here";
    return redirected ? "the game server sent the request on to an address " + what
                      : "the address is " + what;
}

std::string proxyNotFound(const std::string& proxy) {
    return "the host name of the proxy " + shownAddress(proxy) + " could not be found";
}

std::string proxyRefused(const std::string& proxy) {
    return "the proxy " + shownAddress(proxy) + " refused the connection (is it running?)";
}

std::string tlsFailed(const std::string& detail) {
    return "no secure connection could be made with the game server (" + printable(detail) + ")";
}

}  // namespace fetchfailure
}  // namespace hoofmark
