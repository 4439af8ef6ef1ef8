// Windows keeps FIFOs (named pipes) and devices out of its folders, and makes
// symbolic links only for those allowed to.
#include <windows.h>

#include <system_error>

#include "TestFiles.h"

namespace hoofmark::testing {

bool fileSystemHasFifos() { return false; }

bool makeFifo(const std::filesystem::path&) { return false; }

FifoReader::FifoReader(const std::filesystem::path&) {}
FifoReader::~FifoReader() = default;
std::string FifoReader::readWaiting() { return {}; }

bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    std::error_code ignored;
    if (std::filesystem::is_directory(target, ignored)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    ::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags);
    // wine says it made one and makes nothing: what stands there counts.
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool canMakeSymlinks() {
    static const bool can = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        const std::filesystem::path link =
            folder / ("hoofmark-link-probe-" + std::to_string(::GetCurrentProcessId()));
        const bool made = makeSymlink(folder / "nowhere", link);
        if (made) ::DeleteFileW(link.c_str());
        return made;
    }();
    return can;
}

std::optional<std::filesystem::path> endlessDevice() { return std::nullopt; }

}  // namespace hoofmark::testing
