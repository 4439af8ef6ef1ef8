// A bare TCP listener on a free loopback port for tests of broken transfers.
#include "RawServer.h"

namespace hoofmark::testing {

RawServer::RawServer(std::string reply, End end, std::string after, After mode)
    : reply_(std::move(reply)), end_(end), after_(std::move(after)), mode_(mode) {
    listener_ = listenOnLoopback(8, port_);
    // Listening already: a client may connect before the thread accepts.
    thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    stop_.raise();
    thread_.join();
    closeSocket(listener_);
}

void RawServer::serve() {
    for (;;) {
        const Waited waited = waitFor(listener_, false, stop_);
        if (waited == Waited::Stopped || waited == Waited::Failed) return;
        const Socket connection = acceptConnection(listener_);
        if (connection == kNoSocket) continue;
        answer(connection);
    }
}

void RawServer::answer(Socket connection) {
    // The whole request first (a GET has no body), so that what follows is the
    // answer to it and not a reset for unread bytes.
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (waitFor(connection, false, stop_) != Waited::Ready) break;
        const long got = receiveSome(connection, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    if (sendAll(connection, reply_) && !after_.empty()) {
        if (mode_ == After::Once) {
            // Unless the server stops within 20 ms.
            if (waitFor(stop_.handle(), false, stop_, 20) == Waited::TimedOut) {
                sendAll(connection, after_);
            }
        } else {
            while (sendAll(connection, after_)) {
            }
        }
    }
    if (end_ == End::Close) shutdownSending(connection);
    closeSocket(connection, end_ == End::Reset);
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

bool RawServer::sendAll(Socket connection, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // Never blocked in a send: a client that stops reading must not keep the
        // server from stopping.
        if (waitFor(connection, true, stop_) != Waited::Ready) return false;
        const long put = sendSome(connection, text.data() + written, text.size() - written);
        if (put < 0) return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace hoofmark::testing
