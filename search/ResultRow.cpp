// The result row.
#include "ResultRow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Columns.h"
#include "LoadError.h"
#include "Numbers.h"

namespace hoofmark {

std::string raceIdText(Number storedId, Number week, const NumberFormat& format) {
    // In weeks over 1000 the stored ID is rounded to four decimals before 1000 is added: 12.3456
    // is shown as "1012.3456".
    if (week > 1000) return shownAsFullRaceId(roundDecimals(storedId, 4) + 1000.0, format);
    return shownWithDecimals(storedId, 4, format);
}

std::string winnerIdText(Number id) {
    // 9007199254740992 is 2^53 and is exact as a float; the bound keeps the cast to long long in
    // range.
    if (id >= 1 && id < 9007199254740992.0f && id == std::trunc(id)) {
        // A whole number below 2^53 is an exact integer: its digits without printf.
        char buffer[24];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(id)).ptr;
        return std::string(buffer, end);
    }
    // Larger whole numbers are printed with no decimals; fractions, infinities and NaN fall
    // through to numberText.
    if (std::isfinite(id) && id == std::trunc(id)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(id));
        return buffer;
    }
    return numberText(id);
}

void sizeGridForBatch(GridStore& grid, int base, int n) {
    // The rows are at least 999 + n and reach past the batch: with base 1500 and n 10 it is
    // max(1009, 1511), or 1511, for rows 1501 to 1510.
    const double rows = std::max(999.0 + n, static_cast<double>(base) + n + 1.0);
    if (rows > kMaxGridRows) {
        throw LimitError("The grid holds at most " + std::to_string(kMaxGridRows) +
                         " rows; search fewer weeks.");
    }
    // rows is at most kMaxGridRows here, so it fits in an int.
    grid.setRowCount(static_cast<int>(rows));
}

void writeResultRow(GridStore& grid, int r, JoinedRace race, const std::string* marked) {
    ListedRace listed{std::move(race)};
    for (int finish = 1; finish <= 3; ++finish) {
        const std::string& horse = listed.horse(finish);
        // An empty name is never marked, even against an empty search term.
        if (marked && !horse.empty() && horse == *marked) {
            listed.markedFinishes |= static_cast<std::uint8_t>(1u << (finish - 1));
        }
    }
    grid.setRace(r, std::move(listed));
    grid.setCurrentRow(r);
    grid.setCurrentColumn(kGridCols - 1);
}

}  // namespace hoofmark
