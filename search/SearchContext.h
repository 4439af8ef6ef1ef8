// What a search runs on besides its screen: the loader over a source of pages.
// The command line and the window's runner set a search up through it alike.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "NumberFormat.h"
#include "PageSource.h"
#include "SearchCatalog.h"
#include "WeekLoader.h"

namespace hoofmark {

class SearchContext final {
  public:
    // server: the game server's base address; workDir: the results folder (empty:
    // the current directory); decimalPoint: the separator of distances and purses.
    SearchContext(PageSource& pages, std::string server, std::filesystem::path workDir,
                  char decimalPoint);

    // Runs `search` on `screen`; stopRequested is asked after every week, closing
    // tells a week given up because the window closes from a failed one. The
    // week being loaded reaches the screen's progress label.
    SearchEnd run(const SearchEntry& search, Screen& screen, const NumberFormat& numbers,
                  std::function<bool()> stopRequested = {}, std::function<bool()> closing = {});

    // The week the last search was loading or about to load when it ended.
    Number currentWeek() const { return currentWeek_; }

  private:
    Number currentWeek_ = 0;
    Screen* screen_ = nullptr;  // the screen of the search running
    WeekLoader loader_;
};

}  // namespace hoofmark
