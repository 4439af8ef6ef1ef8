// What WinHTTP is asked and tells, in the page client's terms: text converted
// between UTF-8 and WinHTTP's UTF-16, the parts of a request, the answer's
// headers, and the causes of a failed request in the same words as on Linux.
#pragma once

// Winsock's error codes; before windows.h, as it asks.
#include <winsock2.h>
// After winsock2.h.
#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hoofmark::winhttp {

std::wstring wide(std::string_view text);
std::string utf8(std::wstring_view text);

// The `index`-th header of the kind `which` as text; no value when it was not sent.
std::optional<std::wstring> header(HINTERNET request, DWORD which, DWORD index = 0);
// The bytes of a header that WinHTTP turned into text in the system's code
// page, as the server sent them (a reason phrase in UTF-8 reads as sent).
std::string sentBytes(std::wstring_view text);

// What WinHTTP is asked for the page at an address: the host, port and path
// (with the query), whether the connection is secure, and the request's own
// header lines: Accept-Encoding, and with a user name in the address basic
// authentication, as curl sends it (percent escapes undone).
struct RequestParts {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;
    bool secure = false;
    std::wstring headers;
};
// None when the address is no valid web address for WinHTTP, or names its host
// in brackets (an IPv6 address) without closing them, which WinHTTP would look
// up as a host name.
std::optional<RequestParts> requestParts(const std::string& address);

// How many bytes an answer's header held past those WinHTTP kept of it, of the
// `received` it counted as the header arrived (wine's WinHTTP cuts each line to
// 1460 bytes and reads on; its last read may hold bytes of the body too); empty
// when the header is not whole (a NUL in it ends what WinHTTP shows of it).
std::optional<std::uint64_t> headerBytesCut(HINTERNET request, std::uint64_t received);

// The length an answer announces in `length` (of several Content-Length headers
// the last counts, as libcurl takes it; none when it announces none); false when
// one is not a number.
bool announcedLength(HINTERNET request, std::optional<std::uint64_t>& length);

// The cause of a failed request, by WinHTTP's or Winsock's code.
std::string causeOf(DWORD error, std::chrono::milliseconds timeout);

}  // namespace hoofmark::winhttp
