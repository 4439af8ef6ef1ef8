// Setting a search up on its loader.
#include "SearchContext.h"

namespace hoofmark {

SearchContext::SearchContext(PageSource& pages, std::string server, std::filesystem::path workDir,
                             char decimalPoint)
    : loader_(
          pages, std::move(server), std::move(workDir),
          [this](const std::string& caption) {
              if (screen_) screen_->setProgressCaption(caption);
          },
          decimalPoint) {}

SearchEnd SearchContext::run(const SearchEntry& search, Screen& screen, const NumberFormat& numbers,
                             std::function<bool()> stopRequested, std::function<bool()> closing) {
    screen_ = &screen;
    SearchScope scope{screen, loader_, numbers, std::move(stopRequested), std::move(closing)};
    // However the search ends, an exception included: the screen let go, and the
    // week it stopped at kept.
    struct Ended {
        Screen*& screen;
        const SearchScope& scope;
        Number& week;
        ~Ended() {
            screen = nullptr;
            week = scope.currentWeek;
        }
    } ended{screen_, scope, currentWeek_};
    return search.run(scope);
}

}  // namespace hoofmark
