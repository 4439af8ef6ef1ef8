// Where pages come from and how many are fetched at once, from the environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hoofmark {

inline constexpr const char* kDefaultServer = "http://127.0.0.1:8080";

// The game server's base address: HOOFMARK_SERVER, else the stand-in server's, with
// blanks around it and slashes at its end left out.
std::string gameServerAddress();

// An address with the slashes at its end left out.
std::string trimmedAddress(std::string_view address);

// Pages in flight: a whole number from 1 to kMaxReadAhead, blanks around it allowed.
std::optional<int> parseReadAhead(std::string_view text);

// HOOFMARK_READ_AHEAD when set, else kDefaultReadAhead; no value when it is set to
// anything else than a number from 1 to kMaxReadAhead.
std::optional<int> readAheadSetting();

}  // namespace hoofmark
