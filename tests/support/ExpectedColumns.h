// The grid's columns as a user sees them when the window opens: header texts and
// widths in twips (960 is the grid's default, for the column never set).
#pragma once

namespace hoofmark::testing {

inline constexpr const char* kExpectedHeaders[14] = {"Race Name",     "Race ID (add a 1)",
                                                     "Race Gender",   "Race Age",
                                                     "Race Distance", "Surface",
                                                     "Grade",         "Winner",
                                                     "Place",         "Show",
                                                     "Winning ID",    "Winning Owner",
                                                     "Race Purse",    "Winning SP"};

inline constexpr int kExpectedWidthsTwips[14] = {3600, 1800, 1800, 1800, 1800, 1800, 1800,
                                                 2400, 2400, 2400, 1800, 1800, 1800, 960};

}  // namespace hoofmark::testing
