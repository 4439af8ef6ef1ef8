// Whole files read into reused storage, and the scratch file written without
// following links.
#include "WeekFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "WeekLoader.h"

namespace hoofmark {

namespace {

std::string couldNotWrite(int error) {
    return "it could not be written (" + describeErrno(error) + ")";
}

}  // namespace

std::string describeErrno(int error) { return std::strerror(error); }

Descriptor::~Descriptor() {
    if (fd >= 0) ::close(fd);
}

int Descriptor::close() {
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0 ? 0 : errno;
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string writeWholeFile(const std::filesystem::path& path, const std::string& text,
                           const char* ending) {
    // An existing file is written over and then cut to the new length rather than
    // emptied first: a file system that sees a file emptied and written again
    // (ext4) sends it to the disk on closing, which cost about a millisecond a week.
    Descriptor file{
        ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    off_t before = 0;  // the old length
    bool replace = false;
    if (file.fd >= 0) {
        struct stat status {};
        if (::fstat(file.fd, &status) != 0) return couldNotWrite(errno);
        replace = !S_ISREG(status.st_mode) || status.st_nlink != 1;
        before = status.st_size;
    } else if (errno == ELOOP || errno == ENXIO) {
        replace = true;  // a symbolic link, or a FIFO that nobody reads
    } else if (errno != ENOENT) {
        return couldNotWrite(errno);
    }
    if (replace) {
        ::close(file.fd);
        file.fd = -1;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return couldNotWrite(errno);
    }
    if (file.fd < 0) {
        file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.fd < 0) return couldNotWrite(errno);
        before = 0;
    }
    const std::size_t endingSize = std::strlen(ending);
    for (std::string_view part : {std::string_view(text), std::string_view(ending, endingSize)}) {
        if (const int error = writeAll(file.fd, part)) return couldNotWrite(error);
    }
    const off_t length = static_cast<off_t>(text.size() + endingSize);
    if (before > length && ::ftruncate(file.fd, length) != 0) return couldNotWrite(errno);
    if (const int error = file.close()) return couldNotWrite(error);
    return {};
}

void FileBuffer::reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    const std::size_t grown = std::max(bytes, capacity_ + capacity_ / 2);
    auto larger = std::make_unique_for_overwrite<char[]>(grown);
    if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = grown;
}

void FileBuffer::assign(std::string_view text, std::string_view ending) {
    size_ = 0;
    reserve(text.size() + ending.size());
    if (!text.empty()) std::memcpy(data_.get(), text.data(), text.size());
    if (!ending.empty()) std::memcpy(data_.get() + text.size(), ending.data(), ending.size());
    size_ = text.size() + ending.size();
}

std::string FileBuffer::readFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Opened without waiting for a writer (a FIFO) and read only when it is a
    // regular file: a folder, FIFO, device or socket could block or never end.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return "it could not be opened (" + describeErrno(errno) + ")";
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return "it could not be read (" + describeErrno(errno) + ")";
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file (a folder, FIFO, device or socket)";
    auto tooLarge = [maxBytes] {
        return "it holds more than " + std::to_string(maxBytes / (1024 * 1024)) +
               " MB, far more than a week's file";
    };
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) return tooLarge();
    size_ = 0;
    try {
        // The file's size as it stands, and one byte more to see its end at once;
        // a file that grows meanwhile is read to its end all the same, up to the limit.
        reserve(static_cast<std::size_t>(status.st_size) + 1);
        for (;;) {
            if (size_ > maxBytes) return tooLarge();
            if (size_ == capacity_) reserve(std::min(capacity_ * 2, maxBytes + 1));
            const ssize_t got = ::read(file.fd, data_.get() + size_, capacity_ - size_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return "it could not be read (" + describeErrno(errno) + ")";
            if (got == 0) break;
            size_ += static_cast<std::size_t>(got);
        }
    } catch (const std::bad_alloc&) {
        data_.reset();
        capacity_ = size_ = 0;
        return "it is too large to be read into memory";
    }
    return {};
}

}  // namespace hoofmark
