// Sockets, the stop signal and the environment on POSIX.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "TestSystem.h"

namespace hoofmark::testing {

namespace {

int fd(Socket socket) { return static_cast<int>(socket); }

// A TCP socket bound to a free port of 127.0.0.1; its port in `port`.
int boundOnLoopback(int& port) {
    // The zeroed address leaves sin_port at 0, so bind takes a free port the system picks, and
    // getsockname reads back which one.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        if (s >= 0) ::close(s);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    port = ntohs(where.sin_port);
    return s;
}

}  // namespace

Socket listenOnLoopback(int backlog, int& port) {
    const int s = boundOnLoopback(port);
    if (::listen(s, backlog) != 0) {
        ::close(s);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    return s;
}

int closedLoopbackPort() {
    int port = 0;
    ::close(boundOnLoopback(port));
    return port;
}

// A pipe serves as the signal: its read end becomes readable once one byte is in it.
StopSignal::StopSignal() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
}

StopSignal::~StopSignal() {
    ::close(fd(readEnd_));
    ::close(fd(writeEnd_));
}

// The byte is never read, so the read end stays readable from then on and every later wait, on any
// thread, returns Stopped.
void StopSignal::raise() {
    const char stop = 's';
    (void)!::write(fd(writeEnd_), &stop, 1);
}

Waited waitFor(Socket socket, bool writing, const StopSignal& stop, int timeoutMs) {
    for (;;) {
        pollfd fds[2] = {{fd(socket), static_cast<short>(writing ? POLLOUT : POLLIN), 0},
                         {fd(stop.handle()), POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        // An interrupted poll is restarted with the full timeout again.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Waited::Failed;
        // The stop entry is checked first, so a stop wins over a socket that is ready at the same
        // moment.
        if (fds[1].revents) return Waited::Stopped;
        return ready == 0 ? Waited::TimedOut : Waited::Ready;
    }
}

Socket acceptConnection(Socket listener) {
    // SOCK_CLOEXEC is set in the same call as the accept, so programs started by runProgram never
    // inherit the connection.
    const int connection = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return connection < 0 ? kNoSocket : connection;
}

int peerPort(Socket connection) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd(connection), reinterpret_cast<sockaddr*>(&peer), &size) != 0) return -1;
    return ntohs(peer.sin_port);
}

void setNoDelay(Socket connection) {
    const int noDelay = 1;
    ::setsockopt(fd(connection), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

void holdBackSending(Socket connection, bool hold) {
    const int cork = hold ? 1 : 0;
    ::setsockopt(fd(connection), IPPROTO_TCP, TCP_CORK, &cork, sizeof cork);
}

long receiveSome(Socket connection, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::recv(fd(connection), buffer, size, 0);
        // Interrupted receives are retried; 0 is passed on as the end of the stream.
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

long sendSome(Socket connection, const char* data, std::size_t size) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE, and MSG_DONTWAIT
    // keeps the send from waiting even on a blocking socket.
    const ssize_t put = ::send(fd(connection), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    // A full send buffer, or an interrupted send, reports 0 bytes and not an error.
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return put < 0 ? -1 : static_cast<long>(put);
}

void shutdownSending(Socket connection) { ::shutdown(fd(connection), SHUT_WR); }

// A zero linger time makes close() drop the connection with a reset.
void closeSocket(Socket socket, bool reset) {
    if (reset) {
        // A zero linger time makes close() drop the connection with a reset.
        const linger abrupt{1, 0};
        ::setsockopt(fd(socket), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    }
    ::close(fd(socket));
}

bool runsUnderWine() { return false; }

void setEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace hoofmark::testing
