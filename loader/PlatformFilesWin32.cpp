// The platform file layer on Windows: wide paths, file handles (always binary), links
// seen as reparse points rather than followed, and replacing renames.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "PlatformFiles.h"

namespace hoofmark {

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Windows' error codes as the C library's numbers, so that a message reads as it
// does on POSIX.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_DIRECTORY:
            return EISDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
        default:
            return EIO;
    }
}

int lastErrno() { return errnoOf(::GetLastError()); }

// Windows dates files in 100 ns steps since 1601.
constexpr std::int64_t kFileTimeAt1970 = 116444736000000000;
std::int64_t unixNanoseconds(std::int64_t fileTime) { return (fileTime - kFileTimeAt1970) * 100; }
std::int64_t unixNanoseconds(const FILETIME& time) {
    return unixNanoseconds(static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The handle as PlatformFile keeps it, -1 with `error` set when it did not open.
std::intptr_t kept(HANDLE handle, int& error) {
    error = handle == INVALID_HANDLE_VALUE ? lastErrno() : 0;
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

PlatformFile::~PlatformFile() {
    if (isOpen()) ::CloseHandle(handleOf(handle_));
}

PlatformFile& PlatformFile::operator=(PlatformFile&& other) noexcept {
    if (this != &other) {
        if (isOpen()) ::CloseHandle(handleOf(handle_));
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

PlatformFile PlatformFile::openForReading(const std::filesystem::path& path, int& error,
                                          bool followLinks) {
    // Backup semantics open a folder too, which status() then finds not regular;
    // a link (a reparse point) not followed opens as itself, and is not regular.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                        OPEN_EXISTING, flags, nullptr);
    return PlatformFile(kept(handle, error));
}

PlatformFile PlatformFile::openExistingForWriting(const std::filesystem::path& path, int& error) {
    // A link (a reparse point) opens as itself, and is not regular.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return PlatformFile(kept(handle, error));
}

PlatformFile PlatformFile::createNew(const std::filesystem::path& path, bool isPrivate,
                                     int& error) {
    // A new file takes its folder's permissions; one for the user alone is not
    // shared with other processes while it is written.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, isPrivate ? 0 : kShareAll, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return PlatformFile(kept(handle, error));
}

int PlatformFile::status(Status& out) const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handleOf(handle_), &info)) return lastErrno();
    const DWORD notPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    out.regular = (info.dwFileAttributes & notPlain) == 0 &&
                  ::GetFileType(handleOf(handle_)) == FILE_TYPE_DISK;
    out.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    out.links = info.nNumberOfLinks;
    // The time of the last change of status is NTFS's change time, which only the
    // basic information gives; a file system without it dates it as written.
    FILE_BASIC_INFO basic{};
    const std::int64_t written = unixNanoseconds(info.ftLastWriteTime);
    const std::int64_t changed =
        ::GetFileInformationByHandleEx(handleOf(handle_), FileBasicInfo, &basic, sizeof basic) &&
                basic.ChangeTime.QuadPart != 0
            ? unixNanoseconds(basic.ChangeTime.QuadPart)
            : written;
    out.stamp = FileStamp{info.dwVolumeSerialNumber,
                          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, out.size,
                          written, changed};
    return 0;
}

std::ptrdiff_t PlatformFile::read(char* into, std::size_t size, int& error) {
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handleOf(handle_), into, asked, &got, nullptr)) {
        error = lastErrno();
        return -1;
    }
    error = 0;
    return static_cast<std::ptrdiff_t>(got);
}

int PlatformFile::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handleOf(handle_), bytes.data(), part, &written, nullptr)) {
            return lastErrno();
        }
        if (written == 0) return ENOSPC;
        bytes.remove_prefix(written);
    }
    return 0;
}

int PlatformFile::truncate(std::uint64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (!::SetFileInformationByHandle(handleOf(handle_), FileEndOfFileInfo, &end, sizeof end)) {
        return lastErrno();
    }
    return 0;
}

int PlatformFile::close() {
    const HANDLE closing = handleOf(handle_);
    handle_ = kNone;
    return ::CloseHandle(closing) ? 0 : lastErrno();
}

int removeFileName(const std::filesystem::path& path) {
    // DeleteFileW removes a link itself; a link to a folder is removed as a folder.
    if (::DeleteFileW(path.c_str())) return 0;
    const int error = lastErrno();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) && ::RemoveDirectoryW(path.c_str())) {
        return 0;
    }
    return error;
}

int replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : lastErrno();
}

void markFileUsedNow(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(
        path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    ::SetFileTime(file, nullptr, nullptr, &now);
    ::CloseHandle(file);
}

std::optional<std::int64_t> fileUsedTime(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
}

std::int64_t nanosecondsNow() {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    return unixNanoseconds(now);
}

std::string describeErrno(int error) { return std::strerror(error); }

unsigned long currentProcessId() { return ::GetCurrentProcessId(); }

std::optional<std::filesystem::path> userCacheFolder() {
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    if (!local || !*local) return std::nullopt;
    std::filesystem::path folder(local);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

// The Windows heap keeps freed blocks for the process by itself.
void keepFreedMemoryInHeap() {}

}  // namespace hoofmark
