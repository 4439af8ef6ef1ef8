// Setting a search up on its loader and tables.
#include "SearchContext.h"

namespace hoofmark {

SearchContext::SearchContext(PageSource& pages, std::string server, std::filesystem::path workDir,
                             char decimalPoint)
    : tables_(std::make_unique<WeekTables>()),
      loader_(
          pages, std::move(server), std::move(workDir),
          [this](const std::string& caption) {
              if (screen_) screen_->setProgressCaption(caption);
          },
          decimalPoint) {}

SearchEnd SearchContext::run(const SearchEntry& search, Screen& screen, const NumberFormat& numbers,
                             std::function<bool()> stopRequested, std::function<bool()> closing) {
    screen_ = &screen;
    struct Ended {
        Screen*& screen;
        ~Ended() { screen = nullptr; }
    } ended{screen_};
    SearchScope scope{
        screen, *tables_, loader_, numbers, std::move(stopRequested), std::move(closing)};
    return search.run(scope);
}

}  // namespace hoofmark
