// Whole files read into reused storage, and the scratch file written without
// following links.
#include "WeekFiles.h"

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

std::string writeWholeFile(const std::filesystem::path& path, const std::string& text,
                           const char* ending) {
    // An existing file is written over and then cut to the new length rather than
    // emptied first: a file system that sees a file emptied and written again
    // (ext4) sends it to the disk on closing, which cost about a millisecond a week.
    int error = 0;
    PlatformFile file;
    std::uint64_t before = 0;  // the old length
    // Another Hoofmark in the same folder may make the file between our look and
    // our making it: then it is there to be written over, and we look again.
    for (int attempt = 0; attempt < 3 && !file.isOpen(); ++attempt) {
        file = PlatformFile::openExistingForWriting(path, error);
        bool replace = false;
        if (file.isOpen()) {
            PlatformFile::Status status;
            if (const int statusError = file.status(status)) return couldNotWrite(statusError);
            replace = !status.regular || status.links != 1;
            before = status.size;
        } else if (error == ELOOP || error == ENXIO) {
            replace = true;  // a symbolic link, or a FIFO that nobody reads
        } else if (error != ENOENT) {
            return couldNotWrite(error);
        }
        if (replace) {
            file = PlatformFile();
            if (const int removeError = removeFileName(path);
                removeError && removeError != ENOENT) {
                return couldNotWrite(removeError);
            }
        }
        if (!file.isOpen()) {
            file = PlatformFile::createNew(path, false, error);
            if (!file.isOpen() && error != EEXIST) return couldNotWrite(error);
            before = 0;
        }
    }
    if (!file.isOpen()) return couldNotWrite(error);
    const std::size_t endingSize = std::strlen(ending);
    for (std::string_view part : {std::string_view(text), std::string_view(ending, endingSize)}) {
        if (const int writeError = file.writeAll(part)) return couldNotWrite(writeError);
    }
    const std::uint64_t length = text.size() + endingSize;
    if (before > length) {
        if (const int cutError = file.truncate(length)) return couldNotWrite(cutError);
    }
    if (const int closeError = file.close()) return couldNotWrite(closeError);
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

std::string FileBuffer::readFile(const std::filesystem::path& path, std::size_t maxBytes,
                                 bool followLinks) {
    // Opened without waiting for a writer (a FIFO) and read only when it is a
    // regular file: a folder, FIFO, device or socket could block or never end.
    int error = 0;
    stamp_ = FileStamp{};
    PlatformFile file = PlatformFile::openForReading(path, error, followLinks);
    openFailed_ = !file.isOpen();
    if (openFailed_) return "it could not be opened (" + describeErrno(error) + ")";
    PlatformFile::Status status;
    if (const int statusError = file.status(status))
        return "it could not be read (" + describeErrno(statusError) + ")";
    if (!status.regular) return "it is not a regular file (a folder, FIFO, device or socket)";
    stamp_ = status.stamp;
    auto tooLarge = [maxBytes] {
        return "it holds more than " + std::to_string(maxBytes / (1024 * 1024)) +
               " MB, far more than a week's file";
    };
    if (status.size > maxBytes) return tooLarge();
    size_ = 0;
    try {
        // The file's size as it stands, and one byte more to see its end at once;
        // a file that grows meanwhile is read to its end all the same, up to the limit.
        reserve(static_cast<std::size_t>(status.size) + 1);
        for (;;) {
            if (size_ > maxBytes) return tooLarge();
            if (size_ == capacity_) reserve(std::min(capacity_ * 2, maxBytes + 1));
            const std::ptrdiff_t got = file.read(data_.get() + size_, capacity_ - size_, error);
            if (got < 0) return "it could not be read (" + describeErrno(error) + ")";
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
