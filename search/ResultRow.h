// A race as the week tables hold it, listed in the grid as a search finds it, and
// the grid's number of rows before a batch of rows.
#pragma once

#include <string>
#include <string_view>

#include "GridStore.h"
#include "Matches.h"
#include "NumberFormat.h"
#include "WeekTables.h"

namespace hoofmark {

// The values of one row, viewed in the tables they come from.
struct ResultRow final {
    std::string_view name;
    Number raceId = 0;  // as stored: 1000 less in weeks over 1000
    std::string_view sex, age, distance, surface, grade;
    std::string_view winner, place, show;
    Number winnerId = 0;
    std::string_view owner, purse;
    Number speed = 0;
};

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
void sizeGridForBatch(GridStore& grid, Number base, Number n);

// Lists the race at grid row r, run in `week`, and makes its last cell the current
// one. `marked`: the horse whose name is marked in red bold among the winner,
// place and show cells (none when null).
void writeResultRow(GridStore& grid, int r, const ResultRow& row, Number week,
                    const std::string* marked = nullptr);

// The rows of the week tables, and of a kind's match tables (the horse-match and
// track-match tables and the race-name store).
ResultRow weekRow(const WeekTables& t, Number i);
ResultRow matchRow(const WeekTables& t, MatchKind kind, Number k);

}  // namespace hoofmark
