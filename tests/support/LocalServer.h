// A real HTTP server on a free port of 127.0.0.1 for tests, started at once and
// stopped when it goes.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace hoofmark::testing {

class LocalServer final {
  public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    httplib::Server& http() { return server_; }
    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // An address on which nothing listens.
    static std::string closedAddress();

  private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
};

}  // namespace hoofmark::testing
