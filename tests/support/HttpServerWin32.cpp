// The tests' HTTP/1.1 server on Windows, with cpp-httplib's names (win32/httplib.h).
#include <cctype>
#include <cstdio>

#include "httplib.h"

namespace httplib {

namespace {

using hoofmark::testing::Socket;
using hoofmark::testing::Waited;

// Bytes go through unsigned char because std::tolower is undefined for negative values; header
// names are stored and looked up through this, so lookups ignore case.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A query part decoded: "%41" as "A", "+" as a blank.
std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign takes part only when two hex digits follow it; otherwise it is copied as
        // it stands, so "a%2Bb+c%4" gives "a+b c%4".
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // The two digits are read in base 16: "41" is 65, the character 'A'.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Statuses missing from this list still go out with their own number, only with "Unknown" as the
// reason phrase.
const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}

// Parses the request's head (request line and header lines, without the blank
// line); false when it is none.
bool parse(const std::string& head, Request& request) {
    // With no CRLF the whole head is taken as the request line and no header lines follow.
    const std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first + 1);
    // The request line needs at least two blanks, as in "GET /x?a=1 HTTP/1.1"; on false, serve
    // ends the connection.
    if (first == std::string::npos || second == std::string::npos) return false;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    const std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) {
        const std::string query = request.target.substr(question + 1);
        std::size_t at = 0;
        // The loop runs while at is at most the size, so a last pair without a trailing '&' is
        // still read; for "a=1&&b" this gives a as "1" and b as empty, skipping the empty pair
        // between the two '&'.
        while (at <= query.size()) {
            const std::size_t end = std::min(query.find('&', at), query.size());
            const std::string pair = query.substr(at, end - at);
            const std::size_t equals = pair.find('=');
            if (!pair.empty()) {
                request.params.emplace(
                    decoded(pair.substr(0, equals)),
                    equals == std::string::npos ? std::string() : decoded(pair.substr(equals + 1)));
            }
            at = end + 1;
        }
    }
    // Header lines start just past the request line's CRLF.
    std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        const std::size_t end = std::min(head.find("\r\n", at), head.size());
        const std::string field = head.substr(at, end - at);
        const std::size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::size_t value = colon + 1;
            while (value < field.size() && field[value] == ' ') ++value;
            request.headers.emplace(lowered(field.substr(0, colon)), field.substr(value));
        }
        // On the last line end is the head's size, so at steps past it and the loop stops.
        at = end + 2;
    }
    return true;
}

}  // namespace

// An absent key and a key with an empty value both give an empty string.
std::string Request::get_param_value(const std::string& key) const {
    const auto found = params.find(key);
    return found == params.end() ? std::string() : found->second;
}

std::string Request::get_header_value(const std::string& key) const {
    const auto found = headers.find(lowered(key));
    return found == headers.end() ? std::string() : found->second;
}

void Response::set_header(const std::string& key, const std::string& value) {
    headers.emplace(key, value);
}

void Response::set_content(const std::string& content, const std::string& type) {
    body = content;
    set_header("Content-Type", type);
}

void Response::set_redirect(const std::string& url, int redirectStatus) {
    set_header("Location", url);
    status = redirectStatus;
}

// The length given here is what the Content-Length header announces, whatever the provider later
// writes.
void Response::set_content_provider(std::size_t length, const std::string& type,
                                    ContentProvider writer) {
    content_length = length;
    provider = std::move(writer);
    set_header("Content-Type", type);
}

void Response::set_chunked_content_provider(const std::string& type,
                                            ChunkedContentProvider writer) {
    chunked_provider = std::move(writer);
    set_header("Content-Type", type);
}

// Raising the stop signal wakes every wait in this file, so the listening loop and the connection
// threads can end; the listener is closed only if binding got one.
Server::~Server() {
    stop();
    if (listener_ != hoofmark::testing::kNoSocket) hoofmark::testing::closeSocket(listener_);
}

Server& Server::Get(const std::string& pattern, Handler handler) {
    routes_.emplace_back(std::regex(pattern), std::move(handler));
    return *this;
}

// The address is not used: the listener is on loopback with a queue of 64, and any failure there
// becomes -1.
int Server::bind_to_any_port(const std::string&) {
    int port = -1;
    try {
        listener_ = hoofmark::testing::listenOnLoopback(64, port);
    } catch (const std::exception&) {
        return -1;
    }
    return port;
}

// Each accepted connection gets its own thread; once stopped, the loop joins all of them, and they
// end because their waits also watch the stop signal.
bool Server::listen_after_bind() {
    for (;;) {
        const Waited waited = hoofmark::testing::waitFor(listener_, false, stop_);
        if (waited == Waited::Stopped || waited == Waited::Failed) break;
        const Socket connection = hoofmark::testing::acceptConnection(listener_);
        // A failed accept is passed over and listening goes on.
        if (connection == hoofmark::testing::kNoSocket) continue;
        if (noDelay_) hoofmark::testing::setNoDelay(connection);
        std::lock_guard lock(threadsLock_);
        threads_.emplace_back([this, connection] { serve(connection); });
    }
    std::lock_guard lock(threadsLock_);
    for (std::thread& each : threads_) each.join();
    threads_.clear();
    return true;
}

void Server::stop() { stop_.raise(); }

void Server::serve(Socket connection) {
    std::string received;
    char buffer[16 * 1024];
    bool keepAlive = true;
    // The keep-alive time in seconds becomes the idle wait in milliseconds: 1 second gives 1000
    // ms.
    const int idleMs = static_cast<int>(keepAlive_.count() * 1000);
    while (keepAlive) {
        std::size_t end = received.find("\r\n\r\n");
        while (end == std::string::npos) {
            // Waits for a request no longer than the keep-alive time.
            if (hoofmark::testing::waitFor(connection, false, stop_, idleMs) != Waited::Ready) {
                keepAlive = false;
                break;
            }
            const long got = hoofmark::testing::receiveSome(connection, buffer, sizeof buffer);
            if (got <= 0) {
                keepAlive = false;
                break;
            }
            received.append(buffer, static_cast<std::size_t>(got));
            end = received.find("\r\n\r\n");
        }
        if (!keepAlive) break;
        Request request;
        const bool parsed = parse(received.substr(0, end), request);
        // Only the head and its blank line are removed, so bytes of a following request that came
        // in the same read stay for the next round.
        received.erase(0, end + 4);
        if (!parsed) break;
        request.remote_port = hoofmark::testing::peerPort(connection);
        // respond gives false whenever the connection must not carry another request.
        if (!respond(connection, request, keepAlive)) break;
    }
    // Sending is shut down before closing, so the client sees an orderly end after the last reply.
    hoofmark::testing::shutdownSending(connection);
    hoofmark::testing::closeSocket(connection);
}

bool Server::respond(Socket connection, Request& request, bool& keepAlive) {
    Response response;
    // A pre-routing handler answers first; only a Handled result skips the routes.
    bool routed = preRouting_ && preRouting_(request, response) == Server::HandlerResponse::Handled;
    // Only GET requests are routed: the first route, in order of registration, whose pattern
    // matches the whole path wins, and its captures are left in request.matches.
    if (!routed && request.method == "GET") {
        for (auto& [pattern, handler] : routes_) {
            if (std::regex_match(request.path, request.matches, pattern)) {
                handler(request, response);
                routed = true;
                break;
            }
        }
    }
    // With no route the answer is 404 with an empty body.
    if (!routed) response.status = 404;
    if (lowered(request.get_header_value("Connection")) == "close") keepAlive = false;

    std::string head =
        "HTTP/1.1 " + std::to_string(response.status) + " " + reasonOf(response.status) + "\r\n";
    for (const auto& [key, value] : response.headers) head += key + ": " + value + "\r\n";
    // The body is framed either by chunks or by a Content-Length taken from the provider's
    // announced length or from the stored body's size.
    if (response.chunked_provider) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        const std::size_t length =
            response.provider ? response.content_length : response.body.size();
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    head += keepAlive ? "Connection: Keep-Alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!response.provider && !response.chunked_provider) {
        // A stored body goes out with the head in one send.
        return sendAll(connection, head + response.body) && keepAlive;
    }
    if (!sendAll(connection, head)) return false;

    bool done = false;
    bool writeFailed = false;
    std::size_t offset = 0;
    DataSink sink;
    if (response.chunked_provider) {
        // Each chunk starts with its size in hex and CRLF: 300 bytes give "12c\r\n". A zero-length
        // write sends nothing, because an empty chunk would end the body; only done ends it.
        sink.write = [&](const char* data, std::size_t length) {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", length);
            if (length == 0) return true;
            writeFailed =
                writeFailed || !sendAll(connection, size + std::string(data, length) + "\r\n");
            offset += length;
            return !writeFailed;
        };
        sink.done = [&] {
            done = true;
            // done sends the empty last chunk that tells the client the body is complete.
            writeFailed = writeFailed || !sendAll(connection, "0\r\n\r\n");
        };
        // The provider is called again with the bytes sent so far until it calls done or a write
        // fails.
        while (!done && !writeFailed) {
            // A provider that gives up ends the connection mid-body.
            if (!response.chunked_provider(offset, sink)) return false;
        }
    } else {
        sink.write = [&](const char* data, std::size_t length) {
            writeFailed = writeFailed || !sendAll(connection, std::string(data, length));
            offset += length;
            return !writeFailed;
        };
        sink.done = [&] { done = true; };
        // Without chunks the body ends once the announced length is reached, even if done was
        // never called.
        while (offset < response.content_length && !done && !writeFailed) {
            // A provider that gives up leaves the body shorter than its Content-Length, and the
            // connection is closed.
            if (!response.provider(offset, response.content_length - offset, sink)) return false;
        }
    }
    return !writeFailed && keepAlive;
}

// Before each send the socket must be writable or the server stopped; a partial send moves on by
// what was written, and a stop ends the loop instead of blocking.
bool Server::sendAll(Socket connection, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        if (hoofmark::testing::waitFor(connection, true, stop_) != Waited::Ready) return false;
        const long put =
            hoofmark::testing::sendSome(connection, text.data() + written, text.size() - written);
        if (put < 0) return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace httplib
