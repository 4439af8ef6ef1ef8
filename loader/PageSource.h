// Where week pages come from: one address in, the body or the reason it failed out.
// The window fetches over HTTP; tests and the command line may feed pages otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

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
};

// How long a page may take to arrive and the most it may hold (the largest week
// page holds a few hundred kilobytes), whichever client fetches it.
inline constexpr std::chrono::seconds kPageTimeout{60};
inline constexpr std::int64_t kMaxPageBytes = std::int64_t{64} * 1024 * 1024;

// The causes that the HTTP clients give, in the same words whichever client
// fetched the page.
namespace fetchfailure {

inline constexpr const char* kInvalidAddress = "the address is not a valid web address";
inline constexpr const char* kRefused = "the game server refused the connection (is it running?)";
inline constexpr const char* kHostNotFound = "the game server's host name could not be found";
inline constexpr const char* kCutShort =
    "the game server closed the connection before the whole page had arrived";

std::string timedOut(std::chrono::milliseconds timeout);
std::string tooLarge(std::int64_t maxPageBytes);
std::string httpStatus(int status, const std::string& reason);

}  // namespace fetchfailure
}  // namespace hoofmark
