// The five searches. Each clears and heads the grid, sets the loader's flags,
// reads its weeks (and term), walks the weeks calling loadWeek once a week, writes
// its result rows and says "Done!". They talk to the user only through Screen.
#pragma once

#include <functional>

#include "NumberFormat.h"
#include "Screen.h"
#include "WeekLoader.h"

namespace hoofmark {

// Messages and prompts of the searches.
inline constexpr const char* kProgramTitle = "Hoofmark";
inline constexpr const char* kErrorTitle = "ERROR!!";
inline constexpr const char* kNoWeeksMessage = "Please enter the weeks of search!";
inline constexpr const char* kNoTrackMessage = "Please enter the number of a track!";
inline constexpr const char* kInvalidWeeksMessage = "Invalid week selection.  Try again.";
inline constexpr const char* kDoneMessage = "Done!";
inline constexpr const char* kDoneTitle = "Done";
inline constexpr const char* kHorseNotFoundMessage = "Horse Not Found";
inline constexpr const char* kRaceNotFoundMessage = "Race Not Found";
inline constexpr const char* kFirstWeekPrompt = "Please Enter First week of search";
inline constexpr const char* kFirstWeekTitle = "First Week";
inline constexpr const char* kLastWeekPrompt = "Please Enter most recent week";
inline constexpr const char* kLastWeekTitle = "Week";

// How a search ended.
enum class SearchEnd {
    Done,       // walked its weeks and said "Done!"
    Rejected,   // an entry was refused; no week loaded
    Cancelled,  // the player cancelled a prompt for the weeks; no week loaded
    Failed,     // a week could not be loaded; the rows found before it are shown
    Stopped,    // stopped by the user after a week; the rows found so far are shown
};

// What a search works on: the window (or its stand-in), the loader and the
// user's number settings. stopRequested is asked after every week;
// closing tells a week given up because the window closes from a failed one.
// Either may be empty.
struct SearchScope final {
    Screen& screen;
    WeekLoader& loader;
    NumberFormat numbers;
    std::function<bool()> stopRequested;
    std::function<bool()> closing;
    // The week being loaded; when a search has ended, the week it did not load.
    Number currentWeek = 0;
};

SearchEnd searchByWeek(SearchScope& scope);
SearchEnd searchG1Only(SearchScope& scope);
SearchEnd searchByTrack(SearchScope& scope);
SearchEnd searchByHorse(SearchScope& scope);
SearchEnd searchByRaceName(SearchScope& scope);

}  // namespace hoofmark
