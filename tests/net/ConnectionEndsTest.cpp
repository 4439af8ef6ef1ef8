// A kept connection is known by its whole address pair: two connections from one
// local port to the same server port on 127.0.0.1 and 127.0.0.2 are told apart.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ConnectionEnds.h"

namespace hoofmark {
namespace {

// A socket that closes when it goes.
struct Socket {
    Socket() : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    }
    ~Socket() { ::close(fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd;
};

sockaddr_in endOf(const char* address, int port) {
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &end.sin_addr);
    return end;
}

int portOf(int fd) {
    sockaddr_in end{};
    socklen_t size = sizeof end;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&end), &size);
    return ntohs(end.sin_port);
}

bool bindTo(const Socket& socket, const char* address, int port) {
    const sockaddr_in end = endOf(address, port);
    return ::bind(socket.fd, reinterpret_cast<const sockaddr*>(&end), sizeof end) == 0;
}

bool connectTo(const Socket& socket, const char* address, int port) {
    const sockaddr_in end = endOf(address, port);
    return ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&end), sizeof end) == 0;
}

TEST(ConnectionEndsTest, ConnectionsSharingALocalPortAreToldApartByTheirPeer) {
    // One server port on two loopback addresses.
    Socket first, second;
    ASSERT_TRUE(bindTo(first, "127.0.0.1", 0));
    const int serverPort = portOf(first.fd);
    ASSERT_TRUE(bindTo(second, "127.0.0.2", serverPort))
        << "127.0.0.2:" << serverPort << " is taken";
    ASSERT_EQ(::listen(first.fd, 4), 0);
    ASSERT_EQ(::listen(second.fd, 4), 0);
    // Two connections from one local port, as a narrow range of ports gives them.
    Socket toFirst, toSecond;
    ASSERT_TRUE(bindTo(toFirst, "127.0.0.1", 0));
    const int localPort = portOf(toFirst.fd);
    ASSERT_TRUE(bindTo(toSecond, "127.0.0.1", localPort));
    ASSERT_TRUE(connectTo(toFirst, "127.0.0.1", serverPort));
    ASSERT_TRUE(connectTo(toSecond, "127.0.0.2", serverPort));

    struct Case {
        const char* name;
        ConnectionEnds ends;
        bool isFirst, isSecond;
    } cases[] = {
        {"first", {"127.0.0.1", localPort, "127.0.0.1", serverPort}, true, false},
        {"second", {"127.0.0.1", localPort, "127.0.0.2", serverPort}, false, true},
        {"another_local_port", {"127.0.0.1", localPort + 1, "127.0.0.1", serverPort}, false, false},
        {"another_server_port",
         {"127.0.0.1", localPort, "127.0.0.1", serverPort + 1},
         false,
         false},
        {"another_local_address", {"127.0.0.3", localPort, "127.0.0.1", serverPort}, false, false},
        {"ipv6_text", {"::1", localPort, "::1", serverPort}, false, false},
        {"no_address", {"", localPort, "", serverPort}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(socketHasEnds(toFirst.fd, c.ends), c.isFirst) << c.name;
        EXPECT_EQ(socketHasEnds(toSecond.fd, c.ends), c.isSecond) << c.name;
    }
    // A socket that is not connected has no peer.
    Socket unconnected;
    EXPECT_FALSE(socketHasEnds(unconnected.fd, cases[0].ends));
}

}  // namespace
}  // namespace hoofmark
