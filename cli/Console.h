// What the command line needs of its console that differs between POSIX and
// Windows: its arguments as UTF-8, its standard streams as bytes, and how it ends
// when the reader of its output has gone. ConsolePosix.cpp and ConsoleWin32.cpp,
// one of them chosen by the build.
#pragma once

#include <string>
#include <vector>

namespace hoofmark::console {

// Sets the standard streams up before anything is written: output and errors as
// the bytes written (no line ends changed), and a closed pipe seen as a failed
// write rather than the end of the process.
void prepareStreams();

// The arguments after the program's name, in UTF-8 whatever the system's code page.
std::vector<std::string> arguments(int argc, char* argv[]);

// Whether standard error is a terminal, where the week being loaded is shown.
bool errorIsTerminal();

// Whether a write to standard output that failed with this error number failed
// because its reader stopped early (| head).
bool readerStopped(int error);

// Ends the run quietly after the reader stopped early, as other tools end then.
[[noreturn]] void endAfterReaderStopped(int exitStatus);

}  // namespace hoofmark::console
