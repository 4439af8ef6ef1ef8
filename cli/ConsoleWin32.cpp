// The command line's console on Windows: the wide command line as UTF-8, standard
// streams in binary mode, and no signal for a closed pipe.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Console.h"

namespace hoofmark::console {

namespace {

std::string utf8(const wchar_t* wide) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

}  // namespace

void prepareStreams() {
    // Rows end with "\n" as on every platform; text mode would make it "\r\n".
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // A console shows the UTF-8 of names as such.
    ::SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> arguments(int argc, char* argv[]) {
    // argv holds the arguments in the ANSI code page, where "Łódź" is already lost;
    // the wide command line holds them as typed.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

bool errorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

// A pipe whose reader has gone fails a write with EPIPE, or with EINVAL when the C
// runtime reads Windows' ERROR_NO_DATA as that.
bool readerStopped(int error) { return error == EPIPE || error == EINVAL; }

void endAfterReaderStopped(int exitStatus) { std::_Exit(exitStatus); }

}  // namespace hoofmark::console
