// The game's weeks by size: the week each size began, its tracks and its card.
#include "WeekCards.h"

#include <iterator>

namespace hoofmark::gameserver {

namespace {

struct Era {
    int firstWeek;
    int tracks;
    int racesPerTrack;
};

// Ten races a card until week 333, twelve from 334, fifteen from 579 on.
constexpr Era kEras[] = {
    {1, 14, 10},   {103, 16, 10},  {110, 18, 10},  {117, 20, 10},  {145, 22, 10},  {152, 24, 10},
    {236, 27, 10}, {250, 29, 10},  {285, 30, 10},  {334, 32, 12},  {362, 36, 12},  {404, 44, 12},
    {439, 48, 12}, {558, 56, 12},  {579, 56, 15},  {620, 60, 15},  {711, 64, 15},  {830, 68, 15},
    {928, 72, 15}, {1103, 76, 15}, {1215, 78, 15}, {1292, 82, 15}, {1544, 86, 15},
};

}  // namespace

WeekCards weekCards(int week) {
    const Era* era = std::begin(kEras);
    for (const Era& next : kEras) {
        if (next.firstWeek <= week) era = &next;
    }
    return WeekCards{era->tracks, era->racesPerTrack, era->tracks * era->racesPerTrack};
}

}  // namespace hoofmark::gameserver
