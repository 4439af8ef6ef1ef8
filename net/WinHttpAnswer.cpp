// What WinHTTP is asked and tells, in the page client's terms.
#include "WinHttpAnswer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "FetchFailure.h"

namespace hoofmark::winhttp {

namespace {

// Each group of three bytes gives four digits, and a short last group is padded with '=': "Ma" (n
// = 2) fills the group 0x4D6100 and gives "TWE=".
std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // With k <= n, n bytes fill n + 1 digits and the rest of the four are padding.
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

// Percent escapes undone, for the user name and password of an address.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Turns "%41" into "A". A '%' not followed by two hex digits is kept as it is.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The TLS library's words for a secure connection that failed.
std::string tlsDetail(DWORD error) {
    // Words for the codes isTlsFailure accepts. Any other TLS code gets the general words.
    switch (error) {
        case ERROR_WINHTTP_SECURE_INVALID_CA:
            return "the certificate's issuer is not trusted";
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            return "the certificate is for another host name";
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            return "the certificate has expired or is not valid yet";
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
            return "the certificate has been revoked";
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return "the secure channel could not be set up";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the server's certificate or answer was refused";
        case ERROR_WINHTTP_SECURE_FAILURE_PROXY:
            return "the proxy's certificate or answer was refused";
        default:
            return "the certificate is not valid";
    }
}

bool isTlsFailure(DWORD error) {
    // Every code numbered from ERROR_WINHTTP_SECURE_CERT_DATE_INVALID through
    // ERROR_WINHTTP_SECURE_INVALID_CA in winhttp.h counts, along with the ones named one by one.
    return (error >= ERROR_WINHTTP_SECURE_CERT_DATE_INVALID &&
            error <= ERROR_WINHTTP_SECURE_INVALID_CA) ||
           error == ERROR_WINHTTP_SECURE_CERT_REV_FAILED ||
           error == ERROR_WINHTTP_SECURE_CHANNEL_ERROR ||
           error == ERROR_WINHTTP_SECURE_INVALID_CERT ||
           error == ERROR_WINHTTP_SECURE_CERT_REVOKED || error == ERROR_WINHTTP_SECURE_FAILURE ||
           error == ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE ||
           error == ERROR_WINHTTP_SECURE_FAILURE_PROXY;
}

}  // namespace

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures the UTF-16 length, and the second fills a string of that
    // length. A failed measure gives 0 and an empty string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

namespace {

// Text in the code page `codePage`.
std::string narrowed(std::wstring_view text, UINT codePage) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The same measure-then-fill pattern as wide, in the given code page.
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string utf8(std::wstring_view text) { return narrowed(text, CP_UTF8); }

std::string sentBytes(std::wstring_view text) { return narrowed(text, CP_ACP); }

std::optional<std::wstring> header(HINTERNET request, DWORD which, DWORD index) {
    // The first query passes no buffer and only asks for the size. Any error other than a
    // too-small buffer, such as the header not being there, means no value.
    DWORD bytes = 0;
    DWORD at = index;
    ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &bytes, &at);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::nullopt;
    // `bytes` counts bytes, not characters, and one more character leaves room for the terminating
    // NUL.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    // The query moves `at` on to the next header of that kind, so it is set back before asking
    // again.
    at = index;
    if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &bytes,
                               &at)) {
        return std::nullopt;
    }
    // After a successful query, `bytes` holds the value's length without the NUL, so the string is
    // cut to it.
    value.resize(bytes / sizeof(wchar_t));
    return value;
}

std::string causeOf(DWORD error, std::chrono::milliseconds timeout) {
    // TLS codes are sorted out first and described by tlsDetail, and the rest go by the switch.
    if (isTlsFailure(error)) return fetchfailure::tlsFailed(tlsDetail(error));
    switch (error) {
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return fetchfailure::kInvalidAddress;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case WSAHOST_NOT_FOUND:
        case WSANO_DATA:
            return fetchfailure::kHostNotFound;
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case WSAECONNREFUSED:
            return fetchfailure::kRefused;
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:
            return fetchfailure::timedOut(timeout);
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAENETRESET:
        case WSAESHUTDOWN:
            // The connection ended under the answer.
            return fetchfailure::kCutShort;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
            // Header lines past the limit set, libcurl's: no answer, as libcurl says.
            return fetchfailure::kNotHttp;
        default:
            // Any other code is reported with its number.
            return "the page could not be fetched (WinHTTP error " + std::to_string(error) + ")";
    }
}

std::optional<std::uint64_t> headerBytesCut(HINTERNET request, std::uint64_t received) {
    const std::optional<std::wstring> raw = header(request, WINHTTP_QUERY_RAW_HEADERS_CRLF);
    // The raw header ends with an empty line only when WinHTTP shows all of it.
    if (!raw || !raw->ends_with(L"\r\n\r\n")) return std::nullopt;
    const std::uint64_t kept = raw->size();
    // Counts each character WinHTTP kept as one byte: 3000 received and 2920 kept gives 80 cut,
    // and fewer received than kept gives 0.
    return received > kept ? received - kept : 0;
}

bool announcedLength(HINTERNET request, std::optional<std::uint64_t>& length) {
    // Reads Content-Length headers by index until one is missing. Each one overwrites `length`, so
    // the last one counts, and with none `length` stays as it was given.
    for (DWORD index = 0;; ++index) {
        const std::optional<std::wstring> announced =
            header(request, WINHTTP_QUERY_CONTENT_LENGTH, index);
        if (!announced) return true;
        try {
            length = std::stoull(*announced);
        } catch (const std::exception&) {
            // std::stoull throws on text that does not start with a number, and that refuses the
            // answer.
            return false;
        }
    }
}

namespace {

// The header that asks for a page with the user name and password of `user` and
// `password` (percent escapes undone), as curl sends them: basic authentication.
std::wstring basicAuthorization(std::wstring_view user, std::wstring_view password) {
    // The user name and password are made UTF-8 before escapes are undone, so the pair is encoded
    // as UTF-8 bytes.
    const std::string pair = unescaped(utf8(user)) + ":" + unescaped(utf8(password));
    return L"Authorization: Basic " + wide(base64(pair)) + L"\r\n";
}

bool hostBracketOpen(const std::string& address) {
    const std::size_t start = address.find("://");
    if (start == std::string::npos) return false;
    // The authority runs from after "://" to the first '/', '?' or '#', or else to the end.
    const std::size_t end = std::min(address.find_first_of("/?#", start + 3), address.size());
    const std::string_view authority = std::string_view(address).substr(start + 3, end - start - 3);
    // Only what follows the last '@' is the host, so a '[' in a user name or password does not
    // count.
    const std::size_t at = authority.rfind('@');
    const std::string_view host =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    return host.starts_with("[") && host.find(']') == std::string_view::npos;
}

}  // namespace

std::optional<RequestParts> requestParts(const std::string& address) {
    const std::wstring wideAddress = wide(address);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 with null pointers ask WinHttpCrackUrl for pointers into wideAddress, so
    // wideAddress must outlive the copying below.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
        parts.dwExtraInfoLength = parts.dwUserNameLength = parts.dwPasswordLength = DWORD(-1);
    // hostBracketOpen is checked before WinHTTP can take the unclosed bracket for a host name, and
    // an address with an empty host is refused as well.
    if (hostBracketOpen(address) ||
        !::WinHttpCrackUrl(wideAddress.c_str(), static_cast<DWORD>(wideAddress.size()), 0,
                           &parts) ||
        parts.dwHostNameLength == 0) {
        return std::nullopt;
    }
    RequestParts request;
    request.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    // WinHttpCrackUrl fills in the scheme's default port when the address names none.
    request.port = parts.nPort;
    request.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query, in the extra info, is sent as part of the path.
    request.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // An address with neither a path nor a query asks for "/".
    if (request.path.empty()) request.path = L"/";
    request.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // Every request asks for gzip or deflate.
    request.headers = L"Accept-Encoding: gzip, deflate\r\n";
    // A password without a user name is not sent.
    if (parts.dwUserNameLength > 0) {
        // As curl does with a user name in the address: basic authentication.
        request.headers += basicAuthorization({parts.lpszUserName, parts.dwUserNameLength},
                                              {parts.lpszPassword, parts.dwPasswordLength});
    }
    return request;
}

}  // namespace hoofmark::winhttp
