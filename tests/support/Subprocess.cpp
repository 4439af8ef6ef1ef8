// Runs a program with pipes for its three standard streams.
#include "Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// The environment this process was started with; runProgram copies it into the child after taking
// out every name listed in `env`.
extern char** environ;

namespace hoofmark::testing {

namespace {

// Both ends close on exec, so the child keeps only the copies that dup2 puts on 0, 1 and 2, and no
// leftover pipe end holds a stream open after the child is done.
void makePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

}  // namespace

Finished runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workDir, const std::string& input,
                    const std::map<std::string, std::string>& env) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> argStrings{program.string()};
    // argv[0] is the program path itself, and execve runs that path as given, with no PATH search.
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers point into argStrings, so argStrings must stay alive and unchanged until
    // execve.
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // Example: with env {"LANG": ""}, the inherited LANG=... is dropped and nothing is added back,
    // so the child runs without LANG.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!env.count(text.substr(0, text.find('=')))) envStrings.push_back(text);
    }
    for (const auto& [name, value] : env) {
        if (!value.empty()) envStrings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string dir = workDir.string();

    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);
    // The child's exit status separates the failures: 126 when chdir fails, 127 when execve fails.
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);

    Finished finished;
    std::size_t written = 0;
    int inFd = in[1];
    // With empty input, stdin is closed at once, so the child reads end of file on its first read.
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    // Both outputs are drained in the same loop that feeds the input, so a child that fills one
    // pipe while this side waits on another cannot stall.
    while (outOpen || errOpen || inFd >= 0) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        // A negative descriptor makes poll skip that entry, so a stream that has ended is no
        // longer watched.
        fds[0].fd = outOpen ? out[0] : -1;
        fds[1].fd = errOpen ? err[0] : -1;
        if (::poll(fds, 3, -1) < 0 && errno != EINTR) break;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // A read of 0, meaning every writer has closed, or a failed read marks that stream as
            // ended.
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? finished.out : finished.err)
                    .append(buffer, static_cast<std::size_t>(got));
            } else {
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
        // SIGPIPE is ignored above, so if the child closes its input, write returns -1 and the
        // rest of the input is dropped instead of this process being killed.
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = ::write(inFd, input.data() + written, input.size() - written);
            if (put > 0) written += static_cast<std::size_t>(put);
            if (put <= 0 || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    // waitpid runs only after both outputs have ended, and it reaps the child so it does not stay
    // behind as a zombie.
    int status = 0;
    ::waitpid(pid, &status, 0);
    finished.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

}  // namespace hoofmark::testing
