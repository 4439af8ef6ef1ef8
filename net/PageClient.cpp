// The page client on libcurl's multi interface, driven from the thread that asks
// for pages: transfers move on while a page is waited for, and a page fetched
// ahead waits in the socket's buffer until then.
#include "PageClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>
#include <string_view>

#include "OutsideText.h"

namespace hoofmark {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 20;
// How long a fetch sleeps at most between two looks at its transfers; curl wakes
// it sooner for any socket or timer of its own, and abort at once.
constexpr std::chrono::milliseconds kQuietSlice{1000};
// Bytes curl reads at a time: a week page arrives in a few reads.
constexpr long kReceiveBuffer = 256 * 1024;

void initializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The scheme of an address, in lower case; empty when it has none.
std::string schemeOf(const std::string& address) {
    const std::size_t colon = address.find("://");
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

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
        std::string body;
        std::string reason;  // of the last status line
        bool tooLarge = false;
        bool done = false;
        FetchResult result;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    explicit Impl(PageClientSettings s) : settings(std::move(s)) {
        initializeCurl();
        settings.readAhead = std::clamp(settings.readAhead, 1, kMaxReadAhead);
        multi = curl_multi_init();
        if (!multi) return;
        const long connections = settings.readAhead;
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, connections);
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, connections);
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, connections);
    }

    ~Impl() {
        abandonAll();
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (static_cast<std::int64_t>(t->body.size() + bytes) > t->maxBytes) {
            t->tooLarge = true;
            return 0;  // ends the transfer
        }
        t->body.append(data, bytes);
        return bytes;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        std::string_view line(data, bytes);
        if (line.starts_with("HTTP/")) {
            // "HTTP/1.1 404 Not Found": the reason follows the second blank.
            t->reason.clear();
            const std::size_t status = line.find(' ');
            const std::size_t reason =
                status == std::string_view::npos ? status : line.find(' ', status + 1);
            if (reason != std::string_view::npos) {
                line.remove_prefix(reason + 1);
                while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
                    line.remove_suffix(1);
                }
                t->reason = line;
            }
        }
        return bytes;
    }

    Transfer& add(const std::string& address) {
        auto t = std::make_unique<Transfer>();
        t->address = address;
        t->current = address;
        t->deadline = Clock::now() + settings.timeout;
        t->maxBytes = settings.maxPageBytes;
        Transfer& added = *transfers.emplace_back(std::move(t));
        const std::string scheme = schemeOf(address);
        if (!isWebScheme(scheme)) {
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
        t.body.clear();
        t.reason.clear();
        t.tooLarge = false;
        t.errorText[0] = '\0';
        curl_easy_setopt(e, CURLOPT_URL, t.current.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, so that each new address is checked and
        // every hop counts against the page's one deadline.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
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
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            finish(t, "the page client could not start a transfer");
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
                if (!isWebScheme(schemeOf(next)))
                    return finish(t, fetchfailure::schemeRefused(next));
                if (t.redirects == kMaxRedirects) {
                    return finish(t, fetchfailure::tooManyRedirects(kMaxRedirects));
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
        finish(t, {});
    }

    std::string causeOf(const Transfer& t, CURLcode code) const {
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            return fetchfailure::tooLarge(settings.maxPageBytes);
        }
        const std::string detail = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
        if (isTlsFailure(code)) return fetchfailure::tlsFailed(detail);
        switch (code) {
            case CURLE_URL_MALFORMAT:
                return fetchfailure::kInvalidAddress;
            case CURLE_UNSUPPORTED_PROTOCOL:
                // Of a web address: the answer had no HTTP status line.
                if (isWebScheme(schemeOf(t.current))) return fetchfailure::kNotHttp;
                return fetchfailure::schemeRefused(t.current);
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
                return fetchfailure::kHostNotFound;
            case CURLE_COULDNT_CONNECT:
                return fetchfailure::kRefused;
            case CURLE_OPERATION_TIMEDOUT:
                return fetchfailure::timedOut(settings.timeout);
            case CURLE_RECV_ERROR:
                // Header lines without end are refused by curl as it reads them.
                if (detail.find("header") != std::string::npos) return fetchfailure::kNotHttp;
                return fetchfailure::kCutShort;
            case CURLE_PARTIAL_FILE:
            case CURLE_SEND_ERROR:
            case CURLE_GOT_NOTHING:
                return fetchfailure::kCutShort;
            case CURLE_WEIRD_SERVER_REPLY:
            case CURLE_BAD_CONTENT_ENCODING:
            case CURLE_HTTP2:
            case CURLE_HTTP2_STREAM:
                return fetchfailure::kNotHttp;
            default:
                return "the page could not be fetched (" + printable(detail) + ")";
        }
    }

    // Moves every transfer on and ends those that finished.
    void drive() {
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

    Transfer* find(const std::string& address) {
        for (auto& t : transfers) {
            if (t->address == address) return t.get();
        }
        return nullptr;
    }

    void abandonAll() {
        for (auto& t : transfers) release(*t);
        transfers.clear();
    }

    FetchResult fetch(const std::string& address) {
        if (!multi) return FetchResult{{}, "the page client could not be started"};
        Transfer* t = givenUp ? nullptr : find(address);
        if (!t && !givenUp) t = &add(address);
        while (!givenUp) {
            drive();
            if (t->done) break;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(kQuietSlice.count()), nullptr);
        }
        if (givenUp.exchange(false)) {
            abandonAll();
            return FetchResult{{}, fetchfailure::kGivenUp};
        }
        FetchResult result = std::move(t->result);
        transfers.erase(std::find_if(transfers.begin(), transfers.end(),
                                     [t](const auto& each) { return each.get() == t; }));
        return result;
    }

    void expect(const std::vector<std::string>& addresses) {
        if (!multi) return;
        const std::size_t wanted =
            std::min(addresses.size(), static_cast<std::size_t>(settings.readAhead));
        auto isWanted = [&](const std::string& address) {
            return std::find(addresses.begin(), addresses.begin() + wanted, address) !=
                   addresses.begin() + wanted;
        };
        std::erase_if(transfers, [&](std::unique_ptr<Transfer>& t) {
            if (isWanted(t->address)) return false;
            release(*t);
            return true;
        });
        for (std::size_t i = 0; i < wanted; ++i) {
            if (!find(addresses[i])) add(addresses[i]);
        }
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
    std::deque<std::unique_ptr<Transfer>> transfers;
    std::vector<CURL*> idle;
    std::atomic<bool> givenUp{false};
};

PageClient::PageClient(PageClientSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

PageClient::~PageClient() = default;

FetchResult PageClient::fetch(const std::string& address) { return impl_->fetch(address); }

void PageClient::expect(const std::vector<std::string>& addresses) { impl_->expect(addresses); }

void PageClient::abort() { impl_->abort(); }

}  // namespace hoofmark
