// The one error of a week load: which week, which address or file, where in it,
// and why, worded for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace hoofmark {

class LoadError final : public std::runtime_error {
  public:
    // place: the address or file, empty when the load stopped for a reason of its
    // own; location: where in it ("race record 12, field 6"), empty when the whole
    // of it is meant.
    LoadError(double week, std::string place, std::string location, std::string cause);

    double week() const { return week_; }
    const std::string& place() const { return place_; }
    const std::string& location() const { return location_; }
    const std::string& cause() const { return cause_; }

  private:
    double week_;
    std::string place_;
    std::string location_;
    std::string cause_;
};

// A search found more than its tables or the grid can hold. The week loaded, and
// what was found up to the limit stands.
class LimitError final : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace hoofmark
