// The five searches against an in-memory screen, over small generated weeks
// served from memory and results files in a temporary folder: the fixture of the
// search tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "MemoryScreen.h"
#include "Numbers.h"
#include "ResultRow.h"
#include "Searches.h"
#include "WeekFixtures.h"

namespace hoofmark::searchtest {

using testing::Finisher;
using testing::GradedRace;
using testing::PageRecord;
using testing::podium;
using testing::Shown;
using SearchFn = SearchEnd (*)(SearchScope&);

inline const Shown kDone{"Done!", "Done"};
inline const Shown kNoWeeks{"Please enter the weeks of search!", "ERROR!!"};
inline const Shown kInvalidWeeks{"Invalid week selection.  Try again.", "ERROR!!"};

inline PageRecord named(const std::string& name, const std::string& grade = "G1") {
    PageRecord record;
    record.name = name;
    record.grade = grade;
    return record;
}

inline GradedRace race(int record, const std::string& name, std::vector<Finisher> finishers,
                       const std::string& grade = "G1") {
    return GradedRace{record, named(name, grade), std::move(finishers)};
}

// Record number of track `track`, race `r`, with 15 races a track (weeks 579 to
// 1544 and on).
inline int at(int track, int r) { return (track - 1) * 15 + r; }

class SearchTest : public ::testing::Test {
  protected:
    void serve(Number week, const std::vector<GradedRace>& races) {
        testing::WeekFiles files = testing::makeWeek(week, races);
        pages.pages[loader.weekAddress(week)] = FetchResult{files.page, ""};
        dir.write(numberText(week) + ".zip", files.results);
    }
    void serveEmpty(std::initializer_list<Number> weeks) {
        for (Number week : weeks) serve(week, {});
    }
    SearchEnd run(SearchFn search, const std::string& first, const std::string& last,
                  const std::string& term = "") {
        screen.box1 = first;
        screen.box2 = last;
        screen.box3 = term;
        screen.captions.clear();
        screen.messages.clear();
        screen.events.clear();
        SearchScope scope{screen, loader, NumberFormat{}, stop, {}};
        const SearchEnd end = search(scope);
        // The progress label is shown first and hidden last, whatever the end.
        EXPECT_FALSE(screen.events.empty());
        if (!screen.events.empty()) {
            EXPECT_EQ(screen.events.front(), "progress shown");
            EXPECT_EQ(screen.events.back(), "progress hidden");
        }
        return end;
    }
    // The messages and prompts of the last search, in order.
    std::vector<std::string> dialogue() const {
        return {screen.events.begin() + 1, screen.events.end() - 1};
    }
    // Weeks loaded by the last search, as the progress label showed them.
    const std::vector<std::string>& loaded() const { return screen.captions; }
    std::string cell(int row, int col) const { return screen.store.cell(row, col).text; }
    // Column `col` of rows 1 to the last row holding text.
    std::vector<std::string> column(int col) const {
        int last = screen.store.rowCount() - 1;
        while (last > 0 && screen.rowEmpty(last)) --last;
        std::vector<std::string> texts;
        for (int row = 1; row <= last; ++row) texts.push_back(cell(row, col));
        return texts;
    }

    testing::TempDir dir;
    testing::MemoryPages pages;
    testing::MemoryScreen screen;
    WeekLoader loader{pages, "http://game.test", dir.path(),
                      [this](const std::string& caption) { screen.setProgressCaption(caption); }};
    std::function<bool()> stop;
};

using Weeks = std::vector<std::string>;

}  // namespace hoofmark::searchtest
