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
    grid.setRows(static_cast<int>(rows));
}

void writeResultRow(GridStore& grid, int r, const ResultRow& row, Number week,
                    const NumberFormat& format, const std::string* marked) {
    const bool finished = !row.winner.empty();
    auto cell = [&grid](int col, std::string text, int alignment = -1) {
        grid.setCol(col);
        if (alignment >= 0) grid.setCellAlignment(alignment);
        grid.setText(std::move(text));
    };
    auto horseCell = [&](int col, std::string_view horse) {
        grid.setCol(col);
        if (marked && !horse.empty() && horse == *marked) {
            grid.setCellForeColor(kMarkColor);
            grid.setCellFontBold(true);
        }
        grid.setText(std::string(horse));
    };

    grid.setRow(r);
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

ResultRow horseMatchRow(const WeekTables& t, Number k) {
    return ResultRow{t.hname(k), t.hoid(k),  t.hsex(k),    t.hage(k),    t.hdist(k),
                     t.hsurf(k), t.htype(k), t.hwhorse(k), t.hphorse(k), t.hshorse(k),
                     t.hwid(k),  t.hwown(k), t.hpurse(k),  t.hspeed(k)};
}

ResultRow trackMatchRow(const WeekTables& t, Number k) {
    return ResultRow{t.trackname(k),  t.trackrid(k),  t.tracksex(k),  t.trackage(k),
                     t.trackdist(k),  t.tracksurf(k), t.tracktype(k), t.trackwin(k),
                     t.trackplace(k), t.trackshow(k), t.trackid(k),   t.trackown(k),
                     t.trackpurse(k), t.trackspeed(k)};
}

ResultRow raceNameRow(const WeekTables& t, Number k) {
    return ResultRow{t.sname(k), t.sid(k),   t.ssex(k),    t.sage(k),    t.sdist(k),
                     t.ssurf(k), t.stype(k), t.swhorse(k), t.sphorse(k), t.sshorse(k),
                     t.swid(k),  t.swown(k), t.spurse(k),  t.sspeed(k)};
}

}  // namespace hoofmark
