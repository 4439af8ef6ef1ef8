// The connections the Linux page client keeps for the pages after their own, and
// the rule that keeps a page to the answer of its own request: a kept connection
// that holds bytes before a request goes out on it answers nothing of ours (an
// extra copy of the last answer, or one sent while it sat idle), so it is closed
// and the request sent again on a new one.
//
// Such bytes also cast doubt on the answers before them: a stray sent late, after
// the next request went out, is taken for that request's answer, the true answer
// then waits behind it and is taken for the next one's, and so on while the
// connection lasts. When a connection is found holding bytes soon after its last
// answer arrived, every page it answered is told as doubtful, so that what was
// kept of them is thrown away.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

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
    // A request for the page of `address` is about to go out on the connection with
    // these ends, new or kept. A kept one is watched a moment for bytes behind the
    // answer it carried last, and shut down when it holds any.
    Request requestGoesOut(const ConnectionEnds& ends, const std::string& address);
    // The answer on socket `fd` to the request that went out last arrived whole.
    void answered(int fd);

    // The pages whose connection was found holding bytes soon after its last
    // answer, each told once; with `lookNow`, the connections that sit idle are
    // looked at first (at the end of a search).
    std::vector<std::string> takeDoubtful(bool lookNow);

  private:
    using Clock = std::chrono::steady_clock;
    struct Socket {
        int requests = 0;                   // sent on it so far
        Clock::time_point lastReceived;     // when bytes last came in on it
        std::string address;                // of the page asked for last on it
        bool waiting = false;               // for the answer to that request
        std::vector<std::string> answered;  // the pages it answered, not doubted yet
        Clock::time_point answeredAt;       // when the last of them arrived
    };
    // Bytes were found on `socket`: the pages it answered are doubtful when they came
    // soon after the last (later ones are an idle server's notice, such as a 408).
    void doubt(Socket& socket);

    // The sockets open, by descriptor.
    std::map<int, Socket> sockets_;
    std::vector<std::string> doubtful_;
};

}  // namespace hoofmark
