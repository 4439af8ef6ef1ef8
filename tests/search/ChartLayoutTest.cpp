// Where a chart's parts lie for a size and a zoom: values placed on the plot and
// read back, marks only where their race lies on it, ticks that depend on the
// range shown and not on the size, the legend in a row under the plot, and a
// note that names what the player hid.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ChartLayout.h"
#include "ChartSvg.h"
#include "ResultRow.h"
#include "XmlCheck.h"

namespace hoofmark {
namespace {

const NumberFormat kEnglishDigits{".", ",", "-"};

// A week search's rows: one race of each grade, and one without finishers.
GridStore fourRaces() {
    GridStore grid(5);
    const char* grades[] = {"G1", "G2", "G3", "G1"};
    const char* purses[] = {"1500000", "500000", "75000", "900000"};
    for (int i = 0; i < 4; ++i) {
        writeResultRow(
            grid, i + 1,
            JoinedRace{"Race", 601.0101f, "Open", "3YO", "8", "Dirt", grades[i], i == 3 ? "" : "A",
                       "B", "C", 5127, "O", purses[i], 60.0f + 30.0f * static_cast<float>(i), 601});
    }
    return grid;
}

ChartData weekChart() {
    const GridStore grid = fourRaces();
    return buildChart(grid, gridRows(grid), SearchKind::Week, kEnglishDigits, PurseDigits::Grouped);
}

TEST(ChartLayout, ValuesArePlacedOnThePlotAndReadBackAtEverySizeAndZoom) {
    const ChartData chart = weekChart();
    ChartRanges zoomed = wholeRanges(chart);
    zoomed.x = {400000, 600000};
    zoomed.y = {85, 95};
    struct {
        int width, height;
        ChartRanges shown;
        const char* what;
    } cases[] = {{900, 560, wholeRanges(chart), "whole, the SVG's size"},
                 {820, 540, wholeRanges(chart), "whole, a window's size"},
                 {1917, 1013, zoomed, "zoomed, a large window"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChartLayout layout = layOutChart(chart, c.width, c.height, c.shown);
        EXPECT_DOUBLE_EQ(layout.x.min, c.shown.x.lo);
        EXPECT_DOUBLE_EQ(layout.y.max, c.shown.y.hi);
        // The range's ends are the plot's edges, smaller values lower down.
        EXPECT_DOUBLE_EQ(layout.atX(c.shown.x.lo), layout.plot.left);
        EXPECT_DOUBLE_EQ(layout.atX(c.shown.x.hi), layout.plot.right());
        EXPECT_DOUBLE_EQ(layout.atY(layout.y, c.shown.y.lo), layout.plot.bottom());
        for (double share : {0.0, 0.37, 1.0}) {
            const double x = layout.plot.left + share * layout.plot.width;
            const double y = layout.plot.top + share * layout.plot.height;
            EXPECT_NEAR(layout.atX(layout.valueAtX(x)), x, 1e-9);
            EXPECT_NEAR(layout.atY(layout.y, layout.valueAtY(layout.y, y)), y, 1e-9);
        }
        // The ticks are those of the range shown, whatever the size.
        const ChartLayout svg = layOutChart(chart, 900, 560, c.shown);
        ASSERT_EQ(layout.x.ticks.size(), svg.x.ticks.size());
        for (std::size_t i = 0; i < svg.x.ticks.size(); ++i) {
            EXPECT_EQ(layout.x.ticks[i].label, svg.x.ticks[i].label);
        }
    }
    // A mark is drawn when its centre lies on the plot, half a pixel either way.
    const ChartLayout layout = layOutChart(chart, 900, 560, zoomed);
    const ChartBox& plot = layout.plot;
    EXPECT_TRUE(layout.marks(plot.left - 0.5, plot.top));
    EXPECT_FALSE(layout.marks(plot.left - 0.6, plot.top));
    EXPECT_FALSE(layout.marks(plot.right(), plot.bottom() + 1));
    EXPECT_TRUE(layout.reachesOutside(chart));
    EXPECT_FALSE(layOutChart(chart, 900, 560).reachesOutside(chart));

    // A horse's finishes: 1st on top.
    const ChartLayout finishes = layOutChart(chart, 900, 560);
    ChartAxis places = finishes.y;
    places.reversed = true;
    EXPECT_LT(finishes.atY(places, places.min), finishes.atY(places, places.max));
}

TEST(ChartLayout, TheLegendRunsUnderThePlotAndTheNoteNamesWhatThePlayerHid) {
    ChartData chart = weekChart();
    ASSERT_EQ(chart.series.size(), 3u);
    ChartLayout layout = layOutChart(chart, 820, 540, wholeRanges(chart));
    ASSERT_EQ(layout.legend.size(), 3u);
    for (std::size_t i = 0; i < layout.legend.size(); ++i) {
        const LegendEntry& entry = layout.legend[i];
        EXPECT_EQ(entry.series, i);
        EXPECT_GT(entry.box.top, layout.plot.bottom());
        EXPECT_TRUE(entry.box.contains(entry.x + 6, layout.legendBaseline - 4));       // the key
        EXPECT_TRUE(entry.box.contains(entry.nameX + 10, layout.legendBaseline - 4));  // the name
        if (i > 0) {
            EXPECT_GT(entry.box.left, layout.legend[i - 1].box.right());
        }
    }
    EXPECT_GT(layout.noteBaseline, layout.legendBaseline);
    EXPECT_LE(layout.noteBaseline, 540);
    EXPECT_EQ(layout.note, "Not shown: 1 race without finishers.");

    struct {
        std::vector<std::size_t> hidden;
        std::string note;
    } cases[] = {
        {{2},
         "Not shown: 1 race without finishers. Hidden by you: G3 (its legend entry shows it "
         "again)."},
        {{0, 1},
         "Not shown: 1 race without finishers. Hidden by you: G1, G2 (their legend entries "
         "show them again)."},
    };
    for (const auto& c : cases) {
        ChartData hid = chart;
        for (std::size_t s : c.hidden) hid.series[s].shown = false;
        layout = layOutChart(hid, 820, 540, wholeRanges(hid));
        EXPECT_EQ(layout.note, c.note);
        // The saved picture says the same under it.
        std::ostringstream svg;
        writeChartSvg(hid, layout, svg);
        EXPECT_NE(svg.str().find(c.note), std::string::npos) << svg.str();
    }
}

TEST(ChartLayout, ASizeTooSmallForAPlotStillLaysOutAFinitePlot) {
    const ChartData chart = weekChart();
    for (const auto& [width, height] : {std::pair{0, 0}, {50, 40}, {120, 200}}) {
        const ChartLayout layout = layOutChart(chart, width, height, wholeRanges(chart));
        EXPECT_GE(layout.plot.width, 1);
        EXPECT_GE(layout.plot.height, 1);
        EXPECT_TRUE(std::isfinite(layout.atX(1500000)));
        EXPECT_TRUE(std::isfinite(layout.valueAtY(layout.y, 0)));
        std::ostringstream svg;
        writeChartSvg(chart, layout, svg);
        EXPECT_TRUE(testing::checkXml(svg.str()).wellFormed());
    }
}

}  // namespace
}  // namespace hoofmark
