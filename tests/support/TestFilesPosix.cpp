// FIFOs and devices on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"

namespace hoofmark::testing {

bool fileSystemHasFifos() { return true; }

bool makeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// O_NONBLOCK lets this open return at once even when no writer has the FIFO open.
FifoReader::FifoReader(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

FifoReader::~FifoReader() {
    if (handle_ >= 0) ::close(handle_);
}

std::string FifoReader::readWaiting() {
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    // Stops on 0, when no writer has it open, or on -1, which includes EAGAIN when a writer is
    // there but nothing is waiting.
    while (handle_ >= 0 && (got = ::read(handle_, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool canMakeSymlinks() { return true; }

// create_symlink throws when it fails, so this returns true or throws; it never returns false.
bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(target, link);
    return true;
}

std::optional<std::filesystem::path> endlessDevice() { return "/dev/zero"; }

}  // namespace hoofmark::testing
