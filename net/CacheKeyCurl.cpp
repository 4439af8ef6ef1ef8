// The cache's key of an address, as libcurl's own URL parser reads the address.
#include <curl/curl.h>

#include <cctype>
#include <string>

#include "OutsideText.h"
#include "PageCache.h"

namespace hoofmark {

// The key is rebuilt from the parts that curl's parser returns: the scheme, the host, any port,
// the path and the query. No fragment or user part goes into it. If curl gives no handle, the
// unchanged `plain` address is returned.
std::string cacheKeyOf(const std::string& address) {
    const std::string plain = withoutCredentials(address);
    CURLU* url = curl_url();
    if (!url) return plain;
    std::string key;
    // CURLU_NON_SUPPORT_SCHEME lets curl parse schemes it has no protocol for, so such an address
    // still gets a parsed key.
    if (curl_url_set(url, CURLUPART_URL, plain.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        auto part = [&](CURLUPart which, unsigned flags = 0) {
            char* text = nullptr;
            std::string value;
            if (curl_url_get(url, which, &text, flags) == CURLUE_OK && text) value = text;
            curl_free(text);
            return value;
        };
        auto lower = [](std::string text) {
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        std::string host = lower(part(CURLUPART_HOST));
        while (host.size() > 1 && host.back() == '.') host.pop_back();
        // The host has been lower-cased and stripped of trailing dots, keeping at least one
        // character. So "Example.COM." and "example.com" give the same key.
        host = keyedHost(std::move(host));
        const std::string port = part(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
        const std::string query = part(CURLUPART_QUERY);
        // curl has taken the "." and ".." segments out of the path.
        key = lower(part(CURLUPART_SCHEME)) + "://" + host + (port.empty() ? "" : ":" + port) +
              part(CURLUPART_PATH) + (query.empty() ? "" : "?" + query);
    }
    curl_url_cleanup(url);
    // A parsed key always holds "://", so an empty key means curl refused the address, and `plain`
    // serves instead.
    return key.empty() ? plain : key;
}

}  // namespace hoofmark
