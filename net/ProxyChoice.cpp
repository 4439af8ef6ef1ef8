/*
 * Picks the proxy for a page from the environment. The address-taking proxyFor gets the scheme and
 * host from libcurl's URL parser. The other proxyFor first asks excludedFromProxy about no_proxy
 * or NO_PROXY, then reads the scheme's own variable and falls back to all_proxy. excludedFromProxy
 * normalises the host, then walks the list entry by entry: IPv4 hosts match by prefix, names by
 * suffix.
 */
#include "ProxyChoice.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace hoofmark {

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An IPv4 address as a number; false when text is none.
bool ipv4(std::string_view text, std::uint32_t& address) {
    address = 0;
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        std::size_t end = at;
        unsigned part = 0;
        while (end < text.size() && end - at < 4 &&
               std::isdigit(static_cast<unsigned char>(text[end])))
            part = part * 10 + static_cast<unsigned>(text[end++] - '0');
        if (end == at || part > 255) return false;
        address = (address << 8) | part;
        ++parts;
        at = end;
        if (parts < 4) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
    }
    return at == text.size();
}

}  // namespace

std::string processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool excludedFromProxy(std::string host, std::string_view noProxy) {
    host = lowered(std::move(host));
    // "[::1]" compares as "::1"; the size check leaves "[]" as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    while (!host.empty() && host.back() == '.') host.pop_back();
    std::uint32_t hostAddress = 0;
    const bool hostIsAddress = ipv4(host, hostAddress);
    std::size_t at = 0;
    while (at < noProxy.size()) {
        // When no separator is left, find_first_of gives npos, which min caps to the size; at then
        // passes the end and the loop stops.
        const std::size_t end = std::min(noProxy.find_first_of(", \t", at), noProxy.size());
        std::string entry = lowered(std::string(noProxy.substr(at, end - at)));
        at = end + 1;
        if (entry.empty()) continue;
        if (entry == "*") return true;
        if (hostIsAddress) {
            const std::size_t slash = entry.find('/');
            std::uint32_t entryAddress = 0;
            int bits = 32;
            if (slash != std::string::npos) bits = std::atoi(entry.c_str() + slash + 1);
            // For an address host, entries that are not IPv4 addresses are skipped, so name
            // entries never match it.
            if (!ipv4(entry.substr(0, slash), entryAddress) || bits < 0 || bits > 32) continue;
            const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
            if ((hostAddress & mask) == (entryAddress & mask)) return true;
            continue;
        }
        if (entry.front() == '.') entry.erase(0, 1);
        while (!entry.empty() && entry.back() == '.') entry.pop_back();
        if (entry.empty()) continue;
        if (host == entry) return true;
        // The dot before the suffix keeps "example.com" covering "a.example.com" but not
        // "badexample.com".
        if (host.size() > entry.size() && host.ends_with(entry) &&
            host[host.size() - entry.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

std::string proxyFor(std::string_view scheme, const std::string& host,
                     const EnvironmentLookup& environment) {
    if (host.empty()) return {};
    std::string noProxy = environment("no_proxy");
    if (noProxy.empty()) noProxy = environment("NO_PROXY");
    if (excludedFromProxy(host, noProxy)) return {};
    std::string proxy;
    if (scheme == "http") {
        proxy = environment("http_proxy");
    } else if (scheme == "https") {
        proxy = environment("https_proxy");
        if (proxy.empty()) proxy = environment("HTTPS_PROXY");
    }
    if (proxy.empty()) proxy = environment("all_proxy");
    if (proxy.empty()) proxy = environment("ALL_PROXY");
    return proxy;
}

std::string proxyFor(const std::string& address) {
    CURLU* url = curl_url();
    if (!url) return {};
    std::string scheme;
    std::string host;
    // CURLU_NON_SUPPORT_SCHEME lets the parser accept schemes libcurl does not fetch. On a parse
    // failure the host stays empty, and proxyFor then returns no proxy.
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(url, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) scheme = part;
        curl_free(part);
        part = nullptr;
        if (curl_url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK) host = part;
        curl_free(part);
    }
    curl_url_cleanup(url);
    return proxyFor(scheme, host);
}

}  // namespace hoofmark
