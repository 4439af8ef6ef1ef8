// A graded race of a week's page joined with its results: what a search lists
// of it, with copies of its texts so that it outlives the week's files.
#pragma once

#include <string>

#include "Number.h"

namespace hoofmark {

struct JoinedRace {
    std::string name;
    Number raceId = 0;  // as stored: 1000 less in weeks over 1000
    std::string sex, age, distance, surface, grade;
    // Places the race did not fill are empty; a race without finishers has no
    // winner, winner's ID, owner or speed.
    std::string winner, place, show;
    Number winnerId = 0;
    std::string owner, purse;
    Number speed = 0;  // the winning speed figure
    Number week = 0;   // the week it ran, which decides the form of its race ID

    bool finished() const { return !winner.empty(); }
    // The horse that finished `finish`: 1 the winner, 2 the place, 3 the show.
    const std::string& horse(int finish) const {
        return finish == 1 ? winner : finish == 2 ? place : show;
    }
};

}  // namespace hoofmark
