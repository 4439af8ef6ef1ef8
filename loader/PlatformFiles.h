// The few file and process calls that differ between POSIX and Windows, behind one
// small interface: PlatformFilesPosix.cpp and PlatformFilesWin32.cpp, one of them
// chosen by the build. Files are always opened in binary mode and paths are the
// platform's own (wide on Windows). Failures are the C library's error numbers
// (ENOENT, EACCES, ...) on both, so that a message reads the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hoofmark {

// Which file a name stood for and how it stood when looked at: its file system and
// file number, size, and the times of its last change of content and of status, in
// nanoseconds since 1970. A file written, touched or replaced gives another.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The time now, in nanoseconds since 1970, as the file system dates files.
std::int64_t nanosecondsNow();

// An open file, closed when it goes.
class PlatformFile final {
  public:
    PlatformFile() = default;
    ~PlatformFile();
    PlatformFile(PlatformFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
    PlatformFile& operator=(PlatformFile&& other) noexcept;
    PlatformFile(const PlatformFile&) = delete;
    PlatformFile& operator=(const PlatformFile&) = delete;

    // Opens a file for reading, without waiting for a writer (a FIFO) and without
    // making a terminal ours. A folder opens too, so that status() can tell it
    // apart. Links are followed unless `followLinks` is false: then a link fails
    // with ELOOP, or opens as itself and is not regular().
    static PlatformFile openForReading(const std::filesystem::path& path, int& error,
                                       bool followLinks = true);
    // Opens an existing file for writing, never through a symbolic link: a link (and
    // a FIFO nobody reads) fails with ELOOP or ENXIO, or opens as itself and then is
    // not regular().
    static PlatformFile openExistingForWriting(const std::filesystem::path& path, int& error);
    // Creates a file that must not exist yet (a link in its place counts as existing).
    // A private file is for the user alone.
    static PlatformFile createNew(const std::filesystem::path& path, bool isPrivate, int& error);

    bool isOpen() const { return handle_ != kNone; }

    struct Status {
        bool regular = false;  // a plain file: no folder, link, FIFO, device or socket
        std::uint64_t size = 0;
        std::uint64_t links = 0;  // the names it has
        FileStamp stamp;
    };
    // 0, or the error number.
    int status(Status& out) const;

    // Reads up to `size` bytes: how many were read, 0 at the end, -1 with `error` set.
    std::ptrdiff_t read(char* into, std::size_t size, int& error);
    // Writes all of bytes: 0, or the error number.
    int writeAll(std::string_view bytes);
    // Cuts the file to `length` bytes: 0, or the error number.
    int truncate(std::uint64_t length);
    // Closes it now: 0 when it closed, else the error number.
    int close();

  private:
    static constexpr std::intptr_t kNone = -1;
    explicit PlatformFile(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = kNone;  // a file descriptor, or a Windows HANDLE
};

// Removes the name `path` (a link itself, never what it points to): 0, ENOENT
// when there was none, or the error number.
int removeFileName(const std::filesystem::path& path);

// Puts `from` in the place of `to` in one step, replacing a file there: readers see
// the old file or the new one. 0, or the error number.
int replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Sets a file's last write time to now, and reads it, to the file system's full
// precision (std::filesystem on Windows sets and reads whole seconds): the order of
// files used a moment apart. Reading gives no value when the file is not there.
// A link is dated itself, never the file it points to.
void markFileUsedNow(const std::filesystem::path& path);
std::optional<std::int64_t> fileUsedTime(const std::filesystem::path& path);

// The text of a C library error number.
std::string describeErrno(int error);

// This process's number, to tell its temporary files from another's.
unsigned long currentProcessId();

// The user's folder for caches: XDG_CACHE_HOME, else ~/.cache on POSIX, and
// %LOCALAPPDATA% on Windows; no value when none is known.
std::optional<std::filesystem::path> userCacheFolder();

// Week pages and files of a few hundred kilobytes come and go every week: kept in
// the heap rather than given back to the system each time, they cost no page
// faults the next week. Does nothing where the C library has no such setting.
void keepFreedMemoryInHeap();

}  // namespace hoofmark
