// The file --chart writes.
#include "ChartFile.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "OutsideText.h"
#include "PlatformFiles.h"

namespace hoofmark {

namespace {

// Builds the path from the bytes of `name` taken as UTF-8 (through std::u8string) rather than in
// the system's narrow encoding.
std::filesystem::path pathNamed(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

bool chartFileAllowed(const std::string& name) {
    std::error_code error;
    // status follows symbolic links, so a link to a folder is refused like the folder; a name that
    // does not exist yet gives not_found, and one status cannot read gives none; both fall to the
    // default and are allowed.
    const std::filesystem::file_status status = std::filesystem::status(pathNamed(name), error);
    switch (status.type()) {
        case std::filesystem::file_type::directory:
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::fifo:
        case std::filesystem::file_type::socket:
        case std::filesystem::file_type::unknown:
            break;
        default:
            return true;  // a new file, a regular one, or one the writing will judge
    }
    std::cerr << "hoofmark-cli: the chart could not be written to " << printable(name)
              << " (it is not a regular file: a folder, FIFO, device or socket)" << std::endl;
    return false;
}

std::string writeWholeChart(const std::string& name, std::string_view bytes) {
    std::filesystem::path target = pathNamed(name);
    std::error_code error;
    // A link is resolved first so that the replacement lands on the file it names and the link
    // itself stays.
    if (std::filesystem::is_symlink(target, error)) {
        target = std::filesystem::weakly_canonical(target, error);
        if (error) return error.message();
    }
    // Beside it, in the same folder, so that the new file takes its place in one step.
    std::filesystem::path beside = target;
    // For example, a.svg in process 4242 is written first as a.svg.tmp-4242; the process id keeps
    // two runs writing the same name from sharing one temporary file.
    beside += ".tmp-" + std::to_string(currentProcessId());
    int failure = 0;
    PlatformFile file = PlatformFile::createNew(beside, false, failure);
    if (!file.isOpen()) return describeErrno(failure);
    failure = file.writeAll(bytes);
    // The first failure wins: a failed close is reported only when the write succeeded, and no
    // replace is tried after either.
    if (const int closed = file.close(); failure == 0) failure = closed;
    if (failure == 0) failure = replaceFile(beside, target);
    if (failure != 0) {
        // The temporary file is removed and the target stays as it was.
        removeFileName(beside);
        return describeErrno(failure);
    }
    return {};
}

}  // namespace hoofmark
