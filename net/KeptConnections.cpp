#include "KeptConnections.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace hoofmark {

namespace {

// How long a connection whose answer has just arrived is watched for more bytes
// before the next request goes on it: a server (or proxy) that sends an extra copy
// of an answer sends it right behind the answer.
constexpr std::chrono::milliseconds kSettle{5};

// How soon after an answer bytes behind it cast doubt on it: a late stray and the
// true answer behind it come within a server's reply; an idle server's notice
// comes when its keep-alive time runs out, seconds later.
constexpr std::chrono::seconds kDoubtful{1};

// Whether bytes wait to be read on socket `fd`, watched for up to `wait`.
bool holdsBytes(int fd, std::chrono::milliseconds wait) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(std::max<long>(0, wait.count()))) <= 0) {
        return false;
    }
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

}  // namespace

int KeptConnections::open(int family, int type, int protocol) {
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd >= 0) sockets_[fd] = Socket{};
    return fd;
}

int KeptConnections::close(int fd) {
    // curl closes a kept connection that holds bytes before it would reuse it
    // (bytes of an answer given up on are that answer's own).
    const auto socket = sockets_.find(fd);
    if (socket != sockets_.end()) {
        if (!socket->second.waiting && !socket->second.answered.empty() &&
            holdsBytes(fd, std::chrono::milliseconds(0))) {
            doubt(socket->second);
        }
        sockets_.erase(socket);
    }
    return ::close(fd);
}

void KeptConnections::answered(int fd) {
    const auto socket = sockets_.find(fd);
    if (socket == sockets_.end()) return;
    socket->second.waiting = false;
    socket->second.answered.push_back(socket->second.address);
    socket->second.answeredAt = Clock::now();
}

void KeptConnections::doubt(Socket& socket) {
    if (Clock::now() - socket.answeredAt < kDoubtful) {
        doubtful_.insert(doubtful_.end(), socket.answered.begin(), socket.answered.end());
    }
    socket.answered.clear();
}

std::vector<std::string> KeptConnections::takeDoubtful(bool lookNow) {
    if (lookNow) {
        for (auto& [fd, socket] : sockets_) {
            // An answer that arrived a moment ago may have company on its way.
            const auto since = Clock::now() - socket.lastReceived;
            if (!socket.waiting && !socket.answered.empty() &&
                holdsBytes(fd, std::chrono::ceil<std::chrono::milliseconds>(kSettle - since))) {
                doubt(socket);
            }
        }
    }
    return std::exchange(doubtful_, {});
}

void KeptConnections::received(int fd) {
    if (fd < 0) return;
    const auto socket = sockets_.find(fd);
    if (socket != sockets_.end()) socket->second.lastReceived = Clock::now();
}

KeptConnections::Request KeptConnections::requestGoesOut(const ConnectionEnds& ends,
                                                         const std::string& address) {
    for (auto& [fd, socket] : sockets_) {
        if (!socketHasEnds(fd, ends)) continue;
        const bool kept = socket.requests++ > 0;
        // An answer that arrived a moment ago may have company on its way. (A
        // connection the server closed holds no bytes: curl sends the request again.)
        const auto since = Clock::now() - socket.lastReceived;
        if (!kept ||
            !holdsBytes(fd, std::chrono::ceil<std::chrono::milliseconds>(kSettle - since))) {
            socket.address = address;
            socket.waiting = true;
            return {fd, false};
        }
        // The connection is of no more use to anyone, and its last answer in doubt.
        doubt(socket);
        ::shutdown(fd, SHUT_RDWR);
        return {fd, true};
    }
    return {};
}

}  // namespace hoofmark
