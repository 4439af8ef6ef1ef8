// Text that comes from outside (an address typed by the user, names and reasons
// from the server or a file) as a message or a file may show it.
#pragma once

#include <string>

namespace hoofmark {

// The most characters of an address a message shows; a longer one is cut short.
inline constexpr std::size_t kShownAddressLength = 200;

// The address without a user name or password, in any spelling libcurl reads one
// from: one to three slashes after the scheme, or no scheme at all; and a password
// holding an unencoded "/", "?", "#" or "@". Where in doubt, more is left out
// rather than less.
std::string withoutCredentials(const std::string& address);

// The address as a message shows it: without credentials, control characters as
// "?", cut to kShownAddressLength characters.
std::string shownAddress(const std::string& address);

// Text from outside as a message may show it: control characters as "?", the C1
// controls (U+0080 to U+009F), the bidirectional overrides and isolates (U+202A
// to U+202E, U+2066 to U+2069) and the byte order mark (U+FEFF) of UTF-8 text
// too, one "?" each.
std::string printable(std::string text);

}  // namespace hoofmark
