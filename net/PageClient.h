// The page client of the window and the command line: HTTP and HTTPS GETs on
// libcurl, several pages in flight over kept-alive connections, no Qt.
//
// A week search knows its next weeks, so it tells the client which pages it will
// ask for (expect); the client fetches up to `readAhead` of them at once and hands
// each over when it is asked for (fetch), strictly on request: a page fetched
// ahead that fails is reported only if it is asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FetchFailure.h"
#include "PageSource.h"

namespace hoofmark {

inline constexpr int kDefaultReadAhead = 4;

struct PageClientSettings final {
    // The longest a page may take, from the first connection to the last byte,
    // redirects included.
    std::chrono::milliseconds timeout = kPageTimeout;
    // The most a page may hold once decoded; an announced length past it is
    // refused before any byte is read.
    std::int64_t maxPageBytes = kMaxPageBytes;
    // Pages in flight at most, 1 to kMaxReadAhead; as many connections at most.
    int readAhead = 1;
    // The most the pages in flight and arrived but not yet taken hold together:
    // pages fetched ahead wait for room, the page asked for never does.
    std::int64_t maxBytesInFlight = kMaxBytesInFlight;
};

class PageClient final : public PageSource {
  public:
    explicit PageClient(PageClientSettings settings = {});
    ~PageClient() override;
    PageClient(const PageClient&) = delete;
    PageClient& operator=(const PageClient&) = delete;

    // The page at `address`: only http and https, before and after a redirect (at
    // most 20). Any failure comes back as its cause in words a player understands.
    FetchResult fetch(const std::string& address) override;

    // Starts the first `readAhead` of `addresses` that are not in flight yet and
    // abandons every transfer in flight that is not among them.
    void expect(const std::vector<std::string>& addresses) override;

    // Gives up every transfer at once: the fetch waiting, or else the next one,
    // comes back with fetchfailure::kGivenUp, and the client is usable again after
    // it. The one call that may come from another thread than the fetches'.
    void abort();

    // Whether a connection is kept for the pages after its own. libcurl lets the
    // client see bytes waiting on a kept connection, and so close one that holds
    // any; WinHTTP does not, so on Windows each page has a connection of its own.
    static bool keepsConnections();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hoofmark
