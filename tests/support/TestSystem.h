// What the test servers and test steps need of the system and that differs between
// POSIX and Windows: TCP sockets on 127.0.0.1, a signal that wakes a server's
// waits, and setting environment variables. TestSystemPosix.cpp and
// TestSystemWin32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace hoofmark::testing {

// A socket's handle (a descriptor on POSIX, a SOCKET on Windows).
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// A TCP listener on a free port of 127.0.0.1, its port in `port`; throws when
// there is none.
Socket listenOnLoopback(int backlog, int& port);
// A port of 127.0.0.1 handed out by the system and closed again at once: nothing
// listens on it.
int closedLoopbackPort();

// A signal raised once that wakes every wait on it: a server's way to stop.
class StopSignal final {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    void raise();
    // What a wait watches: readable once the signal is raised.
    Socket handle() const { return readEnd_; }

  private:
    Socket readEnd_ = kNoSocket;
    Socket writeEnd_ = kNoSocket;
};

enum class Waited { Ready, Stopped, TimedOut, Failed };
// Waits until `socket` can be read (or, when `writing`, written), the stop signal
// is raised, or `timeoutMs` (-1: no limit) have passed.
Waited waitFor(Socket socket, bool writing, const StopSignal& stop, int timeoutMs = -1);

// A connection accepted on `listener`, not inherited by child processes; kNoSocket
// when none.
Socket acceptConnection(Socket listener);
// The peer's port of a connection.
int peerPort(Socket connection);
void setNoDelay(Socket connection);
// While held, what is written goes out only in whole segments and the rest waits
// for the next write or the release, so that two writes arrive back to back
// (TCP_CORK); Windows holds nothing back.
void holdBackSending(Socket connection, bool hold);
// Bytes read into buffer: 0 at the end of the stream, -1 on an error.
long receiveSome(Socket connection, char* buffer, std::size_t size);
// Bytes written without waiting: 0 when none fit now, -1 on an error (never a
// signal for a closed connection).
long sendSome(Socket connection, const char* data, std::size_t size);
// Sends no more: the peer reads the end of the stream.
void shutdownSending(Socket connection);
// Closes a socket; with `reset`, with an RST rather than an orderly close.
void closeSocket(Socket socket, bool reset = false);

// Whether this is a Windows program running under wine, whose WinHTTP reads some
// broken answers as whole ones where Windows' own reports them.
bool runsUnderWine();

// Sets an environment variable of this process; nullopt removes it.
void setEnvironment(const char* name, const std::optional<std::string>& value);

}  // namespace hoofmark::testing
