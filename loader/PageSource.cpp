// The causes of a failed fetch, and addresses and outside text as messages show them.
#include "PageSource.h"

#include "Numbers.h"

namespace hoofmark {

std::string withoutCredentials(const std::string& address) {
    // scheme "://" [user [":" password] "@"] host ...: the "@" that counts is the
    // last one before the path, query or fragment begins.
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    const std::size_t authority = scheme + 3;
    const std::size_t end = address.find_first_of("/?#", authority);
    const std::size_t at = address.rfind('@', end == std::string::npos ? address.size() : end);
    if (at == std::string::npos || at < authority) return address;
    return address.substr(0, authority) + address.substr(at + 1);
}

std::string printable(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
}

namespace fetchfailure {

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
    // A reason phrase of a few words; a longer one is cut short.
    constexpr std::size_t kShown = 80;
    std::string shown = printable(reason.substr(0, kShown));
    if (reason.size() > kShown) shown += "...";
    return "the game server answered with HTTP status " + std::to_string(status) +
           (reason.empty() ? "" : " (" + shown + ")");
}

std::string schemeRefused(const std::string& address) {
    const std::size_t colon = address.find(':');
    const std::string scheme = colon == std::string::npos ? address : address.substr(0, colon);
    return "the game server sent the request on to " + printable(withoutCredentials(address)) +
           ", but \"" + printable(scheme) + "\" addresses are not fetched (only http and https)";
}

std::string tooManyRedirects(int redirects) {
    return "the game server sent the request on to another address more than " +
           std::to_string(redirects) + " times";
}

std::string tlsFailed(const std::string& detail) {
    return "no secure connection could be made with the game server (" + printable(detail) + ")";
}

}  // namespace fetchfailure
}  // namespace hoofmark
