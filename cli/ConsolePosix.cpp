// The command line's console on POSIX.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "Console.h"

namespace hoofmark::console {

void prepareStreams() {
    // Output is checked write by write; a closed pipe is seen as EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> arguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool errorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool readerStopped(int error) { return error == EPIPE; }

void endAfterReaderStopped(int exitStatus) {
    // By the signal that ends other tools then.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(exitStatus);
}

}  // namespace hoofmark::console
