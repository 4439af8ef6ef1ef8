// A bare TCP listener on a free loopback port for tests of broken transfers.
#include "RawServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace hoofmark::testing {

RawServer::RawServer(std::string reply, End end, std::string after, After mode)
    : reply_(std::move(reply)), end_(end), after_(std::move(after)), mode_(mode) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0 ||
        ::listen(listener_, 8) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    port_ = ntohs(where.sin_port);
    // Listening already: a client may connect before the thread accepts.
    thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    const char stop = 's';
    (void)!::write(stopPipe_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void RawServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
    }
}

void RawServer::answer(int connection) {
    // The whole request first (a GET has no body), so that what follows is the
    // answer to it and not a reset for unread bytes.
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    if (sendAll(connection, reply_) && !after_.empty()) {
        if (mode_ == After::Once) {
            pollfd stop{stopPipe_[0], POLLIN, 0};
            if (::poll(&stop, 1, 20) == 0) sendAll(connection, after_);
        } else {
            while (sendAll(connection, after_)) {
            }
        }
    }
    if (end_ == End::Reset) {
        // A zero linger time makes close() drop the connection with a reset.
        const linger abrupt{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    } else {
        ::shutdown(connection, SHUT_WR);
    }
    ::close(connection);
    {
        std::lock_guard lock(endedLock_);
        ++ended_;
    }
    endedChanged_.notify_all();
}

bool RawServer::waitForConnectionsEnded(int count, std::chrono::milliseconds within) {
    std::unique_lock lock(endedLock_);
    return endedChanged_.wait_for(lock, within, [&] { return ended_ >= count; });
}

bool RawServer::sendAll(int connection, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // Never blocked in send(): a client that stops reading must not keep the
        // server from stopping.
        pollfd fds[2] = {{connection, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents) return false;
        const ssize_t put = ::send(connection, text.data() + written, text.size() - written,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (put <= 0) return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace hoofmark::testing
