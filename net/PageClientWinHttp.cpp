// The page client on Windows: WinHTTP in asynchronous mode, several requests in
// flight, their steps taken in WinHTTP's callback and waited for on the thread that
// asks for pages.
//
// What WinHTTP leaves to us, as wine's WinHTTP shows it: redirects (switched off,
// followed here so that every address is checked), decoding (Accept-Encoding sent
// here and the body inflated with zlib), the one deadline of a page (receive
// time-outs are not kept, so it is kept here), a connection cut mid-body (it
// reads as the end of the body, so the length is compared with Content-Length),
// and bytes waiting on a kept connection (WinHTTP would read them as the next
// answer and shows nothing of them, so no connection is kept for another page).
#include <windows.h>
// After windows.h, which they need.
#include <winhttp.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "FetchFailure.h"
#include "Inflate.h"
#include "OutsideText.h"
#include "PageClient.h"
#include "TransfersInFlight.h"

namespace hoofmark {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 20;
// How long the command line sleeps at most between two looks at its transfers;
// WinHTTP's callback wakes it sooner.
constexpr std::chrono::milliseconds kQuietSlice{1000};
// Bytes asked of WinHTTP at a time: a week page arrives in a few reads.
constexpr DWORD kReadSize = 256 * 1024;
// The largest header taken, as libcurl takes it (WinHTTP's own limit is 64 kB):
// a redirect to an address of 10 kB is refused for its length, in the same words.
constexpr DWORD kMaxHeaderBytes = 300 * 1024;

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    }
    return out;
}

// A header of the answer as text; no value when it was not sent.
std::optional<std::wstring> header(HINTERNET request, DWORD which) {
    DWORD bytes = 0;
    ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &bytes, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &bytes,
                               WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    value.resize(bytes / sizeof(wchar_t));
    return value;
}

// Where a Location header leads from `current`: an absolute address as it is, else
// resolved against current's scheme, host and path.
// The scheme is written in lower case, as libcurl writes it.
std::string resolved(const std::string& current, const std::string& location) {
    if (const std::string scheme = schemeOf(location); !scheme.empty()) {
        return scheme + location.substr(scheme.size());
    }
    const std::size_t schemeEnd = current.find("://");
    const std::string scheme = current.substr(0, schemeEnd);
    if (location.starts_with("//")) return scheme + ":" + location;
    const std::size_t hostEnd = current.find_first_of("/?#", schemeEnd + 3);
    const std::string origin = current.substr(0, hostEnd);
    if (location.starts_with("/")) return origin + location;
    std::string path = hostEnd == std::string::npos ? "/" : current.substr(hostEnd);
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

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
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

// Percent escapes undone, for the user name and password of an address.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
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
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
            return "the certificate is not valid";
        default:
            return "WinHTTP error " + std::to_string(error);
    }
}

bool isTlsFailure(DWORD error) {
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

struct PageClient::Impl {
    struct Transfer;

    // One request to WinHTTP, alive until WinHTTP says its handle has closed: a
    // callback may still come after its transfer was abandoned, and then finds no
    // transfer. Its read buffer lives here for the same reason.
    struct Request {
        Impl* client = nullptr;
        Transfer* transfer = nullptr;  // none once abandoned; guarded by client->lock
        HINTERNET connection = nullptr;
        HINTERNET handle = nullptr;
        std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kReadSize);
    };

    // One page on its way: asked for, fetched ahead, or arrived and not yet taken.
    struct Transfer {
        std::string address;  // as asked for
        std::string current;  // where the last redirect led
        Clock::time_point deadline;
        int redirects = 0;
        Request* request = nullptr;
        std::string body;                        // as sent, before decoding
        std::optional<std::uint64_t> announced;  // Content-Length
        std::string encoding;
        bool done = false;
        FetchResult result;
    };

    explicit Impl(PageClientSettings s) : settings(std::move(s)) {
        settings.readAhead = std::clamp(settings.readAhead, 1, kMaxReadAhead);
        // The system's proxy settings (Windows 8.1 on); older systems know only the
        // settings made with netsh.
        session = ::WinHttpOpen(L"Hoofmark", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
        if (!session) {
            session =
                ::WinHttpOpen(L"Hoofmark", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
        }
        if (!session) return;
        DWORD connections = static_cast<DWORD>(settings.readAhead);
        ::WinHttpSetOption(session, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &connections,
                           sizeof connections);
        const int timeout = static_cast<int>(settings.timeout.count());
        ::WinHttpSetTimeouts(session, timeout, timeout, timeout, timeout);
        ::WinHttpSetStatusCallback(
            session, &Impl::onStatus,
            WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0);
    }

    ~Impl() {
        {
            std::lock_guard guard(lock);
            abandonAll();
        }
        if (session) ::WinHttpCloseHandle(session);
    }

    // WinHTTP's callback, on one of its threads: takes the request's next step.
    static void CALLBACK onStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                  DWORD length) {
        auto* request = reinterpret_cast<Request*>(context);
        if (!request) return;
        if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
            if (handle == request->handle) delete request;
            return;
        }
        Impl& client = *request->client;
        std::lock_guard guard(client.lock);
        Transfer* t = request->transfer;
        if (!t || t->request != request) return;
        client.step(*t, status, info, length);
        client.changed.notify_all();
    }

    // One step of t's request; called with `lock` held.
    void step(Transfer& t, DWORD status, LPVOID info, DWORD length) {
        HINTERNET h = t.request->handle;
        switch (status) {
            case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
                if (!::WinHttpReceiveResponse(h, nullptr)) failed(t, ::GetLastError());
                return;
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
                return headersArrived(t);
            case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
                const DWORD available = *static_cast<DWORD*>(info);
                if (available == 0) return bodyArrived(t);
                if (!::WinHttpReadData(h, t.request->buffer.get(), std::min(available, kReadSize),
                                       nullptr)) {
                    failed(t, ::GetLastError());
                }
                return;
            }
            case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
                if (length == 0) return bodyArrived(t);
                if (static_cast<std::int64_t>(t.body.size() + length) > settings.maxPageBytes) {
                    return finish(t, fetchfailure::tooLarge(settings.maxPageBytes));
                }
                t.body.append(static_cast<const char*>(info), length);
                if (!::WinHttpQueryDataAvailable(h, nullptr)) failed(t, ::GetLastError());
                return;
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
                const auto* error = static_cast<WINHTTP_ASYNC_RESULT*>(info);
                return failed(t, error->dwError);
            }
            default:
                return;
        }
    }

    void headersArrived(Transfer& t) {
        HINTERNET h = t.request->handle;
        DWORD status = 0;
        DWORD size = sizeof status;
        ::WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                              WINHTTP_NO_HEADER_INDEX);
        if (status >= 300 && status <= 399) {
            if (const std::optional<std::wstring> location = header(h, WINHTTP_QUERY_LOCATION)) {
                const std::string next = resolved(t.current, utf8(*location));
                if (next.size() > kMaxAddressLength)
                    return finish(t, fetchfailure::addressTooLong(next.size(), true));
                if (!isWebScheme(schemeOf(next)))
                    return finish(t, fetchfailure::schemeRefused(next));
                if (t.redirects == kMaxRedirects) {
                    return finish(t, fetchfailure::tooManyRedirects(kMaxRedirects));
                }
                ++t.redirects;
                t.current = next;
                return start(t);
            }
        }
        if (status < 200 || status > 299) {
            const std::optional<std::wstring> reason = header(h, WINHTTP_QUERY_STATUS_TEXT);
            return finish(t, fetchfailure::httpStatus(static_cast<int>(status),
                                                      reason ? utf8(*reason) : std::string()));
        }
        t.announced.reset();
        if (const std::optional<std::wstring> length = header(h, WINHTTP_QUERY_CONTENT_LENGTH)) {
            try {
                t.announced = std::stoull(*length);
            } catch (const std::exception&) {
                return finish(t, fetchfailure::kNotHttp);
            }
            if (*t.announced > static_cast<std::uint64_t>(settings.maxPageBytes)) {
                return finish(t, fetchfailure::tooLarge(settings.maxPageBytes));
            }
        }
        const std::optional<std::wstring> encoding = header(h, WINHTTP_QUERY_CONTENT_ENCODING);
        t.encoding = encoding ? utf8(*encoding) : std::string();
        for (char& c : t.encoding)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!::WinHttpQueryDataAvailable(h, nullptr)) failed(t, ::GetLastError());
    }

    void bodyArrived(Transfer& t) {
        // A connection cut mid-body reads as the end of the body.
        if (t.announced && t.body.size() != *t.announced) {
            return finish(t, fetchfailure::kCutShort);
        }
        switch (contentCodingOf(t.encoding)) {
            case ContentCoding::Identity:
                break;
            case ContentCoding::Compressed: {
                std::string decoded;
                switch (inflateAll(t.body, settings.maxPageBytes, decoded)) {
                    case Inflated::TooLarge:
                        return finish(t, fetchfailure::tooLarge(settings.maxPageBytes));
                    case Inflated::Damaged:
                        return finish(t, fetchfailure::kDamagedCompression);
                    case Inflated::Ok:
                        t.body = std::move(decoded);
                        break;
                }
                break;
            }
            case ContentCoding::Unknown:
                // Coded in a way not asked for: it cannot be read, as on Linux.
                return finish(t, fetchfailure::kDamagedCompression);
        }
        if (Clock::now() > t.deadline) return finish(t, fetchfailure::timedOut(settings.timeout));
        finish(t, {});
    }

    void failed(Transfer& t, DWORD error) { finish(t, causeOf(error)); }

    std::string causeOf(DWORD error) const {
        if (isTlsFailure(error)) return fetchfailure::tlsFailed(tlsDetail(error));
        switch (error) {
            case ERROR_WINHTTP_INVALID_URL:
            case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
                return fetchfailure::kInvalidAddress;
            case ERROR_WINHTTP_NAME_NOT_RESOLVED:
                return fetchfailure::kHostNotFound;
            case ERROR_WINHTTP_CANNOT_CONNECT:
                return fetchfailure::kRefused;
            case ERROR_WINHTTP_TIMEOUT:
                return fetchfailure::timedOut(settings.timeout);
            case ERROR_WINHTTP_CONNECTION_ERROR:
                // Before the status line the answer was no HTTP; after it, cut short.
                return fetchfailure::kCutShort;
            case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
                return fetchfailure::kNotHttp;
            case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
                return fetchfailure::kHeaderTooLarge;
            default:
                return "the page could not be fetched (WinHTTP error " + std::to_string(error) +
                       ")";
        }
    }

    Transfer& add(const std::string& address) {
        auto t = std::make_unique<Transfer>();
        t->address = address;
        t->current = address;
        t->deadline = Clock::now() + settings.timeout;
        Transfer& added = transfers.add(std::move(t));
        const std::string scheme = schemeOf(address);
        if (address.size() > kMaxAddressLength) {
            finish(added, fetchfailure::addressTooLong(address.size(), false));
        } else if (!isWebScheme(scheme)) {
            finish(added, scheme.empty() ? fetchfailure::kInvalidAddress
                                         : "the address is not an http or https address");
        } else {
            start(added);
        }
        return added;
    }

    // Sends the request for t.current, the deadline counted from the first; called
    // with `lock` held.
    void start(Transfer& t) {
        release(t);
        if (Clock::now() >= t.deadline) return finish(t, fetchfailure::timedOut(settings.timeout));
        t.body.clear();
        t.announced.reset();
        t.encoding.clear();
        const std::wstring address = wide(t.current);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
            parts.dwExtraInfoLength = parts.dwUserNameLength = parts.dwPasswordLength = DWORD(-1);
        if (!::WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts) ||
            parts.dwHostNameLength == 0) {
            return finish(t, fetchfailure::kInvalidAddress);
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (path.empty()) path = L"/";
        std::wstring headers = L"Accept-Encoding: gzip, deflate\r\n";
        if (parts.dwUserNameLength > 0) {
            // As curl does with a user name in the address: basic authentication.
            const std::string user = unescaped(utf8({parts.lpszUserName, parts.dwUserNameLength}));
            const std::string password =
                unescaped(utf8({parts.lpszPassword, parts.dwPasswordLength}));
            headers += L"Authorization: Basic " + wide(base64(user + ":" + password)) + L"\r\n";
        }
        auto request = std::make_unique<Request>();
        request->client = this;
        request->transfer = &t;
        request->connection = ::WinHttpConnect(session, host.c_str(), parts.nPort, 0);
        if (!request->connection) return failed(t, ::GetLastError());
        const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
        request->handle = ::WinHttpOpenRequest(request->connection, L"GET", path.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                               secure ? WINHTTP_FLAG_SECURE : 0);
        if (!request->handle) {
            const DWORD error = ::GetLastError();
            ::WinHttpCloseHandle(request->connection);
            return failed(t, error);
        }
        // Redirects are followed here. No connection is kept for another page:
        // WinHTTP would send the next request on a kept connection that holds bytes
        // nobody asked for (a copy of the last answer, or one sent while it sat
        // idle) and hand them over as the answer, and it shows us neither the
        // connection nor what waits on it. So each page has a connection of its
        // own (a page is only ever taken from the answer to its own request).
        DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE;
        ::WinHttpSetOption(request->handle, WINHTTP_OPTION_DISABLE_FEATURE, &disabled,
                           sizeof disabled);
        DWORD headerBytes = kMaxHeaderBytes;
        ::WinHttpSetOption(request->handle, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerBytes,
                           sizeof headerBytes);
        // From here on the request belongs to WinHTTP's callback, which frees it.
        t.request = request.release();
        if (!::WinHttpSendRequest(t.request->handle, headers.c_str(),
                                  static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0,
                                  reinterpret_cast<DWORD_PTR>(t.request))) {
            failed(t, ::GetLastError());
        }
    }

    // Ends t with `error`, or with its body when error is empty.
    void finish(Transfer& t, std::string error) {
        release(t);
        t.done = true;
        if (error.empty()) {
            t.result = FetchResult{std::move(t.body), {}};
        } else {
            t.result = FetchResult{{}, std::move(error)};
        }
        t.body = std::string();
    }

    // Lets go of t's request: its callbacks find no transfer from now on.
    void release(Transfer& t) {
        Request* request = t.request;
        if (!request) return;
        t.request = nullptr;
        request->transfer = nullptr;
        // The request's handle closing frees it (WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING).
        ::WinHttpCloseHandle(request->handle);
        ::WinHttpCloseHandle(request->connection);
    }

    void abandonAll() {
        transfers.abandonAll([this](Transfer& t) { release(t); });
    }

    FetchResult fetch(const std::string& address) {
        if (!session) return FetchResult{{}, "the page client could not be started"};
        std::unique_lock guard(lock);
        Transfer* t = givenUp ? nullptr : transfers.find(address);
        if (!t && !givenUp) t = &add(address);
        while (!givenUp) {
            if (t->done) break;
            if (Clock::now() >= t->deadline) {
                finish(*t, fetchfailure::timedOut(settings.timeout));
                break;
            }
            changed.wait_until(guard, std::min(Clock::now() + kQuietSlice, t->deadline));
        }
        if (givenUp) {
            givenUp = false;
            abandonAll();
            return FetchResult{{}, fetchfailure::kGivenUp};
        }
        FetchResult result = std::move(t->result);
        transfers.remove(t);
        return result;
    }

    void expect(const std::vector<std::string>& addresses) {
        if (!session) return;
        std::lock_guard guard(lock);
        transfers.expect(
            addresses, settings.readAhead, [this](Transfer& t) { release(t); },
            [this](const std::string& address) { add(address); });
    }

    // From any thread: the fetch waiting, or the next one, gives up.
    void abort() {
        std::lock_guard guard(lock);
        givenUp = true;
        changed.notify_all();
    }

    PageClientSettings settings;
    HINTERNET session = nullptr;
    // Guards the transfers against WinHTTP's callback threads. WinHTTP may call the
    // callback on the thread that calls it, with the lock already held.
    std::recursive_mutex lock;
    std::condition_variable_any changed;
    TransfersInFlight<Transfer> transfers;
    bool givenUp = false;  // guarded by lock
};

PageClient::PageClient(PageClientSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

PageClient::~PageClient() = default;

FetchResult PageClient::fetch(const std::string& address) { return impl_->fetch(address); }

void PageClient::expect(const std::vector<std::string>& addresses) { impl_->expect(addresses); }

void PageClient::abort() { impl_->abort(); }

bool PageClient::keepsConnections() { return false; }

}  // namespace hoofmark
