// Files the window writes where the player chose (Export Data, Save Image): only a
// new file or a regular one, never a folder, FIFO, device or socket, which would
// hold the window for good (a FIFO nobody reads) or never keep what was written.
#pragma once

#include <QString>
#include <string_view>

namespace hoofmark {

// Why `path` may not be written, in words for a message ("it is not a regular
// file: ..."), found without opening it; empty when it may: nothing is there yet,
// or a regular file (through a link too).
QString saveTargetProblem(const QString& path);

// Writes `bytes` as the whole of the file at `path`, beside it first and then in
// its place, so that a full disk leaves the old file as it was and no part of a
// new one; what saveTargetProblem refuses is refused before anything is opened.
// Empty when written, else why not.
QString saveWholeFile(const QString& path, std::string_view bytes);

}  // namespace hoofmark
