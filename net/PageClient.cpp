// The page client on libcurl's multi interface, driven from the thread that asks
// for pages: transfers move on while a page is waited for, and a page fetched
// ahead waits in the socket's buffer until then.
//
// Compressed pages are decoded here (Inflate.h) rather than by curl: curl 7.88
// goes on decoding a page it was told to hold back, so that a page padded to
// 63 MB and sent gzipped in 77 kB was held whole, decoded, by each transfer
// fetched ahead. Decoded here, a page grows only as the room of the pages in
// flight allows, and the compressed bytes not yet decoded wait (a read's worth
// at most) until there is room.
#include "PageClient.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CurlFailure.h"
#include "FetchFailure.h"
#include "KeptConnections.h"
#include "PageBody.h"
#include "PageClientCore.h"
#include "ProxyChoice.h"

namespace hoofmark {

namespace {

// Bytes curl reads at a time.
constexpr long kReceiveBuffer = kReadBytes;

void initializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class CurlPageClient;

// What one request for a page holds, begun anew (whole) for each request: after a
// redirect, and when the page is asked again on a new connection.
struct CurlAttempt {
    explicit CurlAttempt(std::int64_t maxPageBytes = 0) : body(maxPageBytes) {}
    // The body so far (decoded, when it came compressed).
    PageBody body;
    std::string reason;  // of the last status line
    char errorText[CURL_ERROR_SIZE] = {};
    std::string proxy;  // the proxy the request went through; empty for none
    int socket = -1;    // of the connection the request went on
    // The connection held bytes nobody had asked for: it was closed.
    bool strayBytes = false;
    // Held back for want of room (pages fetched ahead wait for it); resumed
    // when there is room. The page's one deadline runs on meanwhile.
    bool paused = false;
    // Still reading header lines, and how many bytes of them so far.
    bool inHeaders = true;
    std::size_t headerBytes = 0;
    // The Content-Encoding of the answer being read.
    std::string encoding;
};

struct CurlTransfer : TransferBase {
    CURL* easy = nullptr;
    bool freshConnection = false;  // asked again on a new connection
    CurlPageClient* client = nullptr;
    CurlAttempt attempt;
};

class CurlPageClient : public PageClientCore<CurlPageClient, CurlTransfer> {
  public:
    using Transfer = CurlTransfer;
    using Attempt = CurlAttempt;

    explicit CurlPageClient(PageClientSettings s) : PageClientCore(std::move(s)) {
        initializeCurl();
        acceptEncoding = curl_slist_append(nullptr, "Accept-Encoding: gzip, deflate");
        multi = curl_multi_init();
        if (!multi) return;
        const long most = settings.readAhead;
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, most);
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, most);
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, most);
    }

    ~CurlPageClient() {
        abandonAll();
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(acceptEncoding);
    }

    // What the shared core asks of the client (PageClientCore.h).
    bool started() const { return multi != nullptr; }
    // A multi handle is used from one thread at a time: nothing to guard.
    struct Unguarded {};
    Unguarded hold() { return {}; }
    void moveOn(Transfer&) { drive(); }
    void waitForNews(Unguarded&, const Transfer&) {
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(kQuietSlice.count()), nullptr);
    }
    void wake() {
        if (multi) curl_multi_wakeup(multi);
    }
    // Sends new requests now rather than at the next wait.
    void sendNow() {
        if (!transfers.empty()) drive();
    }
    // The page asked for, or else the next one to be: it always has room.
    const Transfer* pageAskedFor() const {
        if (waitedFor) return waitedFor;
        return transfers.empty() ? nullptr : &transfers.front();
    }
    // curl's receive buffers of the handles kept for the next transfers.
    std::int64_t heldApart() const {
        return static_cast<std::int64_t>(idle.size()) * kReceiveBuffer;
    }
    // What t holds: its pieces, the compressed bytes waiting and its decoder;
    // while it is in flight curl's receive buffer and the copy curl keeps of a
    // read held back (counted before it is held back, so that holding it back
    // never passes the bound).
    static std::int64_t heldBy(const Transfer& t) {
        return t.attempt.body.held() + (t.easy ? 2 * kReceiveBuffer : 0);
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        t->client->connections.received(t->attempt.socket);
        t->attempt.inHeaders = false;
        if (!t->attempt.body.begun()) t->client->bodyStarts(*t);
        const auto roomFor = [t](std::int64_t more) { return t->client->roomFor(*t, more); };
        switch (t->attempt.body.take(std::string_view(data, bytes), roomFor)) {
            case PageBody::Took::All:
                return bytes;
            case PageBody::Took::HeldBack:
                // Delivered again on resuming.
                t->attempt.paused = true;
                return CURL_WRITEFUNC_PAUSE;
            case PageBody::Took::Refused:
                break;
        }
        return 0;  // ends the transfer
    }

    // Whether a 2xx answer's body comes compressed; other answers' bodies are
    // not read as pages, and are taken as sent.
    void bodyStarts(Transfer& t) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.attempt.body.begin(t.attempt.encoding, status >= 200 && status <= 299);
    }

    // Resumes the transfers held back for which there is room now, and decodes
    // on the pages that arrived whole while there was none.
    void resumePaused() {
        for (auto& t : transfers) {
            if (!t->done && !t->easy && t->attempt.body.waiting()) {
                const Inflater::Step step = t->attempt.body.decodeLeft(roomOf(*t));
                if (step != Inflater::Step::NeedsRoom) arrived(*t, step);
                continue;
            }
            if (!t->attempt.paused || !t->easy) continue;
            if (!roomFor(*t,
                         static_cast<std::int64_t>(t->attempt.body.nextPiece() + kReceiveBuffer))) {
                continue;
            }
            t->attempt.paused = false;
            // Hands over what curl held back at once; the body may pause again.
            curl_easy_pause(t->easy, CURLPAUSE_CONT);
        }
    }

    static curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
        const int fd = static_cast<CurlPageClient*>(user)->connections.open(
            address->family, address->socktype, address->protocol);
        return fd < 0 ? CURL_SOCKET_BAD : fd;
    }

    static int onCloseSocket(void* user, curl_socket_t fd) {
        return static_cast<CurlPageClient*>(user)->connections.close(fd);
    }

    // Called as a request is about to go out on a connection, new or kept: one
    // that holds bytes already is closed and the request sent again on a new one
    // (KeptConnections.h), so that a page is only ever read from the answer to its
    // own request.
    static int onRequest(void* user, char* peerAddress, char* localAddress, int peerPort,
                         int localPort) {
        auto* t = static_cast<Transfer*>(user);
        const ConnectionEnds ends{localAddress ? localAddress : "", localPort,
                                  peerAddress ? peerAddress : "", peerPort};
        const KeptConnections::Request request = t->client->connections.requestGoesOut(ends);
        t->attempt.socket = request.socket;
        t->attempt.strayBytes = request.strayBytes;
        return request.strayBytes ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        t->client->connections.received(t->attempt.socket);
        t->attempt.headerBytes += bytes;
        std::string_view line(data, bytes);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        constexpr std::string_view kEncoding = "content-encoding:";
        if (line.size() >= kEncoding.size() &&
            lowered(std::string(line.substr(0, kEncoding.size()))) == kEncoding) {
            // Codings in more than one header line are one list.
            if (!t->attempt.encoding.empty()) t->attempt.encoding += ',';
            t->attempt.encoding += line.substr(kEncoding.size());
        }
        if (line.starts_with("HTTP/")) {
            // "HTTP/1.1 404 Not Found": the reason follows the second blank.
            t->attempt.reason.clear();
            t->attempt.encoding.clear();
            const std::size_t status = line.find(' ');
            const std::size_t reason =
                status == std::string_view::npos ? status : line.find(' ', status + 1);
            if (reason != std::string_view::npos) {
                line.remove_prefix(reason + 1);
                t->attempt.reason = line;
            }
        }
        return bytes;
    }

    // Sends the request for t.current, the deadline counted from the first.
    void start(Transfer& t) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - PageClock::now());
        if (left.count() <= 0) return finish(t, fetchfailure::timedOut(settings.timeout));
        if (!t.easy) {
            if (idle.empty()) {
                t.easy = curl_easy_init();
                if (!t.easy) return finish(t, "the page client could not start a transfer");
            } else {
                t.easy = idle.back();
                idle.pop_back();
                curl_easy_reset(t.easy);
            }
        }
        CURL* e = t.easy;
        t.client = this;
        t.attempt = Attempt(settings.maxPageBytes);
        t.attempt.proxy = proxyFor(t.current);
        curl_easy_setopt(e, CURLOPT_URL, t.current.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, so that each new address is checked and
        // every hop counts against the page's one deadline.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Compressed pages are asked for here and decoded in onBody, not by curl.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, acceptEncoding);
        curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(settings.maxPageBytes));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Hoofmark");
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, t.freshConnection ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlPageClient::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlPageClient::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.attempt.errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        // The proxy chosen here, from the environment, and no other.
        curl_easy_setopt(e, CURLOPT_PROXY, t.attempt.proxy.c_str());
        curl_easy_setopt(e, CURLOPT_NOPROXY, "");
        // One request at a time on a connection, so that what arrives on it when
        // none is out answers nothing (HTTP/2 would share connections).
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &CurlPageClient::onOpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &CurlPageClient::onCloseSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &CurlPageClient::onRequest);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            finish(t, "the page client could not start a transfer");
        }
    }

    // Sends t's request again with the handle it has.
    void startAgain(Transfer& t) {
        curl_multi_remove_handle(multi, t.easy);
        start(t);
    }

    // Takes t's handle out of the multi handle and keeps it for another transfer.
    void release(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi, t.easy);
        idle.push_back(t.easy);
        t.easy = nullptr;
    }

    void completed(Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_ABORTED_BY_CALLBACK && t.attempt.strayBytes) {
            // The kept connection held bytes before the request went out: it is
            // closed, and the page asked for on a new one.
            t.freshConnection = true;
            return startAgain(t);
        }
        if (code != CURLE_OK) return finish(t, causeOf(t, code));
        long connects = 0;
        curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
        if (status == 408 && connects == 0 && !t.freshConnection) {
            // A "408" read from a kept connection was sent while it sat idle, before
            // the request: it answers nothing of ours, so the page is asked again on
            // a new connection.
            t.freshConnection = true;
            return startAgain(t);
        }
        if (status >= 300 && status <= 399) {
            char* location = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
            if (location && *location) {
                return redirect(t, location);
            }
        }
        if (status < 200 || status > 299) {
            return finish(t, fetchfailure::httpStatus(static_cast<int>(status), t.attempt.reason));
        }
        if (t.attempt.body.waiting()) {
            // All of it arrived, the last of it not decoded for want of room: the
            // connection is free, and the page is decoded on as room comes.
            release(t);
            const Inflater::Step step = t.attempt.body.decodeLeft(roomOf(t));
            if (step == Inflater::Step::NeedsRoom) return;
            return arrived(t, step);
        }
        arrived(t, t.attempt.body.lastStep());
    }

    std::string causeOf(const Transfer& t, CURLcode code) const {
        return causeOfCurlFailure(
            code,
            {t.current, t.attempt.proxy, t.attempt.errorText, t.attempt.body.failure(),
             t.attempt.inHeaders, t.attempt.headerBytes, settings.maxPageBytes, settings.timeout});
    }

    // Moves every transfer on and ends those that finished.
    void drive() {
        resumePaused();
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            if (t) completed(*t, message->data.result);
        }
    }

    CURLM* multi = nullptr;
    // The request's header that asks for compressed pages.
    curl_slist* acceptEncoding = nullptr;
    std::vector<CURL*> idle;
    // The connections curl has open.
    KeptConnections connections;
};

}  // namespace

struct PageClient::Impl final : CurlPageClient {
    using CurlPageClient::CurlPageClient;
};

PageClient::PageClient(PageClientSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

PageClient::~PageClient() = default;

FetchResult PageClient::fetch(const std::string& address) { return impl_->fetch(address); }

void PageClient::expect(const std::vector<std::string>& addresses) { impl_->expect(addresses); }

void PageClient::abort() { impl_->abort(); }

bool PageClient::keepsConnections() { return true; }

}  // namespace hoofmark
