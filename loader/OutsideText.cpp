// Addresses and outside text as messages show them.
#include "OutsideText.h"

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

}  // namespace hoofmark
