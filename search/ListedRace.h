// A row of the results grid: a race as a search lists it, with the values it was
// found with. The grid keeps these records; the table of columns makes each
// cell's text from them when it is shown, copied or written.
#pragma once

#include <cstdint>
#include <string>

#include "JoinedRace.h"

namespace hoofmark {

struct ListedRace final : JoinedRace {
    // The finishes (bit 0 the winner, 1 the place, 2 the show) whose horse is the
    // one a horse search marks in red bold.
    std::uint8_t markedFinishes = 0;

    bool marked(int finish) const { return (markedFinishes >> (finish - 1)) & 1; }
};

}  // namespace hoofmark
