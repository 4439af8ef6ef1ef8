// The platform file layer on POSIX: file descriptors, opened without following
// links where a link must not be written through.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "PlatformFiles.h"

namespace hoofmark {

namespace {

// The handle field holds the descriptor widened to intptr_t, so a failed open's -1 is the same
// value as kNone.
int descriptorOf(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

// Any error from closing here is lost; close() is the way to see it.
PlatformFile::~PlatformFile() {
    if (isOpen()) ::close(descriptorOf(handle_));
}

// The self check keeps an assignment to itself from closing the descriptor it then keeps.
PlatformFile& PlatformFile::operator=(PlatformFile&& other) noexcept {
    if (this != &other) {
        if (isOpen()) ::close(descriptorOf(handle_));
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

PlatformFile PlatformFile::openForReading(const std::filesystem::path& path, int& error,
                                          bool followLinks) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                                            (followLinks ? 0 : O_NOFOLLOW));
    // On failure fd is -1, which equals kNone, so the returned file is not open and `error` holds
    // errno; on success `error` is 0.
    error = fd < 0 ? errno : 0;
    return PlatformFile(fd);
}

PlatformFile PlatformFile::openExistingForWriting(const std::filesystem::path& path, int& error) {
    // O_NONBLOCK makes opening a FIFO for writing with no reader fail at once with ENXIO instead
    // of waiting.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    error = fd < 0 ? errno : 0;
    return PlatformFile(fd);
}

PlatformFile PlatformFile::createNew(const std::filesystem::path& path, bool isPrivate,
                                     int& error) {
    // O_CREAT with O_EXCL fails with EEXIST whenever the name exists, even as a link to nothing;
    // the umask still narrows 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          isPrivate ? 0600 : 0666);
    error = fd < 0 ? errno : 0;
    return PlatformFile(fd);
}

int PlatformFile::status(Status& out) const {
    struct stat status {};
    if (::fstat(descriptorOf(handle_), &status) != 0) return errno;
    out.regular = S_ISREG(status.st_mode);
    out.size = static_cast<std::uint64_t>(status.st_size);
    out.links = static_cast<std::uint64_t>(status.st_nlink);
    auto nanoseconds = [](const timespec& time) {
        // Seconds and nanoseconds as one count: tv_sec 2 and tv_nsec 5 give 2000000005.
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    // The stamp's size is the same st_size as out.size, so the two never disagree.
    out.stamp = FileStamp{static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino), out.size,
                          nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
    return 0;
}

std::ptrdiff_t PlatformFile::read(char* into, std::size_t size, int& error) {
    for (;;) {
        const ssize_t got = ::read(descriptorOf(handle_), into, size);
        // A read cut short by a signal is tried again; any other failure returns -1 with errno.
        if (got < 0 && errno == EINTR) continue;
        error = got < 0 ? errno : 0;
        return got;
    }
}

int PlatformFile::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptorOf(handle_), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write that reports 0 bytes without an error is taken as a full disk, so the loop
        // cannot spin forever.
        if (written <= 0) return written < 0 ? errno : ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int PlatformFile::truncate(std::uint64_t length) {
    return ::ftruncate(descriptorOf(handle_), static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int PlatformFile::close() {
    const int closing = descriptorOf(handle_);
    // The handle is cleared before closing, so the destructor never closes the descriptor a second
    // time, even when close fails.
    handle_ = kNone;
    return ::close(closing) == 0 ? 0 : errno;
}

int removeFileName(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // std::rename on POSIX replaces an existing `to` in one step.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void markFileUsedNow(const std::filesystem::path& path) {
    // The clock's own time: the kernel's "now" is only as fine as its tick.
    timespec times[2]{};
    // UTIME_OMIT leaves the access time as it is; times[1] sets the modification time to the clock
    // reading.
    times[0].tv_nsec = UTIME_OMIT;
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::optional<std::int64_t> fileUsedTime(const std::filesystem::path& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(time.time_since_epoch().count());
}

std::int64_t nanosecondsNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string describeErrno(int error) { return std::strerror(error); }

unsigned long currentProcessId() { return static_cast<unsigned long>(::getpid()); }

std::optional<std::filesystem::path> userCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path counts; an empty or relative XDG_CACHE_HOME falls through to HOME.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".cache";
    return std::nullopt;
}

void keepFreedMemoryInHeap() {
    // Blocks below 32 MB come from the heap rather than their own mapping, and the heap top is
    // given back only once 128 MB lie free at its end.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

}  // namespace hoofmark
