// What the searches see of the window: the two week boxes and the search term, the
// progress label, modal messages and input prompts, and the results grid. The
// window implements it with widgets; the command line and the tests without.
#pragma once

#include <optional>
#include <string>

#include "GridStore.h"
#include "LoadError.h"

namespace hoofmark {

// Why a search ended without "Done!": the kind of failure, and the words shown.
struct SearchFailure final {
    LoadFailure kind = LoadFailure::PageNotFetched;
    std::string words;
};

class Screen {
  public:
    virtual ~Screen() = default;

    virtual std::string firstWeek() const = 0;
    virtual std::string lastWeek() const = 0;
    virtual std::string term() const = 0;  // race name, track number or horse name

    // The progress label: the week being loaded.
    virtual void setProgressCaption(const std::string& caption) = 0;
    virtual void showProgress(bool visible) = 0;
    // Weeks loaded so far of the weeks the search walks; shown where a screen can.
    virtual void setProgressSteps(int done, int total) {
        (void)done;
        (void)total;
    }

    // A modal message with one OK button.
    virtual void showMessage(const std::string& text, const std::string& title) = 0;
    // A modal input prompt; no value when it was cancelled.
    virtual std::optional<std::string> askText(const std::string& message,
                                               const std::string& title) = 0;

    // The end of a search that walked its weeks: a "Done!" message.
    virtual void showDone();
    // A week that could not be loaded: its words in an "ERROR!!" message.
    virtual void showFailure(const SearchFailure& failure);

    virtual GridStore& grid() = 0;
};

}  // namespace hoofmark
