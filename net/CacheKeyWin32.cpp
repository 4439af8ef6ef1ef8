// The cache's key of an address, read by hand where libcurl is not at hand: the
// same parts in the same spelling as the libcurl twin gives them.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "OutsideText.h"
#include "PageCache.h"

namespace hoofmark {

namespace {

// Each byte is cast to unsigned char first, because std::tolower is undefined for negative char
// values.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The path without its "." and ".." segments; "/" for none.
std::string withoutDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    std::size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '/') ++at;
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view segment = path.substr(at, end - at);
        // A ".." segment drops the last kept segment, and at the root it drops nothing: "/../x"
        // gives "/x".
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        at = end;
    }
    // A path ending in "/." or "/.." still ends in a directory, so "/a/b/.." gives "/a/" rather
    // than "/a".
    const bool endsInSlash =
        !path.empty() && (path.back() == '/' || path.ends_with("/.") || path.ends_with("/.."));
    std::string out;
    for (const std::string_view segment : kept) out += "/" + std::string(segment);
    if (out.empty() || endsInSlash) out += "/";
    return out;
}

}  // namespace

std::string cacheKeyOf(const std::string& address) {
    const std::string plain = withoutCredentials(address);
    const std::size_t colon = plain.find("://");
    if (colon == std::string::npos) return plain;
    const std::string scheme = lower(plain.substr(0, colon));
    const std::size_t start = colon + 3;
    const std::size_t authorityEnd = std::min(plain.find_first_of("/?#", start), plain.size());
    const std::string authority = plain.substr(start, authorityEnd - start);
    std::string rest = plain.substr(authorityEnd);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    const std::string query = question == std::string::npos ? "" : rest.substr(question + 1);
    const std::string path = withoutDotSegments(rest.substr(0, question));

    // The last ':' separates a port only when no ']' follows it. In "[::1]" the bracketed colons
    // are not taken for one, while "[::1]:8080" gives port "8080".
    const std::size_t portColon = authority.rfind(':');
    const bool hasPort =
        portColon != std::string::npos && authority.find(']', portColon) == std::string::npos;
    std::string host = lower(hasPort ? authority.substr(0, portColon) : authority);
    std::string port = hasPort ? authority.substr(portColon + 1) : "";
    while (host.size() > 1 && host.back() == '.') host.pop_back();
    host = keyedHost(std::move(host));
    // Only 80 for http and 443 for https are dropped. Any other scheme keeps its port as written.
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
    return scheme + "://" + host + (port.empty() ? "" : ":" + port) + path +
           (query.empty() ? "" : "?" + query);
}

}  // namespace hoofmark
