// Where pages come from and how many are fetched at once.
#include "NetSettings.h"

#include <charconv>
#include <cstdlib>

#include "PageClient.h"

namespace hoofmark {

namespace {

// Blanks are spaces, tabs and line ends; an all-blank text gives an empty view, so " 4\n" becomes
// "4".
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string trimmedAddress(std::string_view address) {
    address = trimmed(address);
    while (!address.empty() && address.back() == '/') address.remove_suffix(1);
    return std::string(address);
}

std::string gameServerAddress() {
    const char* set = std::getenv("HOOFMARK_SERVER");
    std::string server = trimmedAddress(set ? set : "");
    // An unset variable, one of blanks only, or one of slashes only all fall back to the default.
    return server.empty() ? kDefaultServer : server;
}

std::optional<int> parseReadAhead(std::string_view text) {
    text = trimmed(text);
    int pages = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pages);
    // The number must fill the whole trimmed text, with no sign, so "3x" and "+3" both fail.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || pages < 1 ||
        pages > kMaxReadAhead) {
        return std::nullopt;
    }
    return pages;
}

std::optional<int> readAheadSetting() {
    const char* set = std::getenv("HOOFMARK_READ_AHEAD");
    if (!set) return kDefaultReadAhead;
    return parseReadAhead(set);
}

}  // namespace hoofmark
