// A bare TCP listener on a free port of 127.0.0.1 for tests of broken transfers:
// it reads each connection's request, writes the same bytes back (and, if asked,
// more later or without end) and then ends the connection, with an orderly close
// or with a reset (RST), which an HTTP server library will not do on purpose.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "TestSystem.h"

namespace hoofmark::testing {

class RawServer final {
  public:
    enum class End { Close, Reset };
    // What follows the reply, if anything: `after` once, 20 ms later (a late
    // answer on an idle connection), or again and again as fast as the client
    // reads (a server that never stops), until the client goes.
    enum class After { Once, Forever };

    RawServer(std::string reply, End end, std::string after = {}, After mode = After::Once);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Waits until `count` connections have been answered and ended, at most
    // `within`; false when they were not.
    bool waitForConnectionsEnded(int count, std::chrono::milliseconds within);

  private:
    void serve();
    void answer(Socket connection);

    // Sends text unless the server is stopping; false when it could not.
    bool sendAll(Socket connection, const std::string& text);

    std::string reply_;
    End end_;
    std::string after_;
    After mode_;
    StopSignal stop_;
    Socket listener_ = kNoSocket;
    int port_ = -1;
    std::mutex endedLock_;
    std::condition_variable endedChanged_;
    int ended_ = 0;  // connections answered and ended
    std::thread thread_;
};

}  // namespace hoofmark::testing
