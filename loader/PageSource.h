// Where week pages come from: one address in, the body or the reason it failed out.
// The window and the command line fetch over HTTP; tests feed pages from memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hoofmark {

// The most pages a source keeps in flight: a walk names this many weeks ahead.
inline constexpr int kMaxReadAhead = 8;

struct FetchResult final {
    std::string body;
    std::string error;  // empty when the page arrived
    bool ok() const { return error.empty(); }
};

class PageSource {
  public:
    virtual ~PageSource() = default;
    virtual FetchResult fetch(const std::string& address) = 0;
    // The addresses that will be asked for next, in order, the next one first: a
    // source may start fetching them. An empty list gives up what was started.
    virtual void expect(const std::vector<std::string>& addresses) { (void)addresses; }
    // `page`, fetched from `address`, made a week that loaded without error (its
    // results file is out, so the page is final).
    virtual void loaded(const std::string& address, std::string_view page) {
        (void)address;
        (void)page;
    }
};

}  // namespace hoofmark
