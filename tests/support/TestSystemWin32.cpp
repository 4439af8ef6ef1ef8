// Sockets, the stop signal and the environment on Windows: Winsock, and a
// connected pair of loopback sockets for the signal (WSAPoll waits on sockets only).
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h.
#include <windows.h>

#include <stdexcept>

#include "TestSystem.h"

namespace hoofmark::testing {

namespace {

SOCKET sock(Socket socket) { return static_cast<SOCKET>(socket); }

// WSAStartup runs once, on the first call; if it fails, the failure is remembered and every later
// call throws.
void startWinsock() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) throw std::runtime_error("Winsock could not be started");
}

// As on POSIX, the zeroed sin_port lets the system choose a free port, and getsockname reads it
// back.
SOCKET boundOnLoopback(int& port) {
    startWinsock();
    // Not inherited by the programs a test starts.
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                  WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof where;
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        if (s != INVALID_SOCKET) ::closesocket(s);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    port = ntohs(where.sin_port);
    return s;
}

}  // namespace

Socket listenOnLoopback(int backlog, int& port) {
    const SOCKET s = boundOnLoopback(port);
    if (::listen(s, backlog) != 0) {
        ::closesocket(s);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    return static_cast<Socket>(s);
}

int closedLoopbackPort() {
    int port = 0;
    ::closesocket(boundOnLoopback(port));
    return port;
}

// WSAPoll waits only on sockets, so the signal is a connected loopback pair: writeEnd_ is the
// connecting side and readEnd_ the accepted side.
StopSignal::StopSignal() {
    int port = 0;
    // A backlog of 1 is enough for the single connection; connect completes into that backlog
    // before accept runs, so both can be called one after the other on this thread.
    const Socket listener = listenOnLoopback(1, port);
    const SOCKET writing = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    where.sin_port = htons(static_cast<u_short>(port));
    if (writing == INVALID_SOCKET ||
        ::connect(writing, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        ::closesocket(sock(listener));
        throw std::runtime_error("no stop signal");
    }
    writeEnd_ = static_cast<Socket>(writing);
    // The listener is closed once the pair exists; it is not needed again.
    readEnd_ = static_cast<Socket>(::accept(sock(listener), nullptr, nullptr));
    ::closesocket(sock(listener));
    if (sock(readEnd_) == INVALID_SOCKET) throw std::runtime_error("no stop signal");
}

StopSignal::~StopSignal() {
    ::closesocket(sock(readEnd_));
    ::closesocket(sock(writeEnd_));
}

// The byte is never received, so the read end stays readable and every later wait returns Stopped.
void StopSignal::raise() {
    const char stop = 's';
    ::send(sock(writeEnd_), &stop, 1, 0);
}

Waited waitFor(Socket socket, bool writing, const StopSignal& stop, int timeoutMs) {
    WSAPOLLFD fds[2] = {{sock(socket), static_cast<SHORT>(writing ? POLLWRNORM : POLLRDNORM), 0},
                        {sock(stop.handle()), POLLRDNORM, 0}};
    const int ready = ::WSAPoll(fds, 2, timeoutMs);
    if (ready < 0) return Waited::Failed;
    // The stop entry is checked first, so a stop wins over a socket that is ready at the same
    // moment.
    if (fds[1].revents) return Waited::Stopped;
    return ready == 0 ? Waited::TimedOut : Waited::Ready;
}

Socket acceptConnection(Socket listener) {
    const SOCKET connection = ::accept(sock(listener), nullptr, nullptr);
    // Inheritance is cleared so programs started by runProgram cannot hold a test connection open.
    if (connection == INVALID_SOCKET) return kNoSocket;
    ::SetHandleInformation(reinterpret_cast<HANDLE>(connection), HANDLE_FLAG_INHERIT, 0);
    // Sends never wait: a client that stops reading must not keep a server from
    // stopping.
    u_long nonBlocking = 1;
    ::ioctlsocket(connection, FIONBIO, &nonBlocking);
    return static_cast<Socket>(connection);
}

int peerPort(Socket connection) {
    sockaddr_in peer{};
    int size = sizeof peer;
    if (::getpeername(sock(connection), reinterpret_cast<sockaddr*>(&peer), &size) != 0) return -1;
    return ntohs(peer.sin_port);
}

void setNoDelay(Socket connection) {
    const BOOL noDelay = TRUE;
    ::setsockopt(sock(connection), IPPROTO_TCP, TCP_NODELAY,
                 reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
}

// TCP_CORK has no counterpart here, so each write goes out as it comes.
void holdBackSending(Socket, bool) {}

// Accepted connections are non-blocking, so recv can fail with WSAEWOULDBLOCK. The loop then waits
// with WSAPoll and retries, so callers see a receive that waits as it does on POSIX.
long receiveSome(Socket connection, char* buffer, std::size_t size) {
    for (;;) {
        const int got = ::recv(sock(connection), buffer, static_cast<int>(size), 0);
        if (got >= 0) return got;
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return -1;
        // Said readable, and nothing yet: wait for it.
        WSAPOLLFD readable{sock(connection), POLLRDNORM, 0};
        if (::WSAPoll(&readable, 1, -1) < 0) return -1;
    }
}

// A full send buffer on the non-blocking socket gives WSAEWOULDBLOCK, which is reported as 0
// bytes.
long sendSome(Socket connection, const char* data, std::size_t size) {
    const int put = ::send(sock(connection), data, static_cast<int>(size), 0);
    if (put >= 0) return put;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

void shutdownSending(Socket connection) { ::shutdown(sock(connection), SD_SEND); }

void closeSocket(Socket socket, bool reset) {
    if (reset) {
        // A zero linger time makes closesocket() drop the connection with a reset.
        const linger abrupt{1, 0};
        ::setsockopt(sock(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abrupt),
                     sizeof abrupt);
    }
    ::closesocket(sock(socket));
}

bool runsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Under wine, ntdll exports wine_get_version; Windows' own ntdll does not.
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

void setEnvironment(const char* name, const std::optional<std::string>& value) {
    // An empty value removes a variable on Windows; the C runtime's copy is what
    // std::getenv reads.
    ::_putenv_s(name, value ? value->c_str() : "");
}

}  // namespace hoofmark::testing
