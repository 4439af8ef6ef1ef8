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
                    const std::string* marked) {
    ListedRace race{std::string(row.name),
                    row.raceId,
                    std::string(row.sex),
                    std::string(row.age),
                    std::string(row.distance),
                    std::string(row.surface),
                    std::string(row.grade),
                    std::string(row.winner),
                    std::string(row.place),
                    std::string(row.show),
                    row.winnerId,
                    std::string(row.owner),
                    std::string(row.purse),
                    row.speed,
                    week,
                    0};
    const std::string_view finishers[] = {row.winner, row.place, row.show};
    for (int finish = 1; finish <= 3; ++finish) {
        const std::string_view horse = finishers[finish - 1];
        if (marked && !horse.empty() && horse == *marked) {
            race.markedFinishes |= static_cast<std::uint8_t>(1u << (finish - 1));
        }
    }
    grid.setRace(r, std::move(race));
    grid.setCurrentRow(r);
    grid.setCurrentColumn(kGridCols - 1);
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
