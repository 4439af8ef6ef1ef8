// Runs a program with pipes for its three standard streams, on Windows.
#include <windows.h>

#include <cwchar>
#include <stdexcept>
#include <thread>

#include "Subprocess.h"

namespace hoofmark::testing {

namespace {

// Converts in two calls: the first gets the UTF-16 length, the second fills the string. Empty text
// returns early, because a zero-length input makes the conversion fail.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
    // An argument with no whitespace or quote passes unchanged; an empty one still gets quotes
    // ("") so it stays a separate argument.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    // Backslashes are counted and written out only once the next character is known, because their
    // meaning depends on whether a quote follows. Example: a\"b becomes "a\\\"b".
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// A pipe whose end `inherited` the child gets.
void makePipe(HANDLE& read, HANDLE& write, bool childReads) {
    // Both ends start inheritable, then this process's end has the flag cleared, so the child
    // inherits only its own end of each pipe.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!::CreatePipe(&read, &write, &inheritable, 0)) throw std::runtime_error("no pipe");
    ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// Reads until ReadFile fails or returns 0, which happens once the child and every other holder of
// the write end have closed it.
void readAll(HANDLE pipe, std::string& into) {
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

}  // namespace

Finished runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workDir, const std::string& input,
                    const std::map<std::string, std::string>& env) {
    // The program comes first in the command line, quoted like the rest, because CreateProcessW
    // with no application name takes the program from the first token.
    std::wstring commandLine = quoted(program.wstring());
    for (const std::string& arg : args) commandLine += L" " + quoted(wide(arg));

    // This process's environment without the variables set here, then those.
    std::wstring block;
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
        // The block is a run of NUL-terminated NAME=value strings ended by an empty one; each step
        // moves past one string and its NUL.
        for (const wchar_t* entry = own; *entry; entry += std::wcslen(entry) + 1) {
            const std::wstring text = entry;
            bool replaced = false;
            for (const auto& [name, value] : env) {
                const std::wstring prefix = wide(name) + L"=";
                // TRUE makes the comparison ignore case, so "Path" in env replaces an inherited
                // "PATH=..." entry.
                if (::CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()),
                                           prefix.c_str(), static_cast<int>(prefix.size()),
                                           TRUE) == CSTR_EQUAL) {
                    replaced = true;
                }
            }
            if (!replaced) block += text + L'\0';
        }
        ::FreeEnvironmentStringsW(own);
    }
    for (const auto& [name, value] : env) {
        if (!value.empty()) block += wide(name) + L"=" + wide(value) + L'\0';
    }
    // This extra NUL is the empty string that ends the block, after the last entry's own NUL.
    block += L'\0';

    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    makePipe(inRead, inWrite, true);
    makePipe(outRead, outWrite, false);
    makePipe(errRead, errWrite, false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    // bInheritHandles is TRUE, so the child gets the three pipe ends set in startup.
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT, block.data(),
                                          workDir.wstring().c_str(), &startup, &process);
    ::CloseHandle(inRead);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    // The child's ends were closed above whether or not it started; if this process kept outWrite
    // or errWrite open, readAll would never see the end of the stream.
    if (!started) {
        ::CloseHandle(inWrite);
        ::CloseHandle(outRead);
        ::CloseHandle(errRead);
        throw std::runtime_error("the program could not be started");
    }
    ::CloseHandle(process.hThread);

    Finished finished;
    // Both streams read at once, so that neither fills its pipe while the other waits.
    std::thread errors([&] { readAll(errRead, finished.err); });
    // Input is fed from its own thread, so a child that writes a lot before it reads cannot block
    // against this one. A failed WriteFile, for example when the child closed stdin, ends the
    // feeding.
    std::thread feeding([&] {
        DWORD put = 0;
        std::size_t written = 0;
        while (written < input.size() &&
               ::WriteFile(inWrite, input.data() + written,
                           static_cast<DWORD>(input.size() - written), &put, nullptr)) {
            written += put;
        }
        ::CloseHandle(inWrite);
    });
    // Both lambdas capture finished and input by reference, so both threads are joined before
    // finished is read or returned.
    readAll(outRead, finished.out);
    errors.join();
    feeding.join();
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    // The exit code is read only after the wait has seen the process end.
    finished.exitStatus = static_cast<int>(status);
    return finished;
}

}  // namespace hoofmark::testing
