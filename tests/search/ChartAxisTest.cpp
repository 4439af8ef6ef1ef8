// The axes of a zoomed chart: round ticks inside any range, how far out the
// window may zoom, purses grouped as the user groups digits, and the SVG of a
// zoomed chart, of one with a hidden series and of one without races.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "ChartData.h"
#include "ChartSvg.h"
#include "ResultRow.h"
#include "XmlCheck.h"

namespace hoofmark {
namespace {

const NumberFormat kEnglish{".", ",", "-"};
const NumberFormat kGermanMinus{",", ".", "\xe2\x88\x92"};

ChartAxis spanning(double lowest, double highest, bool whole = false) {
    ChartAxis axis = roundedAxis("t", lowest, highest, whole, kEnglish);
    axis.lowest = lowest;
    axis.highest = highest;
    return axis;
}

TEST(ChartAxisZoomed, TicksInsideAnyRangeAreRoundMultiplesLabelledInTheUsersFormat) {
    struct {
        double lo, hi;
        bool whole;
        bool grouped;
        std::vector<std::string> labels;
    } cases[] = {
        // A purse axis zoomed to an odd range: round sums, grouped.
        {562332, 818332, false, true, {"600,000", "650,000", "700,000", "750,000", "800,000"}},
        {562332, 618332, false, true, {"570,000", "580,000", "590,000", "600,000", "610,000"}},
        {75.3, 97.2, false, false, {"80", "85", "90", "95"}},
        {76.01, 80.6, false, false, {"77", "78", "79", "80"}},
        {96.31, 96.77, false, false, {"96.4", "96.5", "96.6", "96.7"}},
        {-3.5, 3.5, false, false, {"-3", "-2", "-1", "0", "1", "2", "3"}},
        // Weeks: whole steps, however narrow the range, never grouped.
        {995.6, 1004.4, true, false, {"996", "998", "1000", "1002", "1004"}},
        {600.2, 601.9, true, false, {"601"}},
        {601, 1700, true, false, {"800", "1000", "1200", "1400", "1600"}},
    };
    for (const auto& c : cases) {
        ChartAxis axis = spanning(c.lo, c.hi, c.whole);
        axis.grouped = c.grouped;
        const ChartAxis shown = axisShowing(axis, c.lo, c.hi, kEnglish);
        std::vector<std::string> labels;
        for (const ChartTick& tick : shown.ticks) labels.push_back(tick.label);
        EXPECT_EQ(labels, c.labels) << c.lo << " to " << c.hi;
        EXPECT_EQ(shown.min, c.lo);
        EXPECT_EQ(shown.max, c.hi);
        EXPECT_EQ(shown.title, "t");
    }
    // Named places keep those inside.
    ChartAxis places;
    places.named = true;
    places.min = 0.5;
    places.max = 3.5;
    places.ticks = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}};
    const ChartAxis top = axisShowing(places, 0.5, 2.4, kEnglish);
    ASSERT_EQ(top.ticks.size(), 2u);
    EXPECT_EQ(top.ticks[1].label, "2nd");
}

TEST(ChartAxisZoomed, TheWholeRangeIsTheValuesDrawnWithAMarginAndNoNegativeSums) {
    struct {
        double lowest, highest;
        double lo, hi;
    } cases[] = {
        {75000, 1500000, 3750, 1571250},  // a twentieth of the span either side
        {60, 125.9, 56.705, 129.195},
        {50000, 1500000, 0, 1572500},     // not below nothing: the margin stops at zero
        {500, 1500000, -14495, 1574975},  // hardly above nothing: a hundredth stays
        {-20, 20, -22, 22},
    };
    for (const auto& c : cases) {
        const ValueRange whole = wholeRange(spanning(c.lowest, c.highest));
        EXPECT_NEAR(whole.lo, c.lo, 1e-6) << c.lowest << " to " << c.highest;
        EXPECT_NEAR(whole.hi, c.hi, 1e-6) << c.lowest << " to " << c.highest;
    }
    // One value, or a named axis: its bounds.
    const ChartAxis one = spanning(95, 95);
    EXPECT_EQ(wholeRange(one).lo, one.min);
    EXPECT_EQ(wholeRange(one).hi, one.max);
    ChartAxis places;
    places.named = true;
    places.min = 0.5;
    places.max = 3.5;
    EXPECT_EQ(wholeRange(places).lo, 0.5);
    EXPECT_EQ(wholeRange(places).hi, 3.5);
}

TEST(ChartAxisZoomed, AZoomOrScrollIsKeptInsideTheWholeRange) {
    const ChartAxis purses = spanning(75000, 1500000);  // 3750 to 1571250
    const ChartAxis weeks = spanning(601, 650, true);   // 598.55 to 652.45
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const ChartAxis* axis;
        ValueRange wanted;
        ValueRange kept;
    } cases[] = {
        {&purses, {500000, 900000}, {500000, 900000}},        // inside: as asked
        {&purses, {-648180, 2000000}, {3750, 1571250}},       // wider: the whole
        {&purses, {-100000, 300000}, {3750, 403750}},         // past the start: moved
        {&purses, {1400000, 1700000}, {1271250, 1571250}},    // past the end: moved
        {&purses, {700000, 700001}, {699216.75, 700784.25}},  // a thousandth at least
        {&weeks, {620, 620.5}, {619.25, 621.25}},             // two weeks at least
        {&weeks, {-inf, inf}, {598.55, 652.45}},
    };
    for (const auto& c : cases) {
        const ValueRange kept = keptWithin(*c.axis, c.wanted);
        EXPECT_NEAR(kept.lo, c.kept.lo, 1e-6) << c.wanted.lo << " to " << c.wanted.hi;
        EXPECT_NEAR(kept.hi, c.kept.hi, 1e-6) << c.wanted.lo << " to " << c.wanted.hi;
    }
}

TEST(ChartAxisZoomed, NumbersAreGroupedAsTheUserGroupsDigits) {
    struct {
        double value;
        int decimals;
        NumberFormat format;
        std::string shown;
    } cases[] = {
        {1500000, 0, kEnglish, "1,500,000"},
        {1500000, 0, kGermanMinus, "1.500.000"},
        {-1234567.5, 1, kGermanMinus,
         "\xe2\x88\x92"
         "1.234.567,5"},
        {999, 0, kEnglish, "999"},
        {1000, 2, kEnglish, "1,000.00"},
        {1500000, 0, NumberFormat{}, "1500000"},  // no grouping in the user's format
    };
    for (const auto& c : cases)
        EXPECT_EQ(chartNumber(c.value, c.decimals, c.format, true), c.shown);
    EXPECT_EQ(chartNumber(1500000, 0, kEnglish), "1500000");  // ungrouped unless asked
}

// A week search's rows: the richest race and two more.
GridStore threeRaces() {
    GridStore grid(4);
    const char* grades[] = {"G1", "G2", "G3"};
    const char* purses[] = {"1500000", "500000", "75000"};
    for (int i = 0; i < 3; ++i) {
        writeResultRow(
            grid, i + 1,
            JoinedRace{"Race", 601.0101f, "Open", "3YO", "8", "Dirt", grades[i], "A", "B", "C",
                       5127, "O", purses[i], 60.0f + 30.0f * static_cast<float>(i), 601});
    }
    return grid;
}

TEST(ChartAxisZoomed, PursesAreGroupedInTheWindowAndAsListedForTheCommandLine) {
    const GridStore grid = threeRaces();
    const ChartData window =
        buildChart(grid, gridRows(grid), SearchKind::Week, kEnglish, PurseDigits::Grouped);
    EXPECT_TRUE(window.x.grouped);
    EXPECT_FALSE(window.y.grouped);
    EXPECT_EQ(window.x.ticks.back().label, "1,500,000");
    EXPECT_NE(window.series[0].points[0].text.find("Purse 1,500,000,"), std::string::npos);
    const ChartData listed = buildChart(grid, gridRows(grid), SearchKind::Week, kEnglish);
    EXPECT_EQ(listed.x.ticks.back().label, "1500000");
    EXPECT_NE(listed.series[0].points[0].text.find("Purse 1500000,"), std::string::npos);
}

TEST(ChartAxisZoomed, TheSvgOfAChartAsShownClipsHidesAndSaysWhenEmpty) {
    const GridStore grid = threeRaces();
    const ChartData whole = buildChart(grid, gridRows(grid), SearchKind::Week, kEnglish);
    auto written = [](const ChartData& chart) {
        std::ostringstream out;
        writeChartSvg(chart, out);
        return out.str();
    };
    const std::string plain = written(whole);
    EXPECT_EQ(plain.find("clip-path"), std::string::npos);
    EXPECT_EQ(plain.find("opacity"), std::string::npos);

    // Zoomed to the two poorer races: the richest is out of sight, the rest clipped.
    ChartData zoomed = whole;
    zoomed.x = axisShowing(whole.x, 0, 600000, kEnglish);
    std::string svg = written(zoomed);
    testing::XmlCheck xml = testing::checkXml(svg);
    EXPECT_TRUE(xml.wellFormed()) << xml.error;
    EXPECT_EQ(xml.classCount("mark"), 2);
    EXPECT_EQ(xml.tags["clipPath"], 1);
    EXPECT_NE(svg.find("clip-path=\"url(#plot)\""), std::string::npos);

    // The G2 series hidden: no marks, its legend entry dimmed.
    ChartData hidden = whole;
    ASSERT_EQ(hidden.series.size(), 3u);
    hidden.series[1].shown = false;
    svg = written(hidden);
    xml = testing::checkXml(svg);
    EXPECT_EQ(xml.classCount("mark"), 2);
    EXPECT_EQ(xml.classCount("key"), 3);
    EXPECT_NE(svg.find("class=\"key\" opacity=\"0.35\""), std::string::npos);

    // No races: said, with the note, and no axes.
    GridStore none(2);
    writeResultRow(none, 1,
                   JoinedRace{"Race", 601.0101f, "Open", "3YO", "8", "Dirt", "G1", "", "", "", 0,
                              "", "500000", 0, 601});
    svg = written(buildChart(none, gridRows(none), SearchKind::Week, kEnglish));
    xml = testing::checkXml(svg);
    EXPECT_TRUE(xml.wellFormed()) << xml.error;
    EXPECT_EQ(xml.classCount("empty"), 1);
    EXPECT_EQ(xml.classCount("note"), 1);
    EXPECT_EQ(xml.classCount("axes"), 0);
    EXPECT_NE(svg.find(">No races to chart</text>"), std::string::npos);
}

}  // namespace
}  // namespace hoofmark
