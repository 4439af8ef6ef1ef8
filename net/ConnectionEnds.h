// A connection known by its whole address pair: its own address and port and the
// server's (or the proxy's). A local port alone does not name one: a connection to
// another address of the same server port may share it.
#pragma once

#include <string>

namespace hoofmark {

struct ConnectionEnds final {
    std::string localAddress;  // numeric, as libcurl gives it: "127.0.0.1", "::1"
    int localPort = -1;
    std::string peerAddress;
    int peerPort = -1;
};

// Whether the socket `fd` is connected with exactly these ends.
bool socketHasEnds(int fd, const ConnectionEnds& ends);

}  // namespace hoofmark
