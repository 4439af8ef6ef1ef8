// A real HTTP server on a free loopback port for tests.
#include "LocalServer.h"

#include <stdexcept>

#include "TestSystem.h"

namespace hoofmark::testing {

LocalServer::LocalServer() {
    server_.set_keep_alive_timeout(1);  // keeps the stop short while a client holds on
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no free port on 127.0.0.1");
    // Bound means listening: connections wait in the queue until the thread accepts.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

LocalServer::~LocalServer() {
    server_.stop();
    thread_.join();
}

std::string LocalServer::closedAddress() {
    // A port the system hands out and that is closed again at once, never listened on.
    return "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
}

}  // namespace hoofmark::testing
