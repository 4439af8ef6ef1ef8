// A kept-alive HTTP/1.1 server that sends answers nobody asked for.
#include "StrayServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace hoofmark::testing {

StrayServer::StrayServer(std::function<std::string(const std::string&)> page, Stray stray)
    : page_(std::move(page)), stray_(stray) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0 ||
        ::listen(listener_, 16) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    port_ = ntohs(where.sin_port);
    thread_ = std::thread([this] { serve(); });
}

StrayServer::~StrayServer() {
    const char stop = 's';
    (void)!::write(stopPipe_[1], &stop, 1);
    thread_.join();
    for (std::thread& each : connectionThreads_) each.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

int StrayServer::sendStrays() {
    std::lock_guard lock(mutex_);
    int sent = 0;
    for (auto& [connection, last] : idle_) {
        if (!last.empty() && sendAll(connection, last)) ++sent;
        last.clear();  // once an idle spell
    }
    return sent;
}

int StrayServer::connections() {
    std::lock_guard lock(mutex_);
    return accepted_;
}

void StrayServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        const int noDelay = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::lock_guard lock(mutex_);
        ++accepted_;
        connectionThreads_.emplace_back([this, connection] { answer(connection); });
    }
}

void StrayServer::answer(int connection) {
    std::string received;
    char buffer[4096];
    for (;;) {
        const std::size_t end = received.find("\r\n\r\n");
        if (end == std::string::npos) {
            pollfd fds[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
            if (fds[1].revents) break;
            const ssize_t got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // "GET /target HTTP/1.1"
        const std::size_t targetStart = received.find(' ') + 1;
        const std::string target =
            received.substr(targetStart, received.find(' ', targetStart) - targetStart);
        received.erase(0, end + 4);
        const std::string body = page_(target);
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        std::lock_guard lock(mutex_);
        idle_.erase(connection);
        if (!sendAll(connection, reply)) break;
        if (stray_ == Stray::RightAfterEachAnswer) {
            // A write of its own, right behind the answer.
            if (!sendAll(connection, reply)) break;
        } else {
            idle_[connection] = reply;
        }
    }
    std::lock_guard lock(mutex_);
    idle_.erase(connection);
    ::close(connection);
}

bool StrayServer::sendAll(int connection, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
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
