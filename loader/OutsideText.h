// Text that comes from outside (an address typed by the user, names and reasons
// from the server or a file) as a message or a file may show it.
#pragma once

#include <string>

namespace hoofmark {

// The address as a message may show it: without a user name or password.
std::string withoutCredentials(const std::string& address);

// Text from outside as a message may show it: control characters as "?".
std::string printable(std::string text);

}  // namespace hoofmark
