// File system things that tests make and that only some platforms have: FIFOs,
// endless devices, symbolic links. TestFilesPosix.cpp and TestFilesWin32.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hoofmark::testing {

// Whether a FIFO can be made in a folder (not on Windows).
bool fileSystemHasFifos();
// Makes a FIFO at path; false when it could not be made.
bool makeFifo(const std::filesystem::path& path);

// Holds the reading end of a FIFO open without waiting for a writer, so that a
// writer opening the FIFO does not wait either: what it wrote can then be read
// back rather than holding the test for good. Nothing is open where there are no
// FIFOs.
class FifoReader final {
  public:
    explicit FifoReader(const std::filesystem::path& path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool isOpen() const { return handle_ >= 0; }
    // The bytes written so far and not yet read.
    std::string readWaiting();

  private:
    int handle_ = -1;
};

// Whether this process can make symbolic links (Windows asks for developer mode or
// a right, and wine does not make them at all).
bool canMakeSymlinks();
// Makes a symbolic link at `link` to `target`; false when none was made.
bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);

// A device that never ends, reachable by a path (/dev/zero); none on Windows.
std::optional<std::filesystem::path> endlessDevice();

}  // namespace hoofmark::testing
