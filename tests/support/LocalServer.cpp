// A real HTTP server on a free loopback port for tests.
#include "LocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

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
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(where.sin_port));
}

}  // namespace hoofmark::testing
