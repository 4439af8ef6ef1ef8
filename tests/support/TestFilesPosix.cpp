// FIFOs and devices on POSIX.
#include <sys/stat.h>

#include "TestFiles.h"

namespace hoofmark::testing {

bool fileSystemHasFifos() { return true; }

bool makeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool canMakeSymlinks() { return true; }

bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(target, link);
    return true;
}

std::optional<std::filesystem::path> endlessDevice() { return "/dev/zero"; }

}  // namespace hoofmark::testing
