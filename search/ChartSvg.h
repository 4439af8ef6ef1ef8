// A chart as a plain SVG file, for the command line: the same titles, axes, ticks,
// series and legend the window draws, one mark per race, each with its hover
// text as a <title>. Standard C++ only.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "ChartData.h"
#include "ChartLayout.h"

namespace hoofmark {

inline constexpr int kChartSvgWidth = 900;
inline constexpr int kChartSvgHeight = 560;

// The colours of a chart's picture (0xRRGGBB) and whether its series take their
// dark variants. The default is a light chart, as the command line writes it.
struct ChartColors final {
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t ink = 0x303030;   // text, ticks and the frame
    std::uint32_t rule = 0xDDDDDD;  // grid lines
    bool dark = false;
    bool operator==(const ChartColors&) const = default;
};

// Writes the chart as a standalone SVG document; every mark of a race is an
// element of class "mark" with a data-row attribute naming its grid row.
void writeChartSvg(const ChartData& chart, std::ostream& out, int width = kChartSvgWidth,
                   int height = kChartSvgHeight);
// The same, as `layout` lays it out (a zoomed chart of the window, at its size),
// in `colors`.
void writeChartSvg(const ChartData& chart, const ChartLayout& layout, std::ostream& out,
                   const ChartColors& colors = {});

// Text as XML character data or an attribute value: markup characters escaped,
// control characters (C1 ones too), the characters that turn text round and
// bytes that are not UTF-8 as "?".
std::string xmlText(std::string_view text);

}  // namespace hoofmark
