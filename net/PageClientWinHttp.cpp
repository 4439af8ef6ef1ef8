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
// line before it says the answer has arrived, cuts each to 1460 bytes and takes no
// limit: the bytes it received are counted here), and bytes waiting on a kept
// connection (WinHTTP would read them as the next answer and shows nothing of them,
// so no connection is kept for another page).
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "PageClientCore.h"
#include "SystemMemory.h"
#include "WinHttpAnswer.h"

namespace hoofmark {

namespace {

using winhttp::header;
using winhttp::utf8;

// Bytes asked of WinHTTP at a time.
constexpr DWORD kReadSize = static_cast<DWORD>(kReadBytes);
// What a thread of WinHTTP's holds: under wine about 1 MB of stacks, measured.
// Wine's WinHTTP takes the steps of the requests on threads of a pool that grows
// to as many threads as requests were in flight at once, and keeps them while it
// has work.
constexpr std::int64_t kLibraryThreadBytes = 1024 * 1024;
// The header is taken up to kMaxHeaderBytes, as libcurl takes it (WinHTTP's own
// limit is 64 kB): header lines past it are no answer, and a redirect to an
// address of 10 kB is refused for its length, in the same words.
// libcurl refuses a header line past 100 kB as far larger than any answer holds.
constexpr std::uint64_t kMaxHeaderLine = 100 * 1024;

class WinHttpPageClient;
struct WinHttpTransfer;

// One request to WinHTTP, alive until WinHTTP says its handle has closed: a
// callback may still come after its transfer was abandoned, and then finds no
// transfer. Its read buffer lives here for the same reason.
struct Request {
    WinHttpPageClient* client = nullptr;
    // The client's lock, which outlives the client for a callback that comes late.
    std::shared_ptr<std::recursive_mutex> lock;
    WinHttpTransfer* transfer = nullptr;  // none once abandoned; guarded by client->lock
    HINTERNET connection = nullptr;
    HINTERNET handle = nullptr;
    // From the system, given back to it when the request goes: from the C library's
    // heap, the buffers of requests gone leave holes there that the process keeps.
    SystemBuffer buffer{kReadSize};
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
    // Bytes of the last read held back for want of room, in the request's buffer.
    DWORD heldBack = 0;
};

struct WinHttpTransfer : TransferBase {
    Request* request = nullptr;
    Attempt attempt{0};
};

class WinHttpPageClient : public PageClientCore<WinHttpPageClient, WinHttpTransfer> {
  public:
    using Transfer = WinHttpTransfer;

    explicit WinHttpPageClient(PageClientSettings s) : PageClientCore(std::move(s)) {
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
        // No time-out for looking a host up: with one, WinHTTP looks each host up
        // on a thread of its own, one more thread for each page in flight (about
        // 1 MB each under wine); the page's one deadline still ends its fetch.
        const int timeout = static_cast<int>(settings.timeout.count());
        ::WinHttpSetTimeouts(session, 0, timeout, timeout, timeout);
        // The bytes received are counted while the header arrives.
        ::WinHttpSetStatusCallback(session, &WinHttpPageClient::onStatus,
                                   WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                       WINHTTP_CALLBACK_FLAG_HANDLES |
                                       WINHTTP_CALLBACK_FLAG_RECEIVE_RESPONSE,
                                   0);
    }

    ~WinHttpPageClient() {
        {
            std::lock_guard guard(lock);
            abandonAll();
        }
        if (session) ::WinHttpCloseHandle(session);
    }

    // What the shared core asks of the client (PageClientCore.h).
    bool started() const { return session != nullptr; }
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(lock); }
    void moveOn(Transfer& waited) {
        resumeHeldBack();
        if (!waited.done && PageClock::now() >= waited.deadline) {
            finish(waited, fetchfailure::timedOut(settings.timeout));
        }
    }
    void waitForNews(std::unique_lock<std::recursive_mutex>& guard, const Transfer& waited) {
        // WinHTTP's callback wakes it sooner.
        changed.wait_until(guard, std::min(PageClock::now() + kQuietSlice, waited.deadline));
    }
    void wake() {
        std::lock_guard guard(lock);
        changed.notify_all();
    }
    void sendNow() {}
    // WinHTTP reads on while no fetch waits, so then none is the page asked for.
    const Transfer* pageAskedFor() const { return waitedFor; }
    // WinHTTP's threads, as many as requests were in flight at once.
    std::int64_t heldApart() const { return mostRequestsAtOnce * kLibraryThreadBytes; }
    // What t holds: its body and, while its request lives, the read buffer.
    static std::int64_t heldBy(const Transfer& t) {
        return t.attempt.body.held() + (t.request ? kReadSize : 0);
    }
    void startAgain(Transfer& t) { start(t); }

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
        WinHttpPageClient& client = *request->client;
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
                if (!::WinHttpReadData(h, t.request->buffer.data(), std::min(available, kReadSize),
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

    void headersArrived(Transfer& t) {
        HINTERNET h = t.request->handle;
        DWORD status = 0;
        DWORD size = sizeof status;
        ::WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                              WINHTTP_NO_HEADER_INDEX);
        const std::optional<std::uint64_t> cut = winhttp::headerBytesCut(h, t.attempt.headerBytes);
        // A status of fewer than three figures, or a header WinHTTP could not
        // show whole, is no HTTP answer.
        if (!cut || status < 100) return finish(t, fetchfailure::kNotHttp);
        if (status >= 300 && status <= 399) {
            if (const std::optional<std::wstring> location = header(h, WINHTTP_QUERY_LOCATION)) {
                std::string next = resolvedLocation(t.current, utf8(*location));
                // A Location cut by WinHTTP: as long as all the header's bytes it left out.
                if (*cut > 0) next.append(*cut, '?');
                return redirect(t, std::move(next));
            }
        }
        if (*cut > kMaxHeaderLine) return finish(t, fetchfailure::kHeaderTooLarge);
        if (status < 200 || status > 299) {
            const std::optional<std::wstring> reason = header(h, WINHTTP_QUERY_STATUS_TEXT);
            return finish(t, fetchfailure::httpStatus(static_cast<int>(status),
                                                      reason ? winhttp::sentBytes(*reason) : ""));
        }
        if (!winhttp::announcedLength(h, t.attempt.announced)) {
            return finish(t, fetchfailure::kNotHttp);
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
        const std::string_view data(t.request->buffer.data(), length);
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
        if (PageClock::now() > t.deadline)
            return finish(t, fetchfailure::timedOut(settings.timeout));
        if (t.attempt.body.waiting()) {
            // All of it arrived, the last of it not decoded for want of room: the
            // connection is let go of, and the page is decoded on as room comes.
            release(t);
            return decodeOn(t);
        }
        arrived(t, t.attempt.body.lastStep());
    }

    // Decodes on a page that arrived whole while there was no room for all of it.
    void decodeOn(Transfer& t) {
        const Inflater::Step step = t.attempt.body.decodeLeft(roomOf(t));
        if (step != Inflater::Step::NeedsRoom) arrived(t, step);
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

    // Sends the request for t.current, the deadline counted from the first; called
    // with `lock` held.
    void start(Transfer& t) {
        release(t);
        if (PageClock::now() >= t.deadline)
            return finish(t, fetchfailure::timedOut(settings.timeout));
        t.attempt = Attempt(settings.maxPageBytes);
        const std::optional<winhttp::RequestParts> parts = winhttp::requestParts(t.current);
        if (!parts) return finish(t, fetchfailure::kInvalidAddress);
        auto request = std::make_unique<Request>();
        request->client = this;
        request->lock = sharedLock;
        request->transfer = &t;
        request->connection = ::WinHttpConnect(session, parts->host.c_str(), parts->port, 0);
        if (!request->connection) return failed(t, ::GetLastError());
        request->handle = ::WinHttpOpenRequest(
            request->connection, L"GET", parts->path.c_str(), nullptr, WINHTTP_NO_REFERER,
            WINHTTP_DEFAULT_ACCEPT_TYPES, parts->secure ? WINHTTP_FLAG_SECURE : 0);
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
        const auto requests =
            std::count_if(transfers.begin(), transfers.end(),
                          [](const auto& each) { return each->request != nullptr; });
        mostRequestsAtOnce = std::max<std::int64_t>(mostRequestsAtOnce, requests);
        if (!::WinHttpSendRequest(t.request->handle, parts->headers.c_str(),
                                  static_cast<DWORD>(parts->headers.size()),
                                  WINHTTP_NO_REQUEST_DATA, 0, 0,
                                  reinterpret_cast<DWORD_PTR>(t.request))) {
            failed(t, ::GetLastError());
        }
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

    HINTERNET session = nullptr;
    std::int64_t mostRequestsAtOnce = 0;
    // Guards the transfers against WinHTTP's callback threads. WinHTTP may call the
    // callback on the thread that calls it, with the lock already held.
    std::shared_ptr<std::recursive_mutex> sharedLock = std::make_shared<std::recursive_mutex>();
    std::recursive_mutex& lock = *sharedLock;
    std::condition_variable_any changed;
};

}  // namespace

struct PageClient::Impl final : WinHttpPageClient {
    using WinHttpPageClient::WinHttpPageClient;
};

PageClient::PageClient(PageClientSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

PageClient::~PageClient() = default;

FetchResult PageClient::fetch(const std::string& address) { return impl_->fetch(address); }

void PageClient::expect(const std::vector<std::string>& addresses) { impl_->expect(addresses); }

void PageClient::abort() { impl_->abort(); }

bool PageClient::keepsConnections() { return false; }

}  // namespace hoofmark
