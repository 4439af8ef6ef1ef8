// How many tracks ran in a week of the made-up game and how many races each
// track's card held: the game grew from 14 tracks of 10 races to 86 of 15.
#pragma once

namespace hoofmark::gameserver {

struct WeekCards final {
    int tracks = 0;
    int racesPerTrack = 0;
    int races = 0;  // tracks x races per track: the week page's records
};

// The cards of any week from 1 on; the game's last size holds past its last week.
WeekCards weekCards(int week);

}  // namespace hoofmark::gameserver
