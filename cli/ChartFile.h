// The file --chart writes: only a new file or a regular one, and written whole or
// not at all.
#pragma once

#include <string>
#include <string_view>

namespace hoofmark {

// Whether the chart may be written to `name` (UTF-8): a new file or a regular one.
// A folder, FIFO, device or socket is refused, said on standard error, without
// opening it (a FIFO nobody reads would hold the run).
bool chartFileAllowed(const std::string& name);

// Writes `bytes` as the whole of the file `name` (UTF-8): beside it first, then in
// its place (through a symbolic link, in the place of the file it names), so that
// a full disk leaves the file as it was rather than a part of the chart. Empty
// when written, else the cause.
std::string writeWholeChart(const std::string& name, std::string_view bytes);

}  // namespace hoofmark
