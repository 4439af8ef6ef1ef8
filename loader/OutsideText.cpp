// Addresses and outside text as messages show them.
#include "OutsideText.h"

#include <string_view>

namespace hoofmark {

namespace {

bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Where the scheme's ":" is, or npos when the address has no scheme.
std::size_t schemeEnd(std::string_view address) {
    std::size_t at = 0;
    while (at < address.size() && isSchemeCharacter(address[at], at == 0)) ++at;
    return at > 0 && at < address.size() && address[at] == ':' ? at : std::string_view::npos;
}

}  // namespace

std::string withoutCredentials(const std::string& address) {
    // scheme ":" slashes [user [":" password] "@"] host ...; libcurl takes one to
    // three slashes. Without that start libcurl guesses a scheme and reads the
    // address from its first character on (so "http:\\me:pw@host" is user "http").
    const std::size_t colon = schemeEnd(address);
    const bool schemed =
        colon != std::string::npos && colon + 1 < address.size() && address[colon + 1] == '/';
    std::size_t authority = schemed ? colon + 1 : 0;
    while (authority < address.size() && address[authority] == '/') ++authority;
    // The host part as a web library reads it ends at the path, query or fragment;
    // user name and password end at its last "@".
    std::size_t hostEnd = address.find_first_of("/?#", authority);
    if (hostEnd == std::string::npos) hostEnd = address.size();
    std::size_t at = hostEnd == 0 ? std::string::npos : address.rfind('@', hostEnd - 1);
    if (at == std::string::npos || at < authority) {
        // No "@" there. A ":" before the path with an "@" further on is a password
        // typed with an unencoded "/", "?" or "#" in it ("http://me:a/b@host"): all
        // up to the last "@" goes.
        const std::size_t password = address.find(':', authority);
        at = password != std::string::npos && password < hostEnd ? address.rfind('@')
                                                                 : std::string::npos;
        if (at == std::string::npos || at < hostEnd) return address;
    }
    // Written with the usual two slashes, which every reader takes.
    if (!schemed) return address.substr(at + 1);
    return address.substr(0, colon) + "://" + address.substr(at + 1);
}

std::string shownAddress(const std::string& address) {
    std::string shown = withoutCredentials(address);
    if (shown.size() > kShownAddressLength) {
        // Cut where a UTF-8 character begins, so that no half of one is shown.
        std::size_t cut = kShownAddressLength;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
        shown.resize(cut);
        shown += "...";
    }
    return printable(std::move(shown));
}

std::string printable(std::string text) {
    std::string shown;
    shown.reserve(text.size());
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = byte(i);
        if (c < 0x20 || c == 0x7F) {
            shown += '?';
        } else if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {
            shown += '?';  // a C1 control: U+0080 to U+009F
            i += 1;
        } else if (c == 0xE2 &&
                   ((byte(i + 1) == 0x80 && byte(i + 2) >= 0xAA && byte(i + 2) <= 0xAE) ||
                    (byte(i + 1) == 0x81 && byte(i + 2) >= 0xA6 && byte(i + 2) <= 0xA9))) {
            shown += '?';  // U+202A to U+202E, U+2066 to U+2069: text turned round
            i += 2;
        } else if (c == 0xEF && byte(i + 1) == 0xBB && byte(i + 2) == 0xBF) {
            shown += '?';  // U+FEFF, a byte order mark: nothing to see, in front of anything
            i += 2;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace hoofmark
