// The read-ahead bookkeeping of a page client, whatever library moves its bytes:
// the pages in flight (asked for, fetched ahead, or arrived and not yet taken),
// found by the address asked for, kept to those a search expects next, and given up
// together. Transfer is the client's own record of a page and has an `address`;
// the client says how a transfer is let go of (its library's handles released).
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hoofmark {

template <typename Transfer>
class TransfersInFlight final {
  public:
    using Release = std::function<void(Transfer&)>;

    // The transfer of the page at `address` as asked for; none when it is not in
    // flight.
    Transfer* find(const std::string& address) const {
        for (const auto& t : transfers_) {
            if (t->address == address) return t.get();
        }
        return nullptr;
    }

    Transfer& add(std::unique_ptr<Transfer> transfer) {
        return *transfers_.emplace_back(std::move(transfer));
    }

    // Takes a transfer out once its page has been handed over.
    void remove(const Transfer* transfer) {
        std::erase_if(transfers_, [transfer](const auto& t) { return t.get() == transfer; });
    }

    // Lets go of every transfer: after a failure, a stop, or the client's end.
    void abandonAll(const Release& release) {
        for (auto& t : transfers_) release(*t);
        transfers_.clear();
    }

    // Keeps in flight the first `readAhead` of `addresses`, the pages a search asks
    // for next: every other transfer is let go of at once, and start(address) is
    // called, in order, for each of them not in flight yet.
    void expect(const std::vector<std::string>& addresses, int readAhead, const Release& release,
                const std::function<void(const std::string&)>& start) {
        const std::size_t wanted =
            std::min(addresses.size(), static_cast<std::size_t>(std::max(readAhead, 0)));
        const auto first = addresses.begin();
        const auto last = addresses.begin() + static_cast<std::ptrdiff_t>(wanted);
        std::erase_if(transfers_, [&](std::unique_ptr<Transfer>& t) {
            if (std::find(first, last, t->address) != last) return false;
            release(*t);
            return true;
        });
        for (auto each = first; each != last; ++each) {
            if (!find(*each)) start(*each);
        }
    }

    bool empty() const { return transfers_.empty(); }
    // The oldest transfer: the page a search asks for next.
    const Transfer& front() const { return *transfers_.front(); }
    auto begin() const { return transfers_.begin(); }
    auto end() const { return transfers_.end(); }

  private:
    std::deque<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace hoofmark
