// The five searches in one place: what runs each, how the window's buttons and
// menu and the command line name it, and the chart its rows make.
#pragma once

#include <array>
#include <string_view>

#include "Searches.h"

namespace hoofmark {

// The search that filled the grid.
enum class SearchKind { Week, G1Only, Track, Horse, RaceName };

enum class ChartKind {
    PurseAgainstFigure,  // week, G1-only and track searches: each race a point, by grade
    FigureByWeek,        // race-name search: the winning figure by week, the purse beside it
    FinishByWeek,        // horse search: the horse's finish by week, by grade
};

struct SearchEntry final {
    SearchKind kind;
    SearchEnd (*run)(SearchScope&);
    const char* buttonCaption;
    const char* menuCaption;  // with the "&" of its access key
    const char* verb;         // hoofmark-cli's SEARCH
    ChartKind chart;
    // The window's handles on its button and menu entry, for tests and automation.
    const char* buttonName;
    const char* menuName;
};

// In the order of the window's Search menu.
inline constexpr std::array<SearchEntry, 5> kSearchCatalog{{
    {SearchKind::Week, searchByWeek, "Search By Week(s)", "Search By &Week", "week",
     ChartKind::PurseAgainstFigure, "Command1", "mnuSearchWeek"},
    {SearchKind::G1Only, searchG1Only, "G1 Only", "Search For &G1s Only", "g1",
     ChartKind::PurseAgainstFigure, "Command3", "mnuSearchG1"},
    {SearchKind::RaceName, searchByRaceName, "Search By Race", "Search By Race &Name", "race",
     ChartKind::FigureByWeek, "Command4", "mnuSearchName"},
    {SearchKind::Horse, searchByHorse, "Search By Horse", "Search by &Horse", "horse",
     ChartKind::FinishByWeek, "Command6", "mnuSearchHorse"},
    {SearchKind::Track, searchByTrack, "Search By Track", "Search By &Track", "track",
     ChartKind::PurseAgainstFigure, "Command5", "mnuSearchTrack"},
}};

const SearchEntry& searchEntry(SearchKind kind);

// The search hoofmark-cli names `verb`; none for a word that names none.
const SearchEntry* searchNamed(std::string_view verb);

}  // namespace hoofmark
