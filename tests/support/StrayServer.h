// A kept-alive HTTP/1.1 server on a free port of 127.0.0.1 that sends answers no
// request asked for, as a broken server or proxy does: a copy of each answer right
// behind it (before it reads the next request), or a copy of the last answer on
// each idle connection when told. Each connection has a thread of its own.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSystem.h"

namespace hoofmark::testing {

class StrayServer final {
  public:
    enum class Stray { RightAfterEachAnswer, WhenIdle };
    // page: the body for a request target ("/hr/runtime/week.asp?week=601").
    StrayServer(std::function<std::string(const std::string& target)> page, Stray stray);
    ~StrayServer();
    StrayServer(const StrayServer&) = delete;
    StrayServer& operator=(const StrayServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Stray::WhenIdle: sends a copy of its last answer on every connection that
    // waits for a request; returns how many were sent.
    int sendStrays();
    // Connections accepted so far.
    int connections();

  private:
    void serve();
    void answer(Socket connection);
    bool sendAll(Socket connection, const std::string& text);

    std::function<std::string(const std::string&)> page_;
    Stray stray_;
    StopSignal stop_;
    Socket listener_ = kNoSocket;
    int port_ = -1;
    std::mutex mutex_;
    // Idle connections and the answer each sent last.
    std::map<Socket, std::string> idle_;
    int accepted_ = 0;
    std::vector<std::thread> connectionThreads_;
    std::thread thread_;
};

}  // namespace hoofmark::testing
