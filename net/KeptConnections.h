// The connections the Linux page client keeps for the pages after their own, and
// the rule that keeps a page to the answer of its own request: a kept connection
// that holds bytes before a request goes out on it answers nothing of ours (an
// extra copy of the last answer, or one sent while it sat idle), so it is closed
// and the request sent again on a new one.
#pragma once

#include <chrono>
#include <map>

#include "ConnectionEnds.h"

namespace hoofmark {

class KeptConnections final {
  public:
    // A socket for a new connection (libcurl's open-socket callback); -1 when
    // none could be had.
    int open(int family, int type, int protocol);
    // Closes a socket opened here (libcurl's close-socket callback).
    int close(int fd);

    // Bytes came in on the connection of socket `fd` (-1: none known yet).
    void received(int fd);

    struct Request {
        int socket = -1;          // of the connection it goes on; -1 when unknown
        bool strayBytes = false;  // bytes waited there: the connection was closed
    };
    // A request is about to go out on the connection with these ends, new or kept.
    // A kept one is watched a moment for bytes behind the answer it carried last,
    // and shut down when it holds any.
    Request requestGoesOut(const ConnectionEnds& ends);

  private:
    using Clock = std::chrono::steady_clock;
    struct Socket {
        int requests = 0;                // sent on it so far
        Clock::time_point lastReceived;  // when bytes last came in on it
    };
    // The sockets open, by descriptor.
    std::map<int, Socket> sockets_;
};

}  // namespace hoofmark
