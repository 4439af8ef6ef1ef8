// A connection's two ends, read from its socket and compared as addresses, not
// as text.
#include "ConnectionEnds.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace hoofmark {

namespace {

// Whether `end`, a socket's address, is `address` (numeric) and `port`.
bool sameEnd(const sockaddr_storage& end, const std::string& address, int port) {
    // Both ends are compared as binary addresses: the text is parsed with inet_pton, and the port
    // is turned from network byte order. So "::1" and "0:0:0:0:0:0:0:1" name the same end.
    if (end.ss_family == AF_INET) {
        const auto& inet = reinterpret_cast<const sockaddr_in&>(end);
        in_addr named{};
        return ntohs(inet.sin_port) == port && inet_pton(AF_INET, address.c_str(), &named) == 1 &&
               named.s_addr == inet.sin_addr.s_addr;
    }
    // Dotted IPv4 text does not parse as AF_INET6, so it never matches an IPv6 socket's end.
    if (end.ss_family == AF_INET6) {
        const auto& inet6 = reinterpret_cast<const sockaddr_in6&>(end);
        in6_addr named{};
        return ntohs(inet6.sin6_port) == port &&
               inet_pton(AF_INET6, address.c_str(), &named) == 1 &&
               std::memcmp(&named, &inet6.sin6_addr, sizeof named) == 0;
    }
    // Any other address family, such as a Unix socket, never matches.
    return false;
}

}  // namespace

bool socketHasEnds(int fd, const ConnectionEnds& ends) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    // When either name cannot be read, for instance on a socket that is not connected, the answer
    // is false. Otherwise both ends must match.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
        return false;
    }
    return sameEnd(local, ends.localAddress, ends.localPort) &&
           sameEnd(peer, ends.peerAddress, ends.peerPort);
}

}  // namespace hoofmark
