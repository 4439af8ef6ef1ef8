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

using testing::resultsRaceId;

class WeekLoaderTest : public ::testing::Test {
  protected:
    void serve(Number week, const std::string& page, const std::string& results) {
        pages.pages[loader.weekAddress(week)] = FetchResult{page, ""};
        dir.write(numberText(week) + ".zip", results);
    }
    void load(Number week) { loaded = loader.loadWeek(week, request); }
    // The graded races kept of the week loaded last, from 1.
    const KeptRace& kept(int i) const {
        return loader.keptRaces()[static_cast<std::size_t>(i - 1)];
    }
    std::string rid(int i) const { return fixedText(kept(i).raceId, 4); }
    // The winners of the races the week gave back.
    std::vector<std::string> winners() const {
        std::vector<std::string> names;
        for (const JoinedRace& race : loaded.races) names.push_back(race.winner);
        return names;
    }

    testing::TempDir dir;
    testing::MemoryPages pages;
    std::vector<std::string> captions;
    WeekLoader loader{pages, "http://game.test", dir.path(),
                      [this](const std::string& caption) { captions.push_back(caption); }};
    WeekRequest request;  // a week search's unless a test says otherwise
    WeekRaces loaded;
};

}  // namespace hoofmark
