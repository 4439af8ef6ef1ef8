// Fuzzes the address as messages, the page cache and the browser are given it,
// against libcurl's own reading of the address: whatever user name or password
// libcurl finds in an address must be gone from withoutCredentials' form of it.
// That form read by libcurl again holds neither, and each of them, as spelled in
// the address, occurs there fewer times than in the address.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "OutsideText.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// The flags libcurl reads CURLOPT_URL with.
constexpr unsigned kAsCurlReadsIt = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The user name and password libcurl reads from address, as spelled there; none
// when it reads no address.
bool credentialsOf(const std::string& address, std::string& user, std::string& password) {
    CURLU* url = curl_url();
    user.clear();
    password.clear();
    const bool read =
        curl_url_set(url, CURLUPART_URL, address.c_str(), kAsCurlReadsIt) == CURLUE_OK;
    if (read) {
        char* part = nullptr;
        if (curl_url_get(url, CURLUPART_USER, &part, 0) == CURLUE_OK && part) user = part;
        curl_free(part);
        part = nullptr;
        if (curl_url_get(url, CURLUPART_PASSWORD, &part, 0) == CURLUE_OK && part) password = part;
        curl_free(part);
    }
    curl_url_cleanup(url);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks a start that libcurl reads as a web address, so that the
    // fuzzer spends its time on the rest.
    static constexpr const char* kStarts[] = {"",       "http://",   "http:///",
                                              "https:", "HTTP:\\\\", "http://me:"};
    std::string address = kStarts[data[0] % std::size(kStarts)];
    address.append(reinterpret_cast<const char*>(data + 1), size - 1);
    address = address.substr(0, address.find('\0'));

    std::string user;
    std::string password;
    if (!credentialsOf(address, user, password) || (user.empty() && password.empty())) return 0;

    const std::string shown = hoofmark::withoutCredentials(address);
    std::string userAfter;
    std::string passwordAfter;
    if (credentialsOf(shown, userAfter, passwordAfter)) {
        check(userAfter.empty() && passwordAfter.empty());
    }
    for (const std::string& secret : {user, password}) {
        if (!secret.empty()) check(occurrences(shown, secret) < occurrences(address, secret));
    }
    // A message shows no more of it than that, and at most so many characters.
    check(hoofmark::shownAddress(address).size() <= hoofmark::kShownAddressLength + 3);
    return 0;
}
