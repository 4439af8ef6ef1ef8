// The schemes pages are fetched from, how long a page may take and how much it may
// hold, and the causes of a failed fetch in words a player understands: the same
// on every platform.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hoofmark {

// How long a page may take to arrive and the most it may hold (the largest week
// page holds a few hundred kilobytes).
inline constexpr std::chrono::seconds kPageTimeout{60};
inline constexpr std::int64_t kMaxPageBytes = std::int64_t{64} * 1024 * 1024;
// The most the pages in flight and arrived but not yet taken hold together; pages
// fetched ahead wait for room, the page asked for never does.
inline constexpr std::int64_t kMaxBytesInFlight = std::int64_t{128} * 1024 * 1024;
// The longest address fetched, the server's and a redirect's alike.
inline constexpr std::size_t kMaxAddressLength = 8192;

// The scheme of an address, in lower case; empty when it has none.
std::string schemeOf(const std::string& address);

// Whether pages are fetched from addresses of the scheme: http and https only,
// before and after a redirect.
bool isWebScheme(const std::string& scheme);

// The causes of a failed fetch, in words a player understands.
namespace fetchfailure {

inline constexpr const char* kInvalidAddress = "the address is not a valid web address";
inline constexpr const char* kRefused = "the game server refused the connection (is it running?)";
inline constexpr const char* kHostNotFound = "the game server's host name could not be found";
inline constexpr const char* kCutShort =
    "the game server closed the connection before the whole page had arrived";
inline constexpr const char* kNotHttp = "the game server's answer was not valid HTTP";
inline constexpr const char* kGivenUp = "the page was given up because the search was stopped";
inline constexpr const char* kDamagedCompression =
    "the game server sent the page compressed, but the compressed data was damaged";
inline constexpr const char* kHeaderTooLarge =
    "the game server sent a header line far larger than any answer holds";

std::string timedOut(std::chrono::milliseconds timeout);
std::string tooLarge(std::int64_t maxPageBytes);
// reason: the status line's reason phrase, as the server sent it.
std::string httpStatus(int status, const std::string& reason);
// A redirect to `address`, whose scheme is neither http nor https.
std::string schemeRefused(const std::string& address);
std::string tooManyRedirects(int redirects);
// An address longer than kMaxAddressLength; redirected: the server sent the
// request on to it.
std::string addressTooLong(std::size_t length, bool redirected);
// The proxy (its address as set, shown without credentials) could not be found,
// or refused the connection.
std::string proxyNotFound(const std::string& proxy);
std::string proxyRefused(const std::string& proxy);
// A secure connection that failed; detail: the TLS library's words.
std::string tlsFailed(const std::string& detail);

}  // namespace fetchfailure
}  // namespace hoofmark
