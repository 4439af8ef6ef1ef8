// What the loader reads of a week: the graded races kept of its page and the races
// of its results file with their finishers, each race a record, in vectors that
// are reused from week to week.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Number.h"

namespace hoofmark {

inline constexpr int kMaxFinishers = 20;  // finishers a results race may have

// A graded race kept of the week page, in page order.
struct KeptRace final {
    std::string name;   // without its hyperlink markup when it is long
    Number raceId = 0;  // as stored: 1000 less in weeks over 1000
    std::string grade, age, surface, sex;
    std::string distance, purse;  // with the user's decimal point
};

// A finisher of a results race. The texts are views into the week's results file,
// which the loader holds until it loads the next week: copying every finisher's
// texts cost more than reading them.
struct ResultsFinisher final {
    std::string_view horse, owner;
    Number id = 0;
    Number figure = 0;
    Number speed = 0;  // the speed figure, from the figure and the ID
};

// A race of the results file: its race ID and how many finishers follow it.
struct ResultsRace final {
    Number raceId = 0;
    int finisherCount = 0;
};

// The races of a week's results file and their finishers: race k (from 1) and its
// finishers at kMaxFinishers a race. Made ready for a week's races before two
// threads read them at once, each race written by one.
class WeekResults final {
  public:
    void prepare(int races) {
        races_.resize(static_cast<std::size_t>(races));
        finishers_.resize(static_cast<std::size_t>(races) * kMaxFinishers);
    }
    int raceCount() const { return static_cast<int>(races_.size()); }
    ResultsRace& race(int k) { return races_[static_cast<std::size_t>(k - 1)]; }
    const ResultsRace& race(int k) const { return races_[static_cast<std::size_t>(k - 1)]; }
    // Finisher j (from 1) of race k.
    ResultsFinisher& finisher(int k, int j) { return finishers_[index(k, j)]; }
    const ResultsFinisher& finisher(int k, int j) const { return finishers_[index(k, j)]; }

  private:
    static std::size_t index(int k, int j) {
        return static_cast<std::size_t>(k - 1) * kMaxFinishers + static_cast<std::size_t>(j - 1);
    }

    std::vector<ResultsRace> races_;
    std::vector<ResultsFinisher> finishers_;
};

}  // namespace hoofmark
