// The command line's HTTP client.
#include "PlainHttpClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace hoofmark {
namespace {

using Clock = std::chrono::steady_clock;

// fetch follows at most this many redirects; the next one is refused with a failure.
constexpr int kMaxRedirects = 20;
// The status line and headers of an answer; a game server's are a few hundred bytes.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// Size of the receive buffer, four times kMaxHeadBytes, so a whole head always fits with room left
// for reading.
constexpr std::size_t kReceiveBytes = 256 * 1024;
constexpr const char* kGarbled = "the game server's answer was not valid HTTP";

// Fetchable addresses are parsed and fetched here, ForOthers go to the other page source when one
// is given, and Invalid ones fail at once.
enum class AddressKind { Fetchable, ForOthers, Invalid };

bool isSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}
// Only letters, digits, hyphen and dot: a host with anything else (an underscore, a percent
// escape) is left to the other source.
bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}
// Characters allowed between brackets; the dot admits an IPv6 address ending in IPv4 form.
bool isHexAddressChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

// ASCII only, whatever the locale, as header names and schemes need.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Spaces and tabs go from both ends, a CR only from the end, so the value of a CRLF header line
// comes out without its "\r".
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether a comma-separated header value holds the token, in any case.
bool hasToken(std::string_view value, std::string_view token) {
    // Each comma-separated item is trimmed and compared: "Keep-Alive, Upgrade" holds "upgrade".
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        if (equalsIgnoringCase(trimmed(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// The scheme of an absolute address ("http" of "http://..."), empty when it has none.
std::string_view schemeOf(std::string_view address) {
    const std::size_t end = address.find_first_of(":/?#");
    if (end == std::string_view::npos || end == 0 || address[end] != ':') return {};
    const std::string_view scheme = address.substr(0, end);
    if (!std::all_of(scheme.begin(), scheme.end(), isSchemeChar)) return {};
    return scheme;
}

}  // namespace

namespace plainhttp {

// Where a request goes.
struct Target {
    std::string host;        // name or address, without brackets
    std::string port;        // digits
    std::string hostHeader;  // host[:port] as the address gives it
    std::string path;        // path and query, at least "/"
};

struct Response {
    int status = 0;
    std::string reason;
    std::string location;
    bool keepAlive = false;  // the connection may carry the next request
    std::string body;
};

}  // namespace plainhttp

namespace {

using plainhttp::Response;
using plainhttp::Target;

// Fills `target` only when it returns Fetchable; every other result leaves it as it was.
AddressKind parseAddress(std::string_view address, Target& target) {
    const std::string_view scheme = schemeOf(address);
    // "mailto:x" has a scheme but no "//" after it, and is Invalid here rather than handed on.
    if (scheme.empty() || address.substr(scheme.size(), 3) != "://") return AddressKind::Invalid;
    // Blanks, control characters and bytes beyond ASCII need escaping first.
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Checked before the scheme, so such an address goes to the other source even when it
        // starts with http.
        if (byte <= ' ' || byte >= 0x7f) return AddressKind::ForOthers;
    }
    // https and every other scheme go to the other source.
    if (!equalsIgnoringCase(scheme, "http")) return AddressKind::ForOthers;

    std::string_view rest = address.substr(scheme.size() + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view path =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    // The fragment never goes to the server.
    path = path.substr(0, path.find('#'));
    // An address with user information ("user@host") is left to the other source.
    if (authority.find('@') != std::string_view::npos) return AddressKind::ForOthers;

    std::string_view host;
    std::string_view port;
    bool bracketed = false;
    // "[::1]:8080" gives host "::1" and port "8080"; text after "]" that does not start with ':'
    // is Invalid.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return AddressKind::Invalid;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return AddressKind::Invalid;
        if (!after.empty()) port = after.substr(1);
        if (!std::all_of(host.begin(), host.end(), isHexAddressChar)) return AddressKind::ForOthers;
        bracketed = true;
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
        if (!std::all_of(host.begin(), host.end(), isHostChar)) return AddressKind::ForOthers;
    }
    if (host.empty()) return AddressKind::Invalid;
    if (!port.empty()) {
        int number = 0;
        // The port must be all digits in 1..65535: from_chars stops at a sign or letter, and "-1"
        // parses but is below 1; "8a" and "70000" are Invalid.
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (error != std::errc() || end != port.data() + port.size() || number < 1 ||
            number > 65535) {
            return AddressKind::Invalid;
        }
    }

    target.host.assign(host);
    // 80 when the address names no port; otherwise the digits as given.
    target.port = port.empty() ? "80" : std::string(port);
    // The Host header keeps the brackets and the port exactly as the address wrote them, and
    // leaves out a port that was not written.
    target.hostHeader = bracketed ? "[" + std::string(host) + "]" : std::string(host);
    if (!port.empty()) target.hostHeader += ":" + std::string(port);
    if (path.empty()) {
        target.path = "/";
    } else if (path.front() == '?') {
        target.path = "/" + std::string(path);
    } else {
        target.path.assign(path);
    }
    return AddressKind::Fetchable;
}

// The address a redirect leads to, from the Location header of an answer to a
// request for `from`.
std::string redirectAddress(const Target& from, std::string_view location) {
    if (!schemeOf(location).empty()) return std::string(location);
    if (location.substr(0, 2) == "//") return "http:" + std::string(location);
    const std::string origin = "http://" + from.hostHeader;
    if (!location.empty() && location.front() == '/') return origin + std::string(location);
    // The current path without its query: for "/a/x?y" this is "/a/x", so "?z" gives "/a/x?z" and
    // "b" gives "/a/b".
    const std::string_view path = std::string_view(from.path).substr(0, from.path.find('?'));
    if (!location.empty() && location.front() == '?') {
        return origin + std::string(path) + std::string(location);
    }
    return origin + std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location);
}

enum class Wait { Ready, TimedOut, Failed };

// Waits until the socket is ready for `events` or the deadline has passed.
Wait waitFor(int socket, short events, Clock::time_point deadline) {
    // The time left is worked out again on each pass, so a poll interrupted by a signal (EINTR)
    // does not stretch the deadline.
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return Wait::TimedOut;
        // Rounded up, so less than a millisecond left still waits 1 ms rather than polling with 0
        // over and over.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd watched{socket, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(ms, INT_MAX)));
        if (ready > 0) return Wait::Ready;  // an error or a hang-up shows in the next call
        if (ready < 0 && errno != EINTR) return Wait::Failed;
    }
}

// The length of the head at the start of `text` (status line, header lines and
// the empty line that ends them), searched from `from`; 0 when it is not complete.
std::size_t headLength(std::string_view text, std::size_t from) {
    // Finds a blank line after any newline, bare or CRLF: in "HTTP/1.1 200 OK\r\n\r\nbody" the
    // first newline is at 16 and "\r\n" at 17, so the head is 19 bytes.
    for (std::size_t at = from; (at = text.find('\n', at)) != text.npos;) {
        ++at;
        if (at < text.size() && text[at] == '\n') return at + 1;
        if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n') return at + 2;
    }
    return 0;
}

// Only these statuses are followed; 300, 304 and 305 are returned like any other non-2xx.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

PlainHttpClient::PlainHttpClient(std::chrono::milliseconds timeout, std::int64_t maxPageBytes,
                                 PageSource* other)
    : timeout_(timeout), maxPageBytes_(maxPageBytes), other_(other) {}

PlainHttpClient::~PlainHttpClient() { closeConnection(); }

FetchResult PlainHttpClient::fetch(const std::string& address) {
    // One deadline covers the whole fetch: every redirect, connection and read shares it.
    const Deadline deadline = Clock::now() + timeout_;
    std::string current = address;
    for (int redirects = 0;; ++redirects) {
        Target target;
        switch (parseAddress(current, target)) {
            case AddressKind::Fetchable:
                break;
            case AddressKind::ForOthers:
                // A redirect can lead here too, for example to an https address.
                if (other_) return other_->fetch(current);
                return FetchResult{{}, "this client fetches only plain http:// addresses"};
            case AddressKind::Invalid:
                return FetchResult{{}, fetchfailure::kInvalidAddress};
        }
        Response response;
        std::string failure = get(target, deadline, response);
        if (!failure.empty()) return FetchResult{{}, std::move(failure)};
        // A redirect without a Location falls through to the status check and fails as that
        // status.
        if (isRedirect(response.status) && !response.location.empty()) {
            // At this point 20 redirects have already been followed.
            if (redirects == kMaxRedirects) {
                return FetchResult{{},
                                   "the game server sent the request on to another address more "
                                   "than " +
                                       std::to_string(kMaxRedirects) + " times"};
            }
            current = redirectAddress(target, response.location);
            continue;
        }
        // Anything outside 2xx is a failure, 101 included.
        if (response.status < 200 || response.status > 299) {
            return FetchResult{{}, fetchfailure::httpStatus(response.status, response.reason)};
        }
        return FetchResult{std::move(response.body), {}};
    }
}

std::string PlainHttpClient::get(const Target& target, Deadline deadline, Response& response) {
    const std::string server = target.host + ' ' + target.port;
    for (;;) {
        // A connection is reused only for the same host and port strings as the address gave them.
        bool reused = socket_ >= 0 && connectedTo_ == server;
        if (reused) {
            // Anything readable on an idle connection (a late answer such as 408, or
            // its end) means it cannot carry the next request.
            pollfd idle{socket_, POLLIN, 0};
            // A zero timeout only checks the idle socket; a poll error (-1) counts as readable
            // too, so the socket is not reused.
            if (::poll(&idle, 1, 0) != 0) reused = false;
        }
        if (!reused) {
            closeConnection();
            std::string failure = connectTo(target, deadline);
            if (!failure.empty()) return failure;
            connectedTo_ = server;
        }
        // On success the response and the unread buffer state belong to this connection until the
        // next call.
        const Failure failure = exchange(target, deadline, response);
        if (failure.cause.empty()) {
            // The server did not promise to keep the connection, or the body had no known end.
            if (!response.keepAlive) closeConnection();
            return {};
        }
        closeConnection();
        // A server may close a connection that waited between two pages: the page
        // is asked for once more on a new connection.
        if (!reused || !failure.beforeAnswer) return failure.cause;
        // readHead may have filled part of the response before it failed.
        response = Response{};
    }
}

std::string PlainHttpClient::connectTo(const Target& target, Deadline deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is always digits, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int looked = ::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found);
    // With EAI_SYSTEM the cause is in errno.
    if (looked == EAI_SYSTEM) return socketFailure(errno).cause;
    if (looked != 0) return fetchfailure::kHostNotFound;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

    // Counted first so that each address can be given its share of the time left.
    std::size_t left = 0;  // addresses not tried yet
    for (const addrinfo* address = found; address; address = address->ai_next) ++left;
    bool refused = false;
    int lastError = 0;
    for (const addrinfo* address = found; address; address = address->ai_next, --left) {
        // Non-blocking, so connect cannot wait past the deadline; close-on-exec so a child process
        // does not inherit the socket.
        const int candidate =
            ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                     address->ai_protocol);
        if (candidate < 0) {
            lastError = errno;
            continue;
        }
        int error = ::connect(candidate, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            // An address that does not answer (an IPv6 route that goes nowhere, say)
            // leaves the others their share of the time.
            const Clock::time_point now = Clock::now();
            // With 9 s left and 3 addresses untried, this one gets 3 s; the last address gets all
            // that remains.
            const Deadline tryUntil =
                left > 1 ? now + (deadline - now) / static_cast<int>(left) : deadline;
            const Wait wait = waitFor(candidate, POLLOUT, tryUntil);
            socklen_t size = sizeof error;
            if (wait == Wait::TimedOut) {
                ::close(candidate);
                // Only the last address, or a deadline that has passed, turns a slow address into
                // a timeout for the whole fetch.
                if (left == 1 || Clock::now() >= deadline) return fetchfailure::timedOut(timeout_);
                lastError = ETIMEDOUT;
                continue;
            }
            // Once the socket is writable, SO_ERROR holds the result of the connect.
            if (wait == Wait::Failed ||
                ::getsockopt(candidate, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                error = errno;
            }
        }
        if (error == 0) {
            // The request goes out in one piece; nothing waits for more to send.
            const int on = 1;
            ::setsockopt(candidate, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            socket_ = candidate;
            return {};
        }
        ::close(candidate);
        // A refusal is reported above any other cause, even when a later address fails in another
        // way.
        if (error == ECONNREFUSED) {
            refused = true;
        } else {
            lastError = error;
        }
    }
    if (refused) return fetchfailure::kRefused;
    return "the game server could not be reached: " + std::string(std::strerror(lastError));
}

PlainHttpClient::Failure PlainHttpClient::exchange(const Target& target, Deadline deadline,
                                                   Response& response) {
    // One GET that asks for the connection to stay open, so the next page can skip a new connect.
    const std::string request = "GET " + target.path + " HTTP/1.1\r\nHost: " + target.hostHeader +
                                "\r\nUser-Agent: hoofmark-cli\r\nAccept: */*\r\n"
                                // Compressing a week page costs a server far more time than
                                // sending it.
                                "Accept-Encoding: identity\r\nConnection: keep-alive\r\n\r\n";
    // send may take only part of the request; MSG_NOSIGNAL makes a closed peer give EPIPE instead
    // of a signal.
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t put =
            ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (Failure failure = waitReady(POLLOUT, deadline); !failure.cause.empty()) {
                return failure;
            }
        } else if (errno != EINTR) {
            return socketFailure(errno);
        }
    }
    // The buffer starts empty for each answer; a reused connection was idle, so nothing unread is
    // lost.
    begin_ = end_ = 0;
    // -1 means no length is known yet.
    std::int64_t length = -1;
    bool chunked = false;
    Failure failure = readHead(deadline, response, length, chunked);
    if (failure.cause.empty()) failure = readBody(deadline, length, chunked, response.body);
    if (!failure.cause.empty()) return failure;
    // Bytes beyond the answer: the connection is out of step and is not used again.
    if (begin_ != end_) response.keepAlive = false;
    return {};
}

PlainHttpClient::Failure PlainHttpClient::readHead(Deadline deadline, Response& response,
                                                   std::int64_t& length, bool& chunked) {
    // Once any bytes have arrived, a failure no longer counts as before the answer, and get does
    // not ask again.
    bool received = false;  // anything of an answer, an interim one included
    for (;;) {
        // The head ends at the first empty line.
        std::size_t headEnd = 0;
        // Receives until the head is complete, rescanning only the new bytes and the last two old
        // ones.
        for (std::size_t from = 0;;) {
            const std::string_view have(in_.data() + begin_, end_ - begin_);
            headEnd = headLength(have, from);
            if (headEnd > 0) break;
            // A head over 64 KiB is refused, which also keeps the buffer's room for receive().
            if (have.size() > kMaxHeadBytes) return Failure{kGarbled};
            // Rescanning from two bytes back finds an end split across two receives: with
            // "...\r\n\r" buffered and "\n" arriving next, the search starts at that earlier "\n".
            from = have.size() > 2 ? have.size() - 2 : 0;
            bool closed = false;
            Failure failure = receive(deadline, closed);
            // A close before the head is complete counts as cut short before the answer, which get
            // may retry.
            if (closed) failure = Failure{fetchfailure::kCutShort, true};
            if (!failure.cause.empty()) {
                failure.beforeAnswer = failure.beforeAnswer && !received;
                return failure;
            }
            received = true;
        }
        // headLength counted from begin_; from here on headEnd is an offset into in_.
        headEnd += begin_;

        const std::string_view head(in_.data() + begin_, headEnd - begin_);
        // The bytes after the head, the start of the body, stay in the buffer for readBody.
        begin_ = headEnd;
        std::size_t lineEnd = head.find('\n');
        const std::string_view statusLine = trimmed(head.substr(0, lineEnd));
        // "HTTP/1.1 200 OK"
        if (statusLine.substr(0, 5) != "HTTP/" || statusLine.size() < 12 || statusLine[8] != ' ' ||
            (statusLine.size() > 12 && statusLine[12] != ' ')) {
            return Failure{kGarbled};
        }
        const auto [end, error] =
            std::from_chars(statusLine.data() + 9, statusLine.data() + 12, response.status);
        // Three digits only: "1 2" stops early and "-12" is below 100, both refused.
        if (error != std::errc() || end != statusLine.data() + 12 || response.status < 100) {
            return Failure{kGarbled};
        }
        response.reason =
            std::string(trimmed(statusLine.substr(std::min<std::size_t>(12, statusLine.size()))));
        // An HTTP/1.0 answer keeps the connection only when it says keep-alive.
        const bool http10 = statusLine.substr(0, 8) == "HTTP/1.0";
        bool close = false;
        bool keepAlive = false;
        // Reset for each head, since interim answers loop back here.
        length = -1;
        chunked = false;
        bool otherCoding = false;
        while (lineEnd != std::string_view::npos) {
            const std::size_t start = lineEnd + 1;
            lineEnd = head.find('\n', start);
            // The last line goes to the end of the head.
            const std::string_view line = head.substr(start, lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;  // the empty line that ends the head
            const std::string_view name = trimmed(line.substr(0, colon));
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (equalsIgnoringCase(name, "Content-Length")) {
                std::int64_t announced = -1;
                const auto [valueEnd, valueError] =
                    std::from_chars(value.data(), value.data() + value.size(), announced);
                // A second Content-Length with the same value is accepted; a differing one makes
                // the answer garbled.
                if (valueError != std::errc() || valueEnd != value.data() + value.size() ||
                    announced < 0 || (length >= 0 && length != announced)) {
                    return Failure{kGarbled};
                }
                length = announced;
            } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
                // Only the last coding decides: "gzip, chunked" is chunked, and "gzip" alone is
                // another coding.
                const std::size_t lastComma = value.rfind(',');
                const std::string_view last =
                    trimmed(lastComma == value.npos ? value : value.substr(lastComma + 1));
                chunked = equalsIgnoringCase(last, "chunked");
                otherCoding = !chunked && !equalsIgnoringCase(value, "identity");
            } else if (equalsIgnoringCase(name, "Connection")) {
                // Repeated Connection headers add up.
                close = close || hasToken(value, "close");
                keepAlive = keepAlive || hasToken(value, "keep-alive");
            } else if (equalsIgnoringCase(name, "Location")) {
                response.location = std::string(value);
            }
        }
        // An interim answer ("100 Continue") comes before the real one.
        if (response.status < 200 && response.status != 101) {
            response = Response{};
            continue;
        }
        // Chunked framing overrides any Content-Length.
        if (chunked) {
            length = -1;
        } else if (otherCoding) {
            length = -1;  // no length that can be trusted: the body ends with the connection
        }
        // These answers have no body, whatever their headers say.
        if (response.status == 204 || response.status == 304 || response.status == 101) {
            length = 0;
            chunked = false;
        }
        // HTTP/1.1 keeps the connection unless it says close, and only when the body has a known
        // end; 101 never keeps it.
        response.keepAlive =
            (http10 ? keepAlive : !close) && (chunked || length >= 0) && response.status != 101;
        return {};
    }
}

PlainHttpClient::Failure PlainHttpClient::readBody(Deadline deadline, std::int64_t length,
                                                   bool chunked, std::string& body) {
    Failure failure;
    if (chunked) {
        failure = readChunked(deadline, body);
    } else if (length > maxPageBytes_) {
        failure = Failure{fetchfailure::tooLarge(maxPageBytes_)};
    } else if (length >= 0) {
        // Straight into the page, without a copy through the buffer.
        const auto size = static_cast<std::size_t>(length);
        // Sized once, then filled from the buffer and straight from the socket.
        body.resize(size);
        std::size_t got = std::min(size, end_ - begin_);
        if (got > 0) std::memcpy(body.data(), in_.data() + begin_, got);
        begin_ += got;
        while (got < size) {
            // Checked on each pass, since data that keeps arriving never reaches waitReady's
            // timeout.
            if (Clock::now() >= deadline) {
                failure = Failure{fetchfailure::timedOut(timeout_)};
                break;
            }
            const ssize_t read = ::recv(socket_, body.data() + got, size - got, 0);
            if (read > 0) {
                got += static_cast<std::size_t>(read);
            } else if (read == 0) {
                failure = Failure{fetchfailure::kCutShort};
                break;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                failure = waitReady(POLLIN, deadline);
                if (!failure.cause.empty()) break;
            } else if (errno != EINTR) {
                failure = socketFailure(errno);
                break;
            }
        }
    } else {
        // No length: the body ends when the server closes the connection.
        for (;;) {
            body.append(in_.data() + begin_, end_ - begin_);
            begin_ = end_;
            if (static_cast<std::int64_t>(body.size()) > maxPageBytes_) {
                failure = Failure{fetchfailure::tooLarge(maxPageBytes_)};
                break;
            }
            bool closed = false;
            failure = receive(deadline, closed);
            // A close is the normal end here, so closed ends the body without a failure.
            if (closed || !failure.cause.empty()) break;
        }
    }
    // Part of the answer had arrived: asking again would not be safe to hide.
    failure.beforeAnswer = false;
    return failure;
}

PlainHttpClient::Failure PlainHttpClient::readChunked(Deadline deadline, std::string& body) {
    std::string line;
    for (;;) {
        if (Failure failure = readLine(deadline, line); !failure.cause.empty()) return failure;
        // "1f4" or "1f4;name=value"
        const std::string_view digits = trimmed(std::string_view(line).substr(0, line.find(';')));
        std::uint64_t size = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return Failure{kGarbled};
        }
        // The size-0 chunk ends the body; trailer lines are read and thrown away.
        if (size == 0) {
            // Trailer fields, if any, up to an empty line.
            do {
                if (Failure failure = readLine(deadline, line); !failure.cause.empty()) {
                    return failure;
                }
            } while (!line.empty());
            return {};
        }
        // Compared by subtraction so a huge size cannot overflow: with a limit of 1000 and 900
        // bytes held, a chunk over 100 bytes is refused.
        if (size > static_cast<std::uint64_t>(maxPageBytes_) - body.size()) {
            return Failure{fetchfailure::tooLarge(maxPageBytes_)};
        }
        // Takes what the buffer holds, receiving more only when it is empty.
        while (size > 0) {
            if (begin_ == end_) {
                bool closed = false;
                Failure failure = receive(deadline, closed);
                if (closed) failure = Failure{fetchfailure::kCutShort};
                if (!failure.cause.empty()) return failure;
            }
            const std::size_t take = std::min<std::uint64_t>(size, end_ - begin_);
            body.append(in_.data() + begin_, take);
            begin_ += take;
            size -= take;
        }
        if (Failure failure = readLine(deadline, line); !failure.cause.empty()) return failure;
        // Each chunk's data must be followed by an empty line.
        if (!line.empty()) return Failure{kGarbled};
    }
}

PlainHttpClient::Failure PlainHttpClient::readLine(Deadline deadline, std::string& line) {
    // scanned marks where the search for '\n' resumes, so bytes already searched are not searched
    // again.
    for (std::size_t scanned = begin_;;) {
        const char* newline =
            scanned < end_
                ? static_cast<const char*>(std::memchr(in_.data() + scanned, '\n', end_ - scanned))
                : nullptr;
        if (newline) {
            const std::size_t lineEnd = static_cast<std::size_t>(newline - in_.data());
            line.assign(in_.data() + begin_, lineEnd - begin_);
            // The line comes back without its "\n" or "\r\n".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            begin_ = lineEnd + 1;
            return {};
        }
        // A line over 64 KiB is refused, which keeps receive()'s room guarantee.
        if (end_ - begin_ > kMaxHeadBytes) return Failure{kGarbled};
        const std::size_t offset = end_ - begin_;
        bool closed = false;
        Failure failure = receive(deadline, closed);
        if (closed) failure = Failure{fetchfailure::kCutShort};
        if (!failure.cause.empty()) return failure;
        scanned = begin_ + offset;  // receive() may have moved the unread bytes
    }
}

PlainHttpClient::Failure PlainHttpClient::receive(Deadline deadline, bool& closed) {
    closed = false;
    // An empty buffer starts again at the front.
    if (begin_ == end_) begin_ = end_ = 0;
    // Allocated on first use, then kept for every answer on this client.
    if (in_.empty()) in_.resize(kReceiveBytes);
    // A full buffer moves its unread bytes to the front. There is always room then:
    // no caller leaves more than a head's worth (64 KB) unread.
    if (end_ == in_.size()) {
        std::memmove(in_.data(), in_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    for (;;) {
        // A server that never stops sending (header after header, say) still
        // meets the deadline.
        if (Clock::now() >= deadline) return Failure{fetchfailure::timedOut(timeout_)};
        // Non-blocking: EAGAIN sends the loop to wait for data.
        const ssize_t read = ::recv(socket_, in_.data() + end_, in_.size() - end_, 0);
        if (read > 0) {
            end_ += static_cast<std::size_t>(read);
            return {};
        }
        // An orderly close is not a failure here; each caller decides whether it ends the body or
        // cuts the answer short.
        if (read == 0) {
            closed = true;
            return {};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (Failure failure = waitReady(POLLIN, deadline); !failure.cause.empty()) {
                return failure;
            }
        } else if (errno != EINTR) {
            return socketFailure(errno);
        }
    }
}

PlainHttpClient::Failure PlainHttpClient::waitReady(short events, Deadline deadline) const {
    switch (waitFor(socket_, events, deadline)) {
        case Wait::Ready:
            return {};
        case Wait::TimedOut:
            return Failure{fetchfailure::timedOut(timeout_)};
        case Wait::Failed:
            break;
    }
    // poll's errno after Wait::Failed.
    return socketFailure(errno);
}

PlainHttpClient::Failure PlainHttpClient::socketFailure(int error) const {
    // These mean the server dropped the connection; beforeAnswer lets get ask once more when a
    // reused connection fails this way before any answer.
    if (error == ECONNRESET || error == EPIPE || error == ECONNABORTED) {
        return Failure{fetchfailure::kCutShort, true};
    }
    return Failure{"the connection to the game server failed: " +
                   std::string(std::strerror(error))};
}

// Can be called on a closed client; clearing connectedTo_ and the buffer makes the next get
// connect anew.
void PlainHttpClient::closeConnection() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    connectedTo_.clear();
    begin_ = end_ = 0;
}

}  // namespace hoofmark
