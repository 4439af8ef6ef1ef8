// The command line's HTTP client: a blocking HTTP/1.1 GET over one connection that
// stays open from page to page. A week search asks one server for a page after
// another; without an event loop or a network thread in between, a page costs
// little more than the server's own time to send it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PageSource.h"

namespace hoofmark {

namespace plainhttp {
struct Target;
struct Response;
}  // namespace plainhttp

class PlainHttpClient final : public PageSource {
  public:
    // timeout: the longest a page may take to arrive, connecting and redirects
    // included; maxPageBytes: the most a page may hold. Addresses that this client
    // does not fetch itself (another scheme than http, a user name, characters that
    // need escaping) go to `other` when one is given, and are refused otherwise.
    explicit PlainHttpClient(std::chrono::milliseconds timeout = kPageTimeout,
                             std::int64_t maxPageBytes = kMaxPageBytes,
                             PageSource* other = nullptr);
    ~PlainHttpClient() override;
    PlainHttpClient(const PlainHttpClient&) = delete;
    PlainHttpClient& operator=(const PlainHttpClient&) = delete;

    // Follows redirects; any network error, a time-out, a page past the size limit
    // or a status other than 2xx comes back as an error in the words of the window's
    // client.
    FetchResult fetch(const std::string& address) override;

  private:
    using Deadline = std::chrono::steady_clock::time_point;
    struct Failure {
        std::string cause;
        bool beforeAnswer = false;  // nothing of an answer had arrived
    };

    std::string get(const plainhttp::Target& target, Deadline deadline,
                    plainhttp::Response& response);
    std::string connectTo(const plainhttp::Target& target, Deadline deadline);
    Failure exchange(const plainhttp::Target& target, Deadline deadline,
                     plainhttp::Response& response);
    Failure readHead(Deadline deadline, plainhttp::Response& response, std::int64_t& length,
                     bool& chunked);
    Failure readBody(Deadline deadline, std::int64_t length, bool chunked, std::string& body);
    Failure readChunked(Deadline deadline, std::string& body);
    Failure receive(Deadline deadline, bool& closed);
    Failure readLine(Deadline deadline, std::string& line);
    Failure socketFailure(int error) const;
    // Waits until the connection is ready for `events`; a time-out or a failure.
    Failure waitReady(short events, Deadline deadline) const;
    void closeConnection();

    std::chrono::milliseconds timeout_;
    std::int64_t maxPageBytes_;
    PageSource* other_;
    int socket_ = -1;
    std::string connectedTo_;  // host and port of the open connection
    // Bytes received and not yet used: in_[begin_, end_).
    std::vector<char> in_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace hoofmark
