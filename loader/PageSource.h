// Where week pages come from: one address in, the body or the reason it failed out.
// The window and the command line fetch over HTTP; tests feed pages from memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hoofmark {

struct FetchResult final {
    std::string body;
    std::string error;  // empty when the page arrived
    bool ok() const { return error.empty(); }
};

class PageSource {
  public:
    virtual ~PageSource() = default;
    virtual FetchResult fetch(const std::string& address) = 0;
    // The addresses that will be asked for next, in order, the next one first: a
    // source may start fetching them. An empty list gives up what was started.
    virtual void expect(const std::vector<std::string>& addresses) { (void)addresses; }
    // `page`, fetched from `address`, made a week that loaded without error (its
    // results file is out, so the page is final).
    virtual void loaded(const std::string& address, std::string_view page) {
        (void)address;
        (void)page;
    }
};

// The address as a message may show it: without a user name or password.
std::string withoutCredentials(const std::string& address);

// Text from outside as a message may show it: control characters as "?".
std::string printable(std::string text);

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
