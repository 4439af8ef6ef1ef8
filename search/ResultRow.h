// A joined race listed in the grid as a search finds it, the texts of race IDs
// and winners' IDs, and the grid's number of rows before a batch of rows.
#pragma once

#include <string>
#include <string_view>

#include "GridStore.h"
#include "JoinedRace.h"
#include "NumberFormat.h"

namespace hoofmark {

// Race ID as shown for a race of the given week: in weeks over 1000 the full ID
// in the picture "0000.0000", otherwise the stored ID with four decimals.
std::string raceIdText(Number storedId, Number week, const NumberFormat& format);

// The winner's ID as plain decimal text: no blank, no grouping, no decimals for a
// whole number.
std::string winnerIdText(Number id);

// The most rows the grid is given: far more than a search of every week of the
// game lists, and well within memory.
inline constexpr int kMaxGridRows = 2'000'000;

// Before a batch of n rows after `base` reserved rows: the header, room for the
// batch and 998 rows more, grown when the batch lies further down. Throws
// LimitError past kMaxGridRows.
void sizeGridForBatch(GridStore& grid, int base, int n);

// Lists the race at grid row r and makes its last cell the current one.
// `marked`: the horse whose name is marked in red bold among the winner, place
// and show cells (none when null).
void writeResultRow(GridStore& grid, int r, JoinedRace race, const std::string* marked = nullptr);

}  // namespace hoofmark
