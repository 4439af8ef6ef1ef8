// The week loader's files: whole files read into reused storage, and the scratch
// file written without following links.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "PlatformFiles.h"

namespace hoofmark {

// The most a results file may hold: the largest week's is under 2 MB.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024 * 1024;

// The whole content of a file, in storage that only grows: a week reuses the
// last week's, and no byte is set before the file's bytes are read into it.
class FileBuffer final {
  public:
    std::string_view view() const { return {data_.get(), size_}; }
    // Replaces the content with the file's; returns the cause on failure. Only a
    // regular file of at most maxBytes is read; with followLinks false, never
    // through a link.
    std::string readFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxFileBytes,
                         bool followLinks = true);
    // Whether the last readFile failed because the file could not be opened (most
    // often: it is not there), rather than read.
    bool openFailed() const { return openFailed_; }
    // How the file read last stood when it was opened.
    const FileStamp& stamp() const { return stamp_; }
    // Replaces the content with text and then ending.
    void assign(std::string_view text, std::string_view ending);

  private:
    void reserve(std::size_t bytes);

    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    bool openFailed_ = false;
    FileStamp stamp_;
};

// Writes text and ending as the whole content of the file at path, never through a
// symbolic link and never into a file that has other names (a hard link): such a
// file, or anything that is not a regular file, is replaced by a new one, and the
// file it pointed to stays as it was. Returns the cause on failure.
std::string writeWholeFile(const std::filesystem::path& path, const std::string& text,
                           const char* ending);

}  // namespace hoofmark
