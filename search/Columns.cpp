// The table of the grid's columns.
#include "Columns.h"

#include "GridStore.h"
#include "Numbers.h"

namespace hoofmark {

namespace {

std::string copied(std::string_view text) { return std::string(text); }

// A race without finishers shows no winner's ID and no speed.
bool finished(const ResultRow& row) { return !row.winner.empty(); }

}  // namespace

const std::array<ColumnSpec, kGridCols> kColumns{{
    {"Race Name", 3600, kAlignLeftCenter, -1, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.name); }},
    {"Race ID (add a 1)", 1800, -1, kAlignCenterBottom, SortBy::RaceId, false,
     [](const ResultRow& row, Number week, const NumberFormat& format) {
         return raceIdText(row.raceId, week, format);
     }},
    {"Race Gender", 1800, kAlignCenterBottom, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.sex); }},
    {"Race Age", 1800, kAlignCenterBottom, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.age); }},
    {"Race Distance", 1800, -1, kAlignCenterBottom, SortBy::Distance, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.distance) + "f"; }},
    {"Surface", 1800, -1, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.surface); }},
    {"Grade", 1800, -1, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.grade); }},
    {"Winner", 2400, -1, kAlignCenterBottom, SortBy::Value, true,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.winner); }},
    {"Place", 2400, -1, kAlignCenterBottom, SortBy::Value, true,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.place); }},
    {"Show", 2400, -1, kAlignCenterBottom, SortBy::Value, true,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.show); }},
    {"Winning ID", 1800, -1, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) {
         return finished(row) ? winnerIdText(row.winnerId) : std::string();
     }},
    {"Winning Owner", 1800, -1, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.owner); }},
    {"Race Purse", 1800, -1, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat&) { return copied(row.purse); }},
    {"Winning SP", 0, -1, kAlignCenterBottom, SortBy::Value, false,
     [](const ResultRow& row, Number, const NumberFormat& format) {
         return finished(row) ? shownWithDecimals(row.speed, 1, format) : std::string();
     }},
}};

}  // namespace hoofmark
