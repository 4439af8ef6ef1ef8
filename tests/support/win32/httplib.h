// The part of cpp-httplib's server that the tests use, for the Windows build:
// Debian builds cpp-httplib for Linux only (its header there declares, the library
// defines), so the Windows tests serve HTTP/1.1 with this small server of the same
// names on Winsock (HttpServerWin32.cpp). Requests without a body, one thread a
// connection, kept alive until idle for the keep-alive time.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "TestSystem.h"

namespace httplib {

struct Request {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;
    std::multimap<std::string, std::string> params;  // of the query, decoded
    std::multimap<std::string, std::string> headers;
    std::smatch matches;  // of the route's pattern on path
    int remote_port = -1;

    std::string get_param_value(const std::string& key) const;
    std::string get_header_value(const std::string& key) const;
};

class DataSink {
  public:
    std::function<bool(const char* data, std::size_t length)> write;
    std::function<void()> done;
};

using ContentProvider = std::function<bool(std::size_t offset, std::size_t length, DataSink&)>;
using ChunkedContentProvider = std::function<bool(std::size_t offset, DataSink&)>;

struct Response {
    int status = 200;
    std::multimap<std::string, std::string> headers;
    std::string body;
    // A body written as it is made: with its length announced, or in chunks.
    std::size_t content_length = 0;
    ContentProvider provider;
    ChunkedContentProvider chunked_provider;

    void set_header(const std::string& key, const std::string& value);
    void set_content(const std::string& content, const std::string& type);
    void set_redirect(const std::string& url, int status = 302);
    void set_content_provider(std::size_t length, const std::string& type,
                              ContentProvider provider);
    void set_chunked_content_provider(const std::string& type, ChunkedContentProvider provider);
};

class Server {
  public:
    using Handler = std::function<void(const Request&, Response&)>;
    enum class HandlerResponse { Handled, Unhandled };
    using PreRoutingHandler = std::function<HandlerResponse(const Request&, Response&)>;

    Server() = default;
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    Server& Get(const std::string& pattern, Handler handler);
    // Called before the routes; Handled answers the request with what it set.
    Server& set_pre_routing_handler(PreRoutingHandler handler) {
        preRouting_ = std::move(handler);
        return *this;
    }
    void set_keep_alive_timeout(long seconds) { keepAlive_ = std::chrono::seconds(seconds); }
    void set_tcp_nodelay(bool on) { noDelay_ = on; }
    // The port listened on, of a free ones of host; -1 when none.
    int bind_to_any_port(const std::string& host);
    // The tests listen on a free port only: a port named is refused.
    bool bind_to_port(const std::string&, int) { return false; }
    // Serves until stop().
    bool listen_after_bind();
    void stop();

  private:
    void serve(hoofmark::testing::Socket connection);
    bool respond(hoofmark::testing::Socket connection, Request& request, bool& keepAlive);
    bool sendAll(hoofmark::testing::Socket connection, const std::string& text);

    std::vector<std::pair<std::regex, Handler>> routes_;
    PreRoutingHandler preRouting_;
    std::chrono::seconds keepAlive_{5};
    bool noDelay_ = false;
    hoofmark::testing::StopSignal stop_;
    hoofmark::testing::Socket listener_ = hoofmark::testing::kNoSocket;
    std::mutex threadsLock_;
    std::vector<std::thread> threads_;
};

}  // namespace httplib
