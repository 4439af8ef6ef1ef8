// A kept-alive HTTP/1.1 server that sends answers nobody asked for.
#include "StrayServer.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace hoofmark::testing {

StrayServer::StrayServer(std::function<std::string(const std::string&)> page, Stray stray)
    : page_(std::move(page)), stray_(stray) {
    listener_ = listenOnLoopback(16, port_);
    thread_ = std::thread([this] { serve(); });
}

StrayServer::~StrayServer() {
    stop_.raise();
    thread_.join();
    for (std::thread& each : connectionThreads_) each.join();
    closeSocket(listener_);
}

int StrayServer::sendStrays() {
    std::lock_guard lock(mutex_);
    // A client that keeps no connection may still be closing its last one (WinHTTP
    // closes a socket some time after its request is done): a connection that
    // turns readable within a short while is closing, not waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    std::vector<Socket> waiting;
    for (const auto& [connection, last] : idle_) {
        if (!last.empty()) waiting.push_back(connection);
    }
    std::erase_if(waiting, [&](Socket connection) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return waitFor(connection, false, stop_,
                       static_cast<int>(std::max<long long>(0, left.count()))) == Waited::Ready;
    });
    int sent = 0;
    for (Socket connection : waiting) {
        if (sendAll(connection, idle_[connection])) ++sent;
    }
    for (auto& [connection, last] : idle_) last.clear();  // once an idle spell
    return sent;
}

int StrayServer::connections() {
    std::lock_guard lock(mutex_);
    return accepted_;
}

void StrayServer::serve() {
    for (;;) {
        const Waited waited = waitFor(listener_, false, stop_);
        if (waited == Waited::Stopped || waited == Waited::Failed) return;
        const Socket connection = acceptConnection(listener_);
        if (connection == kNoSocket) continue;
        setNoDelay(connection);
        std::lock_guard lock(mutex_);
        ++accepted_;
        connectionThreads_.emplace_back([this, connection] { answer(connection); });
    }
}

void StrayServer::answer(Socket connection) {
    std::string received;
    char buffer[4096];
    for (;;) {
        const std::size_t end = received.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (waitFor(connection, false, stop_) != Waited::Ready) break;
            const long got = receiveSome(connection, buffer, sizeof buffer);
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
        if (stray_ == Stray::RightAfterEachAnswer) {
            // A write of its own, right behind the answer. The answer's last bytes
            // are held back (by the system, for up to 200 ms) until the copy is
            // written, so that both arrive together even when this thread runs
            // again late: the copy is there before the client asks for its next
            // page.
            holdBackSending(connection, true);
            const bool sent = sendAll(connection, reply) && sendAll(connection, reply);
            holdBackSending(connection, false);
            if (!sent) break;
        } else {
            if (!sendAll(connection, reply)) break;
            idle_[connection] = reply;
        }
    }
    std::lock_guard lock(mutex_);
    idle_.erase(connection);
    closeSocket(connection);
}

bool StrayServer::sendAll(Socket connection, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        if (waitFor(connection, true, stop_) != Waited::Ready) return false;
        const long put = sendSome(connection, text.data() + written, text.size() - written);
        if (put < 0) return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace hoofmark::testing
