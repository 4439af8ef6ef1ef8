// What both page clients do the same way, whatever library moves their bytes: the
// checks of an address asked for, the redirect rule, fetch, expect and abort over
// the transfers in flight, the room of the pages in flight, and the end of a
// transfer. A client derives from PageClientCore<Client, Transfer> and keeps only
// what its library does, in these members:
//
//   bool started() const;            its library could be set up
//   auto hold();                     what guards the transfers during a call
//   void start(Transfer&);           sends the request for t.current
//   void startAgain(Transfer&);      sends it again after an attempt that did not end
//   void release(Transfer&);         lets go of t's handles in the library
//   void moveOn(Transfer& waited);   moves the transfers on
//   void waitForNews(Guard&, const Transfer& waited);
//   void wake();                     wakes a fetch that waits; from any thread
//   void sendNow();                  after expect: sends new requests
//   const Transfer* pageAskedFor() const;   the page that always has room
//   std::int64_t heldApart() const;         bytes the library holds beside transfers
//   static std::int64_t heldBy(const Transfer&);
//
// A Transfer is a TransferBase with `attempt`, the state of one request, which
// holds its `body` (PageBody) and is begun anew, whole, for each request.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FetchFailure.h"
#include "PageBody.h"
#include "PageClient.h"
#include "Redirect.h"
#include "TransfersInFlight.h"

namespace hoofmark {

using PageClock = std::chrono::steady_clock;

// How long a fetch sleeps at most between two looks at its transfers; the library
// wakes it sooner for anything of its own, and abort at once.
inline constexpr std::chrono::milliseconds kQuietSlice{1000};
// Bytes asked of the library at a time: a week page arrives in a few reads.
inline constexpr std::int64_t kReadBytes = 256 * 1024;
// libcurl refuses an answer whose header lines pass 300 kB together; the Windows
// client takes no more, so that both read such an answer in the same words.
inline constexpr std::uint64_t kMaxHeaderBytes = 300 * 1024;

// One page on its way: asked for, fetched ahead, or arrived and not yet taken.
struct TransferBase {
    std::string address;  // as asked for
    std::string current;  // where the last redirect led
    PageClock::time_point deadline;
    int redirects = 0;
    bool done = false;
    FetchResult result;
};

template <typename Client, typename Transfer>
class PageClientCore {
  public:
    explicit PageClientCore(PageClientSettings s) : settings(std::move(s)) {
        settings.readAhead = std::clamp(settings.readAhead, 1, kMaxReadAhead);
    }

    FetchResult fetch(const std::string& address) {
        if (!client().started()) return FetchResult{{}, "the page client could not be started"};
        auto guard = client().hold();
        Transfer* t = givenUp ? nullptr : transfers.find(address);
        if (!t && !givenUp) t = &add(address);
        waitedFor = t;
        while (!givenUp) {
            client().moveOn(*t);
            if (t->done) break;
            client().waitForNews(guard, *t);
        }
        waitedFor = nullptr;
        if (givenUp.exchange(false)) {
            abandonAll();
            return FetchResult{{}, fetchfailure::kGivenUp};
        }
        FetchResult result = std::move(t->result);
        if (result.error.empty()) result.body = t->attempt.body.joined();
        transfers.remove(t);
        return result;
    }

    void expect(const std::vector<std::string>& addresses) {
        if (!client().started()) return;
        [[maybe_unused]] auto guard = client().hold();
        transfers.expect(
            addresses, settings.readAhead, [this](Transfer& t) { client().release(t); },
            [this](const std::string& address) { add(address); });
        client().sendNow();
    }

    // From any thread: the fetch waiting, or the next one, gives up.
    void abort() {
        givenUp = true;
        client().wake();
    }

  protected:
    // A transfer of the page at `address`, its request sent, or ended at once when
    // the address is none to send.
    Transfer& add(const std::string& address) {
        auto made = std::make_unique<Transfer>();
        made->address = address;
        made->current = address;
        made->deadline = PageClock::now() + settings.timeout;
        Transfer& t = transfers.add(std::move(made));
        const std::string scheme = schemeOf(address);
        if (address.size() > kMaxAddressLength) {
            finish(t, fetchfailure::addressTooLong(address.size(), false));
        } else if (!isWebScheme(scheme)) {
            finish(t, scheme.empty() ? fetchfailure::kInvalidAddress
                                     : "the address is not an http or https address");
        } else {
            client().start(t);
        }
        return t;
    }

    // Follows t's redirect to `next` (an address already resolved), or ends t
    // when the redirect rule refuses it.
    void redirect(Transfer& t, std::string next) {
        if (std::string refused = redirectRefusal(next, t.redirects); !refused.empty()) {
            return finish(t, std::move(refused));
        }
        ++t.redirects;
        t.current = std::move(next);
        client().startAgain(t);
    }

    // Ends t with `error`, or with its body when error is empty: the body stays
    // in its pieces until it is handed over, so that a page fetched ahead needs
    // no room for a copy of itself when it arrives.
    void finish(Transfer& t, std::string error) {
        client().release(t);
        t.done = true;
        t.attempt.body.settle(error.empty());
        t.result = FetchResult{{}, std::move(error)};
    }

    // Ends t, whose last byte arrived; `step`: the decoder's last word.
    void arrived(Transfer& t, Inflater::Step step) { finish(t, t.attempt.body.completion(step)); }

    // Whether t may hold `more` bytes: the page asked for up to its limit, the
    // others while they leave room for a whole page beside them, and for the
    // last piece it still holds while it is put together to be handed over.
    bool roomFor(const Transfer& t, std::int64_t more) const {
        const Transfer* head = client().pageAskedFor();
        if (&t == head) return true;
        std::int64_t held = client().heldApart();
        for (const auto& each : transfers) {
            if (each.get() != head) held += Client::heldBy(*each);
        }
        return roomBesidePageAskedFor(held, more, settings.maxBytesInFlight, settings.maxPageBytes);
    }

    // The room t's page may grow into.
    PageBody::RoomFor roomOf(const Transfer& t) {
        return [this, &t](std::int64_t more) { return roomFor(t, more); };
    }

    void abandonAll() {
        transfers.abandonAll([this](Transfer& t) { client().release(t); });
    }

    PageClientSettings settings;
    TransfersInFlight<Transfer> transfers;
    const Transfer* waitedFor = nullptr;
    std::atomic<bool> givenUp{false};

  private:
    Client& client() { return static_cast<Client&>(*this); }
    const Client& client() const { return static_cast<const Client&>(*this); }
};

}  // namespace hoofmark
