// A row of the results grid: a race as a search lists it, with the values it was
// found with. The grid keeps these records; the table of columns makes each
// cell's text from them when it is shown, copied or written.
#pragma once

#include <cstdint>
#include <string>

#include "Numbers.h"

namespace hoofmark {

struct ListedRace final {
    std::string name;
    Number raceId = 0;  // as stored: 1000 less in weeks over 1000
    std::string sex, age, distance, surface, grade;
    std::string winner, place, show;
    Number winnerId = 0;
    std::string owner, purse;
    Number speed = 0;
    Number week = 0;  // the week it ran, which decides the form of its race ID
    // The finishes (bit 0 the winner, 1 the place, 2 the show) whose horse is the
    // one a horse search marks in red bold.
    std::uint8_t markedFinishes = 0;

    // A race without finishers has no winner, and shows no winner's ID or speed.
    bool finished() const { return !winner.empty(); }
    bool marked(int finish) const { return (markedFinishes >> (finish - 1)) & 1; }
};

}  // namespace hoofmark
