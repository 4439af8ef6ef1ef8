// A chart as a plain SVG file, for the command line: the same titles, axes, ticks,
// series and legend the window draws, one mark per race, each with its hover
// text as a <title>. Standard C++ only.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "ChartData.h"

namespace hoofmark {

inline constexpr int kChartSvgWidth = 900;
inline constexpr int kChartSvgHeight = 560;

// Writes the chart as a standalone SVG document; every mark of a race is an
// element of class "mark" with a data-row attribute naming its grid row.
void writeChartSvg(const ChartData& chart, std::ostream& out, int width = kChartSvgWidth,
                   int height = kChartSvgHeight);

// Text as XML character data or an attribute value: markup characters escaped,
// control characters (C1 ones too), the characters that turn text round and
// bytes that are not UTF-8 as "?".
std::string xmlText(std::string_view text);

}  // namespace hoofmark
