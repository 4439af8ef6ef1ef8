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
    if (week > 1000) return shownAsFullRaceId(roundDecimals(storedId, 4) + 1000.0, format);
    return shownWithDecimals(storedId, 4, format);
}

std::string winnerIdText(Number id) {
    if (id >= 1 && id < 9007199254740992.0f && id == std::trunc(id)) {
        // A whole number below 2^53 is an exact integer: its digits without printf.
        char buffer[24];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(id)).ptr;
        return std::string(buffer, end);
    }
    if (std::isfinite(id) && id == std::trunc(id)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(id));
        return buffer;
    }
    return numberText(id);
}

void sizeGridForBatch(GridStore& grid, Number base, Number n) {
    const double rows = std::max(999.0 + n, static_cast<double>(base) + n + 1.0);
    if (rows > kMaxGridRows) {
        throw LimitError("The grid holds at most " + std::to_string(kMaxGridRows) +
                         " rows; search fewer weeks.");
    }
    grid.setRowCount(static_cast<int>(rows));
}

void writeResultRow(GridStore& grid, int r, const ResultRow& row, Number week,
                    const NumberFormat& format, const std::string* marked) {
    grid.setCurrentRow(r);
    for (int col = 0; col < kGridCols; ++col) {
        const ColumnSpec& column = kColumns[static_cast<std::size_t>(col)];
        grid.setCurrentColumn(col);
        if (column.cellAlignment >= 0) grid.setCellAlignment(column.cellAlignment);
        std::string text = column.text(row, week, format);
        if (column.horse && marked && !text.empty() && text == *marked) {
            grid.setCellForeColor(kMarkColor);
            grid.setCellFontBold(true);
        }
        grid.setText(std::move(text));
    }
}

ResultRow weekRow(const WeekTables& t, Number i) {
    return ResultRow{t.rname(i), t.RID(i),    t.rsex(i),     t.raage(i),      t.rdist(i),
                     t.rsurf(i), t.ratype(i), t.winhorse(i), t.placehorse(i), t.showhorse(i),
                     t.winid(i), t.winown(i), t.rapurse(i),  t.winspeed(i)};
}

ResultRow matchRow(const WeekTables& t, MatchKind kind, Number k) {
    const MatchTables<const WeekTables> m = matchTables(t, kind);
    return ResultRow{m.name(k),     m.raceId(k), m.sex(k),   m.age(k),   m.dist(k),
                     m.surf(k),     m.type(k),   m.win(k),   m.place(k), m.show(k),
                     m.winnerId(k), m.owner(k),  m.purse(k), m.speed(k)};
}

}  // namespace hoofmark
