// The week loader's files: whole files read into reused storage, and the scratch
// file written without following links.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hoofmark {

// The text of the C library's error number.
std::string describeErrno(int error);

// Closes a file descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor();
    // Closes it now; the C library's error number, 0 when it closed.
    int close();
};

// Writes all of `bytes` to fd; the C library's error number, 0 when all went.
int writeAll(int fd, std::string_view bytes);

// Writes text and ending as the whole content of the file at path, never through a
// symbolic link and never into a file that has other names (a hard link): such a
// file, or anything that is not a regular file, is replaced by a new one, and the
// file it pointed to stays as it was. Returns the cause on failure.
std::string writeWholeFile(const std::filesystem::path& path, const std::string& text,
                           const char* ending);

}  // namespace hoofmark
