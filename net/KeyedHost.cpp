// The host as the page cache keys on it: one spelling for the names and addresses
// that reach one server.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PageCache.h"

namespace hoofmark {

std::string keyedHost(std::string host) {
    // The name of this machine and its loopback address reach one server.
    if (host == "localhost") return "127.0.0.1";
    if (host.size() < 2 || host.front() != '[' || host.back() != ']') return host;
    // Eight groups of 16 bits, "::" standing for groups of zeros, the last two
    // possibly written as an IPv4 address.
    std::string_view text = std::string_view(host).substr(1, host.size() - 2);
    std::vector<unsigned> head, tail;
    std::vector<unsigned>* groups = &head;
    std::optional<std::string> ipv4;
    while (!text.empty()) {
        if (text.starts_with("::") && groups == &head) {
            groups = &tail;
            text.remove_prefix(2);
            continue;
        }
        if (text.front() == ':' && !groups->empty()) text.remove_prefix(1);
        const std::string_view group = text.substr(0, text.find(':'));
        text.remove_prefix(group.size());
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(group.data(), group.data() + group.size(), value, 16);
        if (text.empty() && group.find('.') != std::string_view::npos) {
            ipv4 = std::string(group);
        } else if (group.empty() || group.size() > 4 || error != std::errc{} ||
                   end != group.data() + group.size()) {
            return host;
        } else {
            groups->push_back(value);
        }
    }
    const std::size_t written = head.size() + tail.size() + (ipv4 ? 2 : 0);
    if (written > 8 || (groups == &head && written != 8)) return host;
    head.resize(8 - tail.size() - (ipv4 ? 2 : 0), 0);
    head.insert(head.end(), tail.begin(), tail.end());
    if (!std::all_of(head.begin(), head.begin() + 5, [](unsigned g) { return g == 0; }) ||
        head[5] != 0xffff) {
        return host;
    }
    if (ipv4) return *ipv4;
    return std::to_string(head[6] >> 8) + "." + std::to_string(head[6] & 0xff) + "." +
           std::to_string(head[7] >> 8) + "." + std::to_string(head[7] & 0xff);
}

}  // namespace hoofmark
