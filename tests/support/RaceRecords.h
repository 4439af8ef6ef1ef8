// A joined race as the searches list it, with the usual values of a week 601 G1
// race, for tests of the grid and its text.
#pragma once

#include <string>

#include "JoinedRace.h"

namespace hoofmark::testing {

inline JoinedRace joinedRace(const std::string& name = "Derby",
                             const std::string& winner = "Seabiscuit",
                             const std::string& place = "Rachel",
                             const std::string& show = "Blame") {
    return JoinedRace{.name = name,
                      .raceId = 601.0101f,
                      .sex = "Open",
                      .age = "3YO",
                      .distance = "8.5",
                      .surface = "Dirt",
                      .grade = "G1",
                      .winner = winner,
                      .place = place,
                      .show = show,
                      .winnerId = 5127,
                      .owner = "Owner",
                      .purse = "250000",
                      .speed = 97.54f,
                      .week = 601};
}

}  // namespace hoofmark::testing
