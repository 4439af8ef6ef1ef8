// How long a page may take and how much it may hold, and the causes of a failed
// fetch in words a player understands: the same on every platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace hoofmark {

// How long a page may take to arrive and the most it may hold (the largest week
// page holds a few hundred kilobytes).
inline constexpr std::chrono::seconds kPageTimeout{60};
inline constexpr std::int64_t kMaxPageBytes = std::int64_t{64} * 1024 * 1024;

// The causes of a failed fetch, in words a player understands.
namespace fetchfailure {

inline constexpr const char* kInvalidAddress = "the address is not a valid web address";
inline constexpr const char* kRefused = "the game server refused the connection (is it running?)";
inline constexpr const char* kHostNotFound = "the game server's host name could not be found";
inline constexpr const char* kCutShort =
    "the game server closed the connection before the whole page had arrived";
inline constexpr const char* kNotHttp = "the game server's answer was not valid HTTP";
inline constexpr const char* kGivenUp = "the page was given up because the search was stopped";

std::string timedOut(std::chrono::milliseconds timeout);
std::string tooLarge(std::int64_t maxPageBytes);
// reason: the status line's reason phrase, as the server sent it.
std::string httpStatus(int status, const std::string& reason);
// A redirect to `address`, whose scheme is neither http nor https.
std::string schemeRefused(const std::string& address);
std::string tooManyRedirects(int redirects);
// A secure connection that failed; detail: the TLS library's words.
std::string tlsFailed(const std::string& detail);

}  // namespace fetchfailure
}  // namespace hoofmark
