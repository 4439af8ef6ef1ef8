// Where week pages come from: one address in, the body or the reason it failed out.
// The window fetches over HTTP; tests and the command line may feed pages otherwise.
#pragma once

#include <string>

namespace hoofmark {

struct FetchResult final {
    std::string body;
    std::string error;  // empty when the page arrived
    bool ok() const { return error.empty(); }
};

class PageSource {
  public:
    virtual ~PageSource() = default;
    virtual FetchResult fetch(const std::string& address) = 0;
};

}  // namespace hoofmark
