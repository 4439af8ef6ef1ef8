#include "KeptConnections.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace hoofmark {

namespace {

// How long a connection whose answer has just arrived is watched for more bytes
// before the next request goes on it: a server (or proxy) that sends an extra copy
// of an answer sends it right behind the answer.
constexpr std::chrono::milliseconds kSettle{5};

}  // namespace

int KeptConnections::open(int family, int type, int protocol) {
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd >= 0) sockets_[fd] = Socket{};
    return fd;
}

int KeptConnections::close(int fd) {
    sockets_.erase(fd);
    return ::close(fd);
}

void KeptConnections::received(int fd) {
    if (fd < 0) return;
    const auto socket = sockets_.find(fd);
    if (socket != sockets_.end()) socket->second.lastReceived = Clock::now();
}

KeptConnections::Request KeptConnections::requestGoesOut(const ConnectionEnds& ends) {
    for (auto& [fd, socket] : sockets_) {
        if (!socketHasEnds(fd, ends)) continue;
        const bool kept = socket.requests++ > 0;
        if (!kept) return {fd, false};
        // An answer that arrived a moment ago may have company on its way.
        const auto since = Clock::now() - socket.lastReceived;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kSettle - since);
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(std::max<long>(0, wait.count()))) <= 0) {
            return {fd, false};
        }
        char byte = 0;
        if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
            return {fd, false};  // closed by the server: curl sends the request again
        }
        // The connection is of no more use to anyone.
        ::shutdown(fd, SHUT_RDWR);
        return {fd, true};
    }
    return {};
}

}  // namespace hoofmark
