// The result row.
#include "ResultRow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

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
    const bool finished = !row.winner.empty();
    auto cell = [&grid](int col, std::string text, int alignment = -1) {
        grid.setCurrentColumn(col);
        if (alignment >= 0) grid.setCellAlignment(alignment);
        grid.setText(std::move(text));
    };
    auto horseCell = [&](int col, std::string_view horse) {
        grid.setCurrentColumn(col);
        if (marked && !horse.empty() && horse == *marked) {
            grid.setCellForeColor(kMarkColor);
            grid.setCellFontBold(true);
        }
        grid.setText(std::string(horse));
    };

    grid.setCurrentRow(r);
    cell(0, std::string(row.name), kAlignLeftCenter);
    cell(1, raceIdText(row.raceId, week, format));
    cell(2, std::string(row.sex), kAlignCenterBottom);
    cell(3, std::string(row.age), kAlignCenterBottom);
    cell(4, std::string(row.distance) + "f");
    cell(5, std::string(row.surface));
    cell(6, std::string(row.grade));
    horseCell(7, row.winner);
    horseCell(8, row.place);
    horseCell(9, row.show);
    cell(10, finished ? winnerIdText(row.winnerId) : std::string());
    cell(11, std::string(row.owner));
    cell(12, std::string(row.purse));
    cell(13, finished ? shownWithDecimals(row.speed, 1, format) : std::string());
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
