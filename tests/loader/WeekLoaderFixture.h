// The week loader over small pages held in memory and results files in a
// temporary folder: the fixture of the loader's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WeekFixtures.h"
#include "WeekLoader.h"

namespace hoofmark {

using testing::Finisher;
using testing::makeResultsFile;
using testing::makeWeekPage;
using testing::PageRecord;
using testing::podium;
using testing::ResultsRace;
using testing::resultsRaceId;

class WeekLoaderTest : public ::testing::Test {
  protected:
    void serve(Number week, const std::string& page, const std::string& results) {
        pages.pages[loader.weekAddress(week)] = FetchResult{page, ""};
        dir.write(numberText(week) + ".zip", results);
    }
    void load(Number week) {
        t->currentWeek = week;
        loader.loadWeek(*t);
    }
    std::string rid(Number i) const { return fixedText(t->RID(i), 4); }

    testing::TempDir dir;
    testing::MemoryPages pages;
    std::vector<std::string> captions;
    WeekLoader loader{pages, "http://game.test", dir.path(),
                      [this](const std::string& caption) { captions.push_back(caption); }};
    std::unique_ptr<WeekTables> t = std::make_unique<WeekTables>();
};

}  // namespace hoofmark
