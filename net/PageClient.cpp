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

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FetchFailure.h"
#include "Inflate.h"
#include "KeptConnections.h"
#include "OutsideText.h"
#include "PageBody.h"
#include "ProxyChoice.h"
#include "Redirect.h"
#include "TransfersInFlight.h"

namespace hoofmark {

namespace {

using Clock = std::chrono::steady_clock;

// How long a fetch sleeps at most between two looks at its transfers; curl wakes
// it sooner for any socket or timer of its own, and abort at once.
constexpr std::chrono::milliseconds kQuietSlice{1000};
// Bytes curl reads at a time: a week page arrives in a few reads.
constexpr long kReceiveBuffer = 256 * 1024;
// How long a connection whose answer has just arrived is watched for more bytes
// before the next request goes on it: a server (or proxy) that sends an extra copy
// of an answer sends it right behind the answer.
constexpr std::chrono::milliseconds kSettle{5};
// curl refuses an answer whose header lines pass 300 kB together; a transfer that
// fails after a good part of that in header lines failed for them.
constexpr std::size_t kHeaderLimitNear = 100 * 1024;

void initializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The proxy for `address` from the usual environment variables (ProxyChoice.h);
// empty for none.
std::string proxyOf(const std::string& address) {
    CURLU* url = curl_url();
    if (!url) return {};
    std::string scheme;
    std::string host;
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

}  // namespace

struct PageClient::Impl {
    // One page on its way: asked for, fetched ahead, or arrived and not yet taken.
    struct Transfer {
        std::string address;  // as asked for
        std::string current;  // where the last redirect led
        CURL* easy = nullptr;
        Clock::time_point deadline;
        int redirects = 0;
        bool freshConnection = false;  // asked again on a new connection
        std::int64_t maxBytes = 0;
        // The body so far (decoded, when it came compressed), this attempt's.
        PageBody body;
        std::string reason;  // of the last status line
        bool done = false;
        FetchResult result;
        char errorText[CURL_ERROR_SIZE] = {};
        Impl* client = nullptr;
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

    explicit Impl(PageClientSettings s) : settings(std::move(s)) {
        initializeCurl();
        acceptEncoding = curl_slist_append(nullptr, "Accept-Encoding: gzip, deflate");
        settings.readAhead = std::clamp(settings.readAhead, 1, kMaxReadAhead);
        multi = curl_multi_init();
        if (!multi) return;
        const long most = settings.readAhead;
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, most);
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, most);
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, most);
    }

    ~Impl() {
        abandonAll();
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(acceptEncoding);
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        t->client->connections.received(t->socket);
        t->inHeaders = false;
        if (!t->body.begun()) t->client->bodyStarts(*t);
        const auto roomFor = [t](std::int64_t more) { return t->client->roomFor(*t, more); };
        switch (t->body.take(std::string_view(data, bytes), roomFor)) {
            case PageBody::Took::All:
                return bytes;
            case PageBody::Took::HeldBack:
                // Delivered again on resuming.
                t->paused = true;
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
        t.body.begin(t.encoding, status >= 200 && status <= 299);
    }

    // Bytes held by the pages in flight and the pages arrived and not yet taken,
    // and by curl's receive buffers of the handles kept for the next transfers.
    std::int64_t heldBytes() const {
        std::int64_t held = static_cast<std::int64_t>(idle.size()) * kReceiveBuffer;
        for (const auto& t : transfers) held += heldBy(*t);
        return held;
    }

    // What t holds: its pieces, the compressed bytes waiting and its decoder;
    // while it is in flight curl's receive buffer and the copy curl keeps of a
    // read held back (counted before it is held back, so that holding it back
    // never passes the bound).
    static std::int64_t heldBy(const Transfer& t) {
        return t.body.held() + (t.easy ? 2 * kReceiveBuffer : 0);
    }

    // The page asked for, or else the next one to be: it always has room.
    const Transfer* headTransfer() const {
        if (waitedFor) return waitedFor;
        return transfers.empty() ? nullptr : &transfers.front();
    }

    // Whether t may hold `more` bytes: the page asked for up to its limit, the
    // others while they leave room for a whole page beside them, and for the
    // last piece it still holds while it is put together to be handed over.
    bool roomFor(const Transfer& t, std::int64_t more) const {
        const Transfer* head = headTransfer();
        if (&t == head) return true;
        const std::int64_t headHeld = head ? heldBy(*head) : 0;
        return roomBesidePageAskedFor(heldBytes() - headHeld, more, settings.maxBytesInFlight,
                                      settings.maxPageBytes);
    }

    // Resumes the transfers held back for which there is room now, and decodes
    // on the pages that arrived whole while there was none.
    void resumePaused() {
        for (auto& t : transfers) {
            if (!t->done && !t->easy && t->body.waiting()) {
                const Inflater::Step step = t->body.decodeLeft(roomOf(*t));
                if (step != Inflater::Step::NeedsRoom) arrived(*t, step);
                continue;
            }
            if (!t->paused || !t->easy) continue;
            if (!roomFor(*t, static_cast<std::int64_t>(t->body.nextPiece() + kReceiveBuffer))) {
                continue;
            }
            t->paused = false;
            // Hands over what curl held back at once; the body may pause again.
            curl_easy_pause(t->easy, CURLPAUSE_CONT);
        }
    }

    static curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
        const int fd = static_cast<Impl*>(user)->connections.open(
            address->family, address->socktype, address->protocol);
        return fd < 0 ? CURL_SOCKET_BAD : fd;
    }

    static int onCloseSocket(void* user, curl_socket_t fd) {
        return static_cast<Impl*>(user)->connections.close(fd);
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
        t->socket = request.socket;
        t->strayBytes = request.strayBytes;
        return request.strayBytes ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        t->client->connections.received(t->socket);
        t->headerBytes += bytes;
        std::string_view line(data, bytes);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        constexpr std::string_view kEncoding = "content-encoding:";
        if (line.size() >= kEncoding.size() &&
            lowered(std::string(line.substr(0, kEncoding.size()))) == kEncoding) {
            // Codings in more than one header line are one list.
            if (!t->encoding.empty()) t->encoding += ',';
            t->encoding += line.substr(kEncoding.size());
        }
        if (line.starts_with("HTTP/")) {
            // "HTTP/1.1 404 Not Found": the reason follows the second blank.
            t->reason.clear();
            t->encoding.clear();
            const std::size_t status = line.find(' ');
            const std::size_t reason =
                status == std::string_view::npos ? status : line.find(' ', status + 1);
            if (reason != std::string_view::npos) {
                line.remove_prefix(reason + 1);
                t->reason = line;
            }
        }
        return bytes;
    }

    Transfer& add(const std::string& address) {
        auto t = std::make_unique<Transfer>();
        t->client = this;
        t->address = address;
        t->current = address;
        t->deadline = Clock::now() + settings.timeout;
        t->maxBytes = settings.maxPageBytes;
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

    // Sends the request for t.current, the deadline counted from the first.
    void start(Transfer& t) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now());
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
        t.body = PageBody(t.maxBytes);
        t.reason.clear();
        t.socket = -1;
        t.strayBytes = false;
        t.paused = false;
        t.inHeaders = true;
        t.headerBytes = 0;
        t.encoding.clear();
        t.errorText[0] = '\0';
        t.proxy = proxyOf(t.current);
        curl_easy_setopt(e, CURLOPT_URL, t.current.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, so that each new address is checked and
        // every hop counts against the page's one deadline.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Compressed pages are asked for here and decoded in onBody, not by curl.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, acceptEncoding);
        curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Hoofmark");
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, t.freshConnection ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        // The proxy chosen here, from the environment, and no other.
        curl_easy_setopt(e, CURLOPT_PROXY, t.proxy.c_str());
        curl_easy_setopt(e, CURLOPT_NOPROXY, "");
        // One request at a time on a connection, so that what arrives on it when
        // none is out answers nothing (HTTP/2 would share connections).
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Impl::onOpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Impl::onCloseSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Impl::onRequest);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            finish(t, "the page client could not start a transfer");
        }
    }

    // Ends t with `error`, or with its body when error is empty: the body stays
    // in its pieces until it is handed over, so that a page fetched ahead needs
    // no room for a copy of itself when it arrives.
    void finish(Transfer& t, std::string error) {
        release(t);
        t.done = true;
        t.body.settle(error.empty());
        t.result = FetchResult{{}, std::move(error)};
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
        if (code == CURLE_ABORTED_BY_CALLBACK && t.strayBytes) {
            // The kept connection held bytes before the request went out: it is
            // closed, and the page asked for on a new one.
            t.freshConnection = true;
            curl_multi_remove_handle(multi, t.easy);
            return start(t);
        }
        if (code != CURLE_OK) return finish(t, causeOf(t, code));
        long connects = 0;
        curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
        if (status == 408 && connects == 0 && !t.freshConnection) {
            // A "408" read from a kept connection was sent while it sat idle, before
            // the request: it answers nothing of ours, so the page is asked again on
            // a new connection.
            t.freshConnection = true;
            curl_multi_remove_handle(multi, t.easy);
            return start(t);
        }
        if (status >= 300 && status <= 399) {
            char* location = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
            if (location && *location) {
                const std::string next = location;
                if (std::string refused = redirectRefusal(next, t.redirects); !refused.empty()) {
                    return finish(t, std::move(refused));
                }
                ++t.redirects;
                t.current = next;
                curl_multi_remove_handle(multi, t.easy);
                return start(t);
            }
        }
        if (status < 200 || status > 299) {
            return finish(t, fetchfailure::httpStatus(static_cast<int>(status), t.reason));
        }
        if (t.body.waiting()) {
            // All of it arrived, the last of it not decoded for want of room: the
            // connection is free, and the page is decoded on as room comes.
            release(t);
            const Inflater::Step step = t.body.decodeLeft(roomOf(t));
            if (step == Inflater::Step::NeedsRoom) return;
            return arrived(t, step);
        }
        arrived(t, t.body.lastStep());
    }

    // Ends t, whose last byte arrived; `step`: the decoder's last word.
    void arrived(Transfer& t, Inflater::Step step) { finish(t, t.body.completion(step)); }

    // The room t's page may grow into.
    PageBody::RoomFor roomOf(const Transfer& t) {
        return [this, &t](std::int64_t more) { return roomFor(t, more); };
    }

    // The cause of a failed transfer, told apart by curl's codes (never by the
    // words of its messages, which change from version to version).
    std::string causeOf(const Transfer& t, CURLcode code) const {
        if (code == CURLE_FILESIZE_EXCEEDED) return fetchfailure::tooLarge(settings.maxPageBytes);
        if (std::string failure = t.body.failure(); !failure.empty()) return failure;
        if (isTlsFailure(code)) {
            return fetchfailure::tlsFailed(t.errorText[0] ? t.errorText : curl_easy_strerror(code));
        }
        switch (code) {
            case CURLE_URL_MALFORMAT:
                return fetchfailure::kInvalidAddress;
            case CURLE_UNSUPPORTED_PROTOCOL:
                // Of a web address: the answer had no HTTP status line.
                if (isWebScheme(schemeOf(t.current))) return fetchfailure::kNotHttp;
                return fetchfailure::schemeRefused(t.current);
            case CURLE_COULDNT_RESOLVE_PROXY:
                return fetchfailure::proxyNotFound(t.proxy);
            case CURLE_COULDNT_RESOLVE_HOST:
                return fetchfailure::kHostNotFound;
            case CURLE_COULDNT_CONNECT:
                // The connection is made to the proxy when there is one.
                if (!t.proxy.empty()) return fetchfailure::proxyRefused(t.proxy);
                return fetchfailure::kRefused;
            case CURLE_OPERATION_TIMEDOUT:
                return fetchfailure::timedOut(settings.timeout);
            case CURLE_OUT_OF_MEMORY:
                // curl holds a header line in a buffer of limited size and says
                // it is out of memory when a line outgrows it.
                if (t.inHeaders) return fetchfailure::kHeaderTooLarge;
                return "the page client ran out of memory";
            case CURLE_RECV_ERROR:
                // Header lines without end are refused by curl as they pass its
                // limit on the header's size.
                if (t.inHeaders && t.headerBytes >= kHeaderLimitNear) return fetchfailure::kNotHttp;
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
                return "the page could not be fetched (" + printable(curl_easy_strerror(code)) +
                       ")";
        }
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

    void abandonAll() {
        transfers.abandonAll([this](Transfer& t) { release(t); });
    }

    FetchResult fetch(const std::string& address) {
        if (!multi) return FetchResult{{}, "the page client could not be started"};
        Transfer* t = givenUp ? nullptr : transfers.find(address);
        if (!t && !givenUp) t = &add(address);
        waitedFor = t;
        while (!givenUp) {
            drive();
            if (t->done) break;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(kQuietSlice.count()), nullptr);
        }
        waitedFor = nullptr;
        if (givenUp.exchange(false)) {
            abandonAll();
            return FetchResult{{}, fetchfailure::kGivenUp};
        }
        FetchResult result = std::move(t->result);
        if (result.error.empty()) result.body = t->body.joined();
        transfers.remove(t);
        return result;
    }

    void expect(const std::vector<std::string>& addresses) {
        if (!multi) return;
        transfers.expect(
            addresses, settings.readAhead, [this](Transfer& t) { release(t); },
            [this](const std::string& address) { add(address); });
        // Sends new requests now rather than at the next wait.
        if (!transfers.empty()) drive();
    }

    // From any thread: the fetch waiting, or the next one, gives up.
    void abort() {
        givenUp = true;
        if (multi) curl_multi_wakeup(multi);
    }

    PageClientSettings settings;
    CURLM* multi = nullptr;
    // The request's header that asks for compressed pages.
    curl_slist* acceptEncoding = nullptr;
    TransfersInFlight<Transfer> transfers;
    std::vector<CURL*> idle;
    // The connections curl has open.
    KeptConnections connections;
    const Transfer* waitedFor = nullptr;
    std::atomic<bool> givenUp{false};
};

PageClient::PageClient(PageClientSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

PageClient::~PageClient() = default;

FetchResult PageClient::fetch(const std::string& address) { return impl_->fetch(address); }

void PageClient::expect(const std::vector<std::string>& addresses) { impl_->expect(addresses); }

void PageClient::abort() { impl_->abort(); }

bool PageClient::keepsConnections() { return true; }

}  // namespace hoofmark
