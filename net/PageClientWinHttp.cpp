// The page client on Windows: WinHTTP in asynchronous mode, several requests in
// flight, their steps taken in WinHTTP's callback and waited for on the thread that
// asks for pages.
//
// What WinHTTP leaves to us, as wine's WinHTTP shows it: redirects (switched off,
// followed here by the rule both clients share, so that every address is checked),
// decoding and the room of the pages in flight (Accept-Encoding sent here, the body
// kept in a PageBody: a page fetched ahead is read on only while there is room),
// the one deadline of a page (receive time-outs are not kept, so it is kept here),
// a connection cut mid-body (it reads as the end of the body, so the length is
// compared with Content-Length), the size of the header (wine reads every header
// line before it says the answer has arrived, cuts each to 1460 bytes and takes
// no limit: the bytes it received are counted here), and bytes waiting on a kept connection
// (WinHTTP would read them as the next answer and shows nothing of them, so no connection is kept
// for another page).
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "FetchFailure.h"
#include "PageBody.h"
#include "PageClient.h"
#include "Redirect.h"
#include "TransfersInFlight.h"
#include "WinHttpAnswer.h"

namespace hoofmark {

namespace {

using Clock = std::chrono::steady_clock;
using winhttp::header;
using winhttp::utf8;
using winhttp::wide;

// How long the command line sleeps at most between two looks at its transfers;
// WinHTTP's callback wakes it sooner.
constexpr std::chrono::milliseconds kQuietSlice{1000};
// Bytes asked of WinHTTP at a time: a week page arrives in a few reads.
constexpr DWORD kReadSize = 256 * 1024;
// The largest header taken, as libcurl takes it (WinHTTP's own limit is 64 kB):
// header lines past it are no answer, and a redirect to an address of 10 kB is
// refused for its length, in the same words.
constexpr std::uint64_t kMaxHeaderBytes = 300 * 1024;
// libcurl refuses a header line past 100 kB as far larger than any answer holds.
constexpr std::uint64_t kMaxHeaderLine = 100 * 1024;

// Whether an address names its host in brackets (an IPv6 address) without
// closing them, which WinHTTP would look up as a host name.
bool hostBracketOpen(const std::string& address) {
    const std::size_t start = address.find("://");
    if (start == std::string::npos) return false;
    const std::size_t end = std::min(address.find_first_of("/?#", start + 3), address.size());
    const std::string_view authority = std::string_view(address).substr(start + 3, end - start - 3);
    const std::size_t at = authority.rfind('@');
    const std::string_view host =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    return host.starts_with("[") && host.find(']') == std::string_view::npos;
}

}  // namespace

struct PageClient::Impl {
    struct Transfer;

    // One request to WinHTTP, alive until WinHTTP says its handle has closed: a
    // callback may still come after its transfer was abandoned, and then finds no
    // transfer. Its read buffer lives here for the same reason.
    struct Request {
        Impl* client = nullptr;
        // The client's lock, which outlives the client for a callback that comes late.
        std::shared_ptr<std::recursive_mutex> lock;
        Transfer* transfer = nullptr;  // none once abandoned; guarded by client->lock
        HINTERNET connection = nullptr;
        HINTERNET handle = nullptr;
        std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kReadSize);
    };

    // What one request for a page holds, begun anew (whole) for each address the
    // page is asked at.
    struct Attempt {
        explicit Attempt(std::int64_t maxPageBytes) : body(maxPageBytes) {}
        PageBody body;
        std::uint64_t headerBytes = 0;  // received before the answer's header ended
        bool headerEnded = false;
        std::optional<std::uint64_t> announced;  // Content-Length
        std::uint64_t received = 0;              // of the body, as sent
        // Bytes of the last read, in the request's buffer, held back for want of
        // room; offered again when there is room.
        DWORD heldBack = 0;
    };

    // One page on its way: asked for, fetched ahead, or arrived and not yet taken.
    struct Transfer {
        std::string address;  // as asked for
        std::string current;  // where the last redirect led
        Clock::time_point deadline;
        int redirects = 0;
        Request* request = nullptr;
        Attempt attempt{0};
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
        // The bytes received are counted while the header arrives.
        ::WinHttpSetStatusCallback(session, &Impl::onStatus,
                                   WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                       WINHTTP_CALLBACK_FLAG_HANDLES |
                                       WINHTTP_CALLBACK_FLAG_RECEIVE_RESPONSE,
                                   0);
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
        const std::shared_ptr<std::recursive_mutex> held = request->lock;
        std::lock_guard guard(*held);
        Transfer* t = request->transfer;
        if (!t || t->request != request) return;
        // The client lives while the request has a transfer.
        Impl& client = *request->client;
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
            case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
                return headerReceived(t, *static_cast<DWORD*>(info));
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
                t.attempt.headerEnded = true;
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
                t.attempt.received += length;
                return bodyRead(t, length);
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
                const auto* error = static_cast<WINHTTP_ASYNC_RESULT*>(info);
                return failed(t, error->dwError);
            }
            default:
                return;
        }
    }

    // The bytes of the answer's header, as WinHTTP counts them once it has read
    // it whole: past libcurl's limit the answer is none (wine's WinHTTP takes no
    // limit and says nothing before the last header line, so header lines without
    // end last until the page's deadline there).
    void headerReceived(Transfer& t, DWORD bytes) {
        if (t.attempt.headerEnded) return;
        t.attempt.headerBytes += bytes;
        if (t.attempt.headerBytes > kMaxHeaderBytes) finish(t, fetchfailure::kNotHttp);
    }

    // How many bytes the header held past those WinHTTP kept of it (wine's cuts
    // each line to 1460 bytes and reads on; its last read may hold bytes of the
    // body too); empty when the header is not whole (a NUL in it ends what
    // WinHTTP shows of it).
    std::optional<std::uint64_t> headerBytesCut(HINTERNET h, const Transfer& t) {
        const std::optional<std::wstring> raw = header(h, WINHTTP_QUERY_RAW_HEADERS_CRLF);
        if (!raw || !raw->ends_with(L"\r\n\r\n")) return std::nullopt;
        const std::uint64_t kept = raw->size();
        return t.attempt.headerBytes > kept ? t.attempt.headerBytes - kept : 0;
    }

    void headersArrived(Transfer& t) {
        HINTERNET h = t.request->handle;
        DWORD status = 0;
        DWORD size = sizeof status;
        ::WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                              WINHTTP_NO_HEADER_INDEX);
        const std::optional<std::uint64_t> cut = headerBytesCut(h, t);
        // A status of fewer than three figures, or a header WinHTTP could not
        // show whole, is no HTTP answer.
        if (!cut || status < 100) return finish(t, fetchfailure::kNotHttp);
        if (status >= 300 && status <= 399) {
            if (const std::optional<std::wstring> location = header(h, WINHTTP_QUERY_LOCATION)) {
                std::string next = resolvedLocation(t.current, utf8(*location));
                // A Location cut by WinHTTP: as long as all the header's bytes it left out.
                if (*cut > 0) next.append(*cut, '?');
                if (std::string refused = redirectRefusal(next, t.redirects); !refused.empty()) {
                    return finish(t, std::move(refused));
                }
                ++t.redirects;
                t.current = next;
                return start(t);
            }
        }
        if (*cut > kMaxHeaderLine) return finish(t, fetchfailure::kHeaderTooLarge);
        if (status < 200 || status > 299) {
            const std::optional<std::wstring> reason = header(h, WINHTTP_QUERY_STATUS_TEXT);
            return finish(t, fetchfailure::httpStatus(static_cast<int>(status),
                                                      reason ? winhttp::sentBytes(*reason) : ""));
        }
        // Of several lengths, the last counts, as libcurl takes it.
        for (DWORD index = 0;; ++index) {
            const std::optional<std::wstring> length =
                header(h, WINHTTP_QUERY_CONTENT_LENGTH, index);
            if (!length) break;
            try {
                t.attempt.announced = std::stoull(*length);
            } catch (const std::exception&) {
                return finish(t, fetchfailure::kNotHttp);
            }
        }
        if (t.attempt.announced > static_cast<std::uint64_t>(settings.maxPageBytes)) {
            return finish(t, fetchfailure::tooLarge(settings.maxPageBytes));
        }
        const std::optional<std::wstring> encoding = header(h, WINHTTP_QUERY_CONTENT_ENCODING);
        t.attempt.body.begin(encoding ? utf8(*encoding) : std::string(), true);
        if (!::WinHttpQueryDataAvailable(h, nullptr)) failed(t, ::GetLastError());
    }

    // `length` bytes of the body in the request's buffer: taken as room allows; a
    // read held back waits there, and no more is read until there is room.
    void bodyRead(Transfer& t, DWORD length) {
        const std::string_view data(t.request->buffer.get(), length);
        switch (t.attempt.body.take(data, roomOf(t))) {
            case PageBody::Took::All:
                if (!::WinHttpQueryDataAvailable(t.request->handle, nullptr)) {
                    failed(t, ::GetLastError());
                }
                return;
            case PageBody::Took::HeldBack:
                t.attempt.heldBack = length;
                return;
            case PageBody::Took::Refused:
                return finish(t, t.attempt.body.failure());
        }
    }

    void bodyArrived(Transfer& t) {
        // A connection cut mid-body reads as the end of the body.
        if (t.attempt.announced && t.attempt.received != *t.attempt.announced) {
            return finish(t, fetchfailure::kCutShort);
        }
        if (Clock::now() > t.deadline) return finish(t, fetchfailure::timedOut(settings.timeout));
        if (t.attempt.body.waiting()) {
            // All of it arrived, the last of it not decoded for want of room: the
            // connection is let go of, and the page is decoded on as room comes.
            release(t);
            return decodeOn(t);
        }
        finish(t, t.attempt.body.completion(t.attempt.body.lastStep()));
    }

    // Decodes on a page that arrived whole while there was no room for all of it.
    void decodeOn(Transfer& t) {
        const Inflater::Step step = t.attempt.body.decodeLeft(roomOf(t));
        if (step != Inflater::Step::NeedsRoom) finish(t, t.attempt.body.completion(step));
    }

    // What t holds: its body and, while its request lives, the read buffer.
    static std::int64_t heldBy(const Transfer& t) {
        return t.attempt.body.held() + (t.request ? kReadSize : 0);
    }

    // Whether t may hold `more` bytes: the page a fetch waits for up to its limit,
    // every other while it leaves room for a whole page asked for. WinHTTP reads on
    // while no fetch waits, so then none is the page asked for.
    bool roomFor(const Transfer& t, std::int64_t more) const {
        if (&t == waitedFor) return true;
        std::int64_t held = 0;
        for (const auto& each : transfers) {
            if (each.get() != waitedFor) held += heldBy(*each);
        }
        return roomBesidePageAskedFor(held, more, settings.maxBytesInFlight, settings.maxPageBytes);
    }

    PageBody::RoomFor roomOf(const Transfer& t) {
        return [this, &t](std::int64_t more) { return roomFor(t, more); };
    }

    // Reads on the pages held back for which there is room now, and decodes on
    // those that arrived whole while there was none; called with `lock` held.
    void resumeHeldBack() {
        for (const auto& t : transfers) {
            if (t->done) continue;
            if (!t->request && t->attempt.body.waiting()) {
                decodeOn(*t);
                continue;
            }
            const DWORD held = t->attempt.heldBack;
            if (held == 0 || !t->request) continue;
            const auto more = static_cast<std::int64_t>(t->attempt.body.nextPiece() + kReadSize);
            if (!roomFor(*t, more)) continue;
            t->attempt.heldBack = 0;
            bodyRead(*t, held);
        }
    }

    void failed(Transfer& t, DWORD error) { finish(t, winhttp::causeOf(error, settings.timeout)); }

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
        t.attempt = Attempt(settings.maxPageBytes);
        const std::wstring address = wide(t.current);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
            parts.dwExtraInfoLength = parts.dwUserNameLength = parts.dwPasswordLength = DWORD(-1);
        if (hostBracketOpen(t.current) ||
            !::WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts) ||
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
            headers += winhttp::basicAuthorization({parts.lpszUserName, parts.dwUserNameLength},
                                                   {parts.lpszPassword, parts.dwPasswordLength});
        }
        auto request = std::make_unique<Request>();
        request->client = this;
        request->lock = sharedLock;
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
        // Windows' own WinHTTP keeps to this limit; wine's takes no limit, and the
        // header's bytes are counted as they come (headerReceived).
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

    // Ends t with `error`, or with its body when error is empty: the body stays in
    // its pieces until it is handed over.
    void finish(Transfer& t, std::string error) {
        release(t);
        t.done = true;
        t.attempt.body.settle(error.empty());
        t.result = FetchResult{{}, std::move(error)};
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
        waitedFor = t;
        while (!givenUp) {
            resumeHeldBack();
            if (t->done) break;
            if (Clock::now() >= t->deadline) {
                finish(*t, fetchfailure::timedOut(settings.timeout));
                break;
            }
            changed.wait_until(guard, std::min(Clock::now() + kQuietSlice, t->deadline));
        }
        waitedFor = nullptr;
        if (givenUp) {
            givenUp = false;
            abandonAll();
            return FetchResult{{}, fetchfailure::kGivenUp};
        }
        FetchResult result = std::move(t->result);
        if (result.error.empty()) result.body = t->attempt.body.joined();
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
    std::shared_ptr<std::recursive_mutex> sharedLock = std::make_shared<std::recursive_mutex>();
    std::recursive_mutex& lock = *sharedLock;
    std::condition_variable_any changed;
    TransfersInFlight<Transfer> transfers;
    const Transfer* waitedFor = nullptr;  // guarded by lock
    bool givenUp = false;                 // guarded by lock
};

PageClient::PageClient(PageClientSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

PageClient::~PageClient() = default;

FetchResult PageClient::fetch(const std::string& address) { return impl_->fetch(address); }

void PageClient::expect(const std::vector<std::string>& addresses) { impl_->expect(addresses); }

void PageClient::abort() { impl_->abort(); }

bool PageClient::keepsConnections() { return false; }

}  // namespace hoofmark
