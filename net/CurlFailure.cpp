#include "CurlFailure.h"

#include "OutsideText.h"
#include "PageClientCore.h"

namespace hoofmark {

namespace {

// A transfer that fails after a good part of curl's limit on the header in header
// lines failed for them.
constexpr std::size_t kHeaderLimitNear = kMaxHeaderBytes / 3;

bool isTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string causeOfCurlFailure(CURLcode code, const CurlFailure& f) {
    if (code == CURLE_FILESIZE_EXCEEDED) return fetchfailure::tooLarge(f.maxPageBytes);
    if (!f.bodyFailure.empty()) return f.bodyFailure;
    if (isTlsFailure(code)) {
        return fetchfailure::tlsFailed(f.errorText[0] ? f.errorText : curl_easy_strerror(code));
    }
    switch (code) {
        case CURLE_URL_MALFORMAT:
            return fetchfailure::kInvalidAddress;
        case CURLE_UNSUPPORTED_PROTOCOL:
            // Of a web address: the answer had no HTTP status line.
            if (isWebScheme(schemeOf(f.address))) return fetchfailure::kNotHttp;
            return fetchfailure::schemeRefused(f.address);
        case CURLE_COULDNT_RESOLVE_PROXY:
            return fetchfailure::proxyNotFound(f.proxy);
        case CURLE_COULDNT_RESOLVE_HOST:
            return fetchfailure::kHostNotFound;
        case CURLE_COULDNT_CONNECT:
            // The connection is made to the proxy when there is one.
            if (!f.proxy.empty()) return fetchfailure::proxyRefused(f.proxy);
            return fetchfailure::kRefused;
        case CURLE_OPERATION_TIMEDOUT:
            return fetchfailure::timedOut(f.timeout);
        case CURLE_OUT_OF_MEMORY:
            // curl holds a header line in a buffer of limited size and says
            // it is out of memory when a line outgrows it.
            if (f.inHeaders) return fetchfailure::kHeaderTooLarge;
            return "the page client ran out of memory";
        case CURLE_RECV_ERROR:
            // Header lines without end are refused by curl as they pass its
            // limit on the header's size.
            if (f.inHeaders && f.headerBytes >= kHeaderLimitNear) return fetchfailure::kNotHttp;
            return fetchfailure::kCutShort;
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return fetchfailure::kCutShort;
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_WRITE_ERROR:
            // The body is only refused when it is too large or damaged (above).
            return fetchfailure::kDamagedCompression;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return fetchfailure::kNotHttp;
        default:
            return "the page could not be fetched (" + printable(curl_easy_strerror(code)) + ")";
    }
}

}  // namespace hoofmark
