// How a search goes from one week to the next, and whether a range's walk ends.
#pragma once

#include "Number.h"

namespace hoofmark {

// Adds 7; weeks 544, 33 and 47 are never reached (7 more), and 593 becomes 592.
// The comparisons are exact, so only whole weeks meet them.
void stepWeek(Number& week);

// True when walking from first to last by the week step ends: every week of the
// range steps to a later week. Far from zero a single-precision week plus 7 is
// the same week again, and such a walk would never end.
bool walkEnds(Number first, Number last);

}  // namespace hoofmark
