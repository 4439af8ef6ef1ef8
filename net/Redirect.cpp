// The redirect rule both page clients follow.
#include "Redirect.h"

#include <cctype>

#include "FetchFailure.h"

namespace hoofmark {

namespace {

// The length of the scheme that begins `address` (letter, then letters, digits,
// "+", "-" or "."), when a colon follows it; 0 when it has none.
std::size_t schemeLength(const std::string& address) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return 0;
    for (std::size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':') return i;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    return 0;
}

}  // namespace

std::string redirectRefusal(const std::string& next, int redirects) {
    if (next.size() > kMaxAddressLength) return fetchfailure::addressTooLong(next.size(), true);
    if (!isWebScheme(schemeOf(next))) return fetchfailure::schemeRefused(next);
    if (redirects >= kMaxRedirects) return fetchfailure::tooManyRedirects(kMaxRedirects);
    return {};
}

std::string resolvedLocation(const std::string& current, const std::string& given) {
    // Blanks and tabs around the header's value are no part of it, as libcurl
    // reads it: kept, "\thttp://host/" would be a path under the current one.
    const std::size_t first = given.find_first_not_of(" \t");
    const std::string location =
        first == std::string::npos ? std::string()
                                   : given.substr(first, given.find_last_not_of(" \t") - first + 1);
    if (const std::size_t length = schemeLength(location); length > 0) {
        std::string scheme = location.substr(0, length);
        for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string rest = location.substr(length + 1);
        if (scheme == "file" && rest.starts_with("/") && !rest.starts_with("//")) {
            rest = "//" + rest;
        }
        return scheme + ":" + rest;
    }
    const std::size_t schemeEnd = current.find("://");
    const std::string scheme = current.substr(0, schemeEnd);
    if (location.starts_with("//")) return scheme + ":" + location;
    const std::size_t hostEnd = current.find_first_of("/?#", schemeEnd + 3);
    const std::string origin = current.substr(0, hostEnd);
    if (location.starts_with("/")) return origin + location;
    std::string path = hostEnd == std::string::npos ? "/" : current.substr(hostEnd);
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

}  // namespace hoofmark
