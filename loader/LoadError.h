// The one error of a week load: which week, which address or file, where in it,
// and why, worded for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace hoofmark {

// What kept a week from loading. The window and the command line act on the kind;
// the words are for the player.
enum class LoadFailure {
    PageNotFetched,     // the week page did not arrive (the cause says why)
    ScratchFile,        // the page could not be saved to or read from the scratch file
    PageDamaged,        // the page's races do not read
    ResultsNotOpened,   // the week's results file is not there, or could not be opened
    ResultsUnreadable,  // it is there but could not be read: not a regular file, too large
    ResultsDamaged,     // its races do not read
    Limit,              // more was found than a table or the grid can hold
};

class LoadError final : public std::runtime_error {
  public:
    // place: the address or file, empty when the load stopped for a reason of its
    // own; location: where in it ("race record 12, field 6"), empty when the whole
    // of it is meant.
    LoadError(LoadFailure kind, double week, std::string place, std::string location,
              std::string cause);

    LoadFailure kind() const { return kind_; }
    double week() const { return week_; }
    const std::string& place() const { return place_; }
    const std::string& location() const { return location_; }
    const std::string& cause() const { return cause_; }

  private:
    LoadFailure kind_;
    double week_;
    std::string place_;
    std::string location_;
    std::string cause_;
};

// A search found more than its tables or the grid can hold (LoadFailure::Limit). The
// week loaded, and what was found up to the limit stands.
class LimitError final : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace hoofmark
