// What a chart of the listed rows holds, built from the rows the searches really
// write, and the chart written as SVG.
#include <sstream>

#include "ChartData.h"
#include "ChartSvg.h"
#include "SearchFixture.h"
#include "XmlCheck.h"

namespace hoofmark::searchtest {
namespace {

// A winner whose speed figure is `figure` (an ID whose first and last digits are equal).
std::vector<Finisher> wonWith(const std::string& horse, const std::string& figure) {
    // The place and show runners keep figures 80 and 70 in every race, so each chart's y values
    // below come from the figure passed in, which is the winner's.
    return {Finisher{horse, "1001", figure, "O"}, Finisher{"Place", "22", "80", "P"},
            Finisher{"Show", "33", "70", "S"}};
}

GradedRace pursed(int record, const std::string& name, std::vector<Finisher> finishers,
                  const std::string& grade, const std::string& purse) {
    // race() takes no purse, so the purse is set on the returned race's page afterwards. It stays
    // text, as the grid holds it, and the chart parses it.
    GradedRace graded = race(record, name, std::move(finishers), grade);
    graded.page.purse = purse;
    return graded;
}

// One marked point, flattened so that a whole chart compares in one EXPECT_EQ. The defaulted ==
// compares all four fields exactly, so both point order and series order matter.
struct Mark {
    std::string series;
    double x;
    double y;
    std::string name;  // the race name of the point's grid row
    bool operator==(const Mark&) const = default;
};
// Lets gtest print a Mark when a comparison fails, e.g. "G1 (1000000, 70) Rich Slow".
std::ostream& operator<<(std::ostream& out, const Mark& m) {
    return out << m.series << " (" << m.x << ", " << m.y << ") " << m.name;
}

class ChartDataTest : public SearchTest {
  protected:
    // An empty row list stands for every row gridRows reports. A test passes its own list to check
    // that the listing order does not change the chart.
    ChartData chartOf(SearchKind kind, std::vector<int> rows = {}) {
        if (rows.empty()) rows = gridRows(screen.store);
        return buildChart(screen.store, rows, kind, NumberFormat{});
    }
    // Every marked point: its series, values and the name in its grid row.
    std::vector<Mark> marks(const ChartData& chart) {
        std::vector<Mark> all;
        // Walks the series in chart order and the points in series order. Series without markers,
        // such as the purse line of a race-name chart, add nothing.
        for (const ChartSeries& series : chart.series) {
            if (!series.markers) continue;
            for (const ChartPoint& p : series.points) {
                // Column 0 holds the race name, so this checks that each point's row leads back to
                // the race it was drawn from.
                all.push_back({series.name, p.x, p.y, cell(p.row, 0)});
            }
        }
        return all;
    }
};

TEST_F(ChartDataTest, WeekG1AndTrackSearchesPlotPurseAgainstWinningFigureByGrade) {
    // Week 601 lists four races, one without finishers. Week 608 repeats "Rich Slow" with another
    // winning figure, which gives G1 two points at the same purse.
    serve(601, {pursed(at(2, 1), "Rich Slow", wonWith("A", "70"), "G1", "1000000"),
                pursed(at(2, 2), "Poor Fast", wonWith("B", "98"), "G3", "50000"),
                pursed(at(2, 3), "No Runners", {}, "G1", "500000"),
                pursed(at(3, 1), "Middle", wonWith("C", "85"), "G2", "250000")});
    serve(608, {pursed(at(2, 1), "Rich Slow", wonWith("D", "75"), "G1", "1000000")});

    ASSERT_EQ(run(searchByWeek, "601", "608"), SearchEnd::Done);
    ChartData chart = chartOf(SearchKind::Week);
    EXPECT_EQ(chart.kind, ChartKind::PurseAgainstFigure);
    // One series a grade, in grade order, each with its colour and marker.
    EXPECT_EQ(marks(chart), (std::vector<Mark>{{"G1", 1000000, 70, "Rich Slow"},
                                               {"G1", 1000000, 75, "Rich Slow"},
                                               {"G2", 250000, 85, "Middle"},
                                               {"G3", 50000, 98, "Poor Fast"}}));
    // The race without finishers is G1, so it adds no series of its own. G1, G2 and G3 make three.
    ASSERT_EQ(chart.series.size(), 3u);
    EXPECT_EQ(chart.series[0].marker, MarkerShape::Circle);
    EXPECT_EQ(chart.series[1].marker, MarkerShape::Square);
    EXPECT_EQ(chart.series[2].marker, MarkerShape::Triangle);
    EXPECT_NE(chart.series[0].color, chart.series[2].color);
    // races counts the four plotted races. The fifth, without finishers, is counted only in
    // withoutFinishers and named in the note.
    EXPECT_EQ(chart.races, 4);
    EXPECT_EQ(chart.withoutFinishers, 1);
    EXPECT_EQ(chart.note(), "Not shown: 1 race without finishers.");
    EXPECT_EQ(chart.x.title, "Purse");
    EXPECT_EQ(chart.y.title, "Winning speed figure");
    // Only containment is checked here; the rounding of the bounds is traced case by case in
    // ChartAxes below.
    EXPECT_LE(chart.x.min, 50000);
    EXPECT_GE(chart.x.max, 1000000);
    EXPECT_LE(chart.y.min, 70);
    EXPECT_GE(chart.y.max, 98);
    // The tooltip gives the name, then the ID, week and grade, then the purse and the figure at
    // one decimal, so "75" reads "75.0".
    EXPECT_EQ(chart.series[0].points[1].text,
              "Rich Slow\nRace ID 608.0201, week 608 (G1)\nPurse 1000000, winning figure 75.0");

    ASSERT_EQ(run(searchG1Only, "601", "608"), SearchEnd::Done);
    // Only G1 races are listed: Rich Slow in both weeks plots two points, and No Runners is
    // counted in withoutFinishers.
    chart = chartOf(SearchKind::G1Only);
    EXPECT_EQ(chart.title, "G1 races: purse and winning speed figure");
    EXPECT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.races, 2);
    EXPECT_EQ(chart.withoutFinishers, 1);

    ASSERT_EQ(run(searchByTrack, "601", "608", "3"), SearchEnd::Done);
    chart = chartOf(SearchKind::Track);
    EXPECT_EQ(chart.title, "Track 3: purse and winning speed figure");
    // Only "Middle" is listed for track 3. With no race left out the note is empty, and the SVG
    // test below relies on that to expect no note element.
    EXPECT_EQ(marks(chart), (std::vector<Mark>{{"G2", 250000, 85, "Middle"}}));
    EXPECT_EQ(chart.note(), "");
}

TEST_F(ChartDataTest, RaceNameChartRunsByWeekAcrossWeek1000WithThePurseOnASecondAxis) {
    serve(993, {pursed(at(2, 4), "Derby", wonWith("A", "90"), "G1", "300000")});
    // The second Derby of week 1000 has no finishers. It is listed in the grid but yields neither
    // a figure point nor a purse point.
    serve(1000, {pursed(at(2, 4), "Derby", wonWith("B", "80"), "G1", "400000"),
                 pursed(at(5, 1), "Derby", {}, "G1", "400000")});
    serve(1007, {pursed(at(2, 4), "Derby", wonWith("C", "85"), "G1", "350000")});
    ASSERT_EQ(run(searchByRaceName, "993", "1007", "Derby"), SearchEnd::Done);
    // The ID column writes week 1000's races as "0.0204" and "0.0501", yet the points below sit at
    // x 1000 and the tooltip says week 1000.
    ASSERT_EQ(column(1), (std::vector<std::string>{"993.0204", "0.0204", "0.0501", "1007.0204"}));

    // Listed in another order (sorted in the window), the lines still run by week.
    const ChartData chart = chartOf(SearchKind::RaceName, {4, 3, 2, 1});
    EXPECT_EQ(chart.kind, ChartKind::FigureByWeek);
    EXPECT_EQ(chart.title, "Derby: winning speed figure and purse by week");
    EXPECT_EQ(marks(chart), (std::vector<Mark>{{"Winning speed figure", 993, 90, "Derby"},
                                               {"Winning speed figure", 1000, 80, "Derby"},
                                               {"Winning speed figure", 1007, 85, "Derby"}}));
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_TRUE(chart.series[0].line);
    const ChartSeries& purse = chart.series[1];
    // The purse line has no markers, so marks() lists only the figure series. The purse values go
    // on the second y axis.
    EXPECT_TRUE(purse.line && purse.rightAxis && !purse.markers);
    std::vector<double> purses;
    for (const ChartPoint& p : purse.points) purses.push_back(p.y);
    // Three purses, not four: the race without finishers contributes no purse either.
    EXPECT_EQ(purses, (std::vector<double>{300000, 400000, 350000}));
    ASSERT_TRUE(chart.y2.has_value());
    EXPECT_EQ(chart.y2->title, "Purse");
    EXPECT_LE(chart.y2->min, 300000);
    EXPECT_GE(chart.y2->max, 400000);
    EXPECT_EQ(chart.x.title, "Week");
    EXPECT_LE(chart.x.min, 993);
    EXPECT_GE(chart.x.max, 1007);
    EXPECT_EQ(chart.withoutFinishers, 1);
    // Unlike the purse chart's tooltip, this one shows no grade, and the figure comes before the
    // purse.
    EXPECT_EQ(chart.series[0].points[1].text,
              "Derby\nRace ID 0.0204, week 1000\nWinning figure 80.0, purse 400000");
}

TEST_F(ChartDataTest, HorseChartShowsTheFinishByWeekWithTheGradeAsMarker) {
    // Zenyatta finishes 1st in week 1101 (G2), 2nd twice in week 1108 in races given no grade, and
    // 3rd in week 1115 (G3).
    serve(1101, {race(3, "Won", podium("Zenyatta", "Rachel", "Blame"), "G2")});
    serve(1108, {race(at(2, 5), "Second", podium("Blame", "Zenyatta", "Rachel")),
                 race(at(3, 1), "Also Second", podium("Rachel", "Zenyatta", "Blame"))});
    serve(1115, {race(at(1, 1), "Third", podium("Blame", "Rachel", "Zenyatta"), "G3")});
    ASSERT_EQ(run(searchByHorse, "1101", "1115", "Zenyatta"), SearchEnd::Done);

    const ChartData chart = chartOf(SearchKind::Horse);
    EXPECT_EQ(chart.kind, ChartKind::FinishByWeek);
    // The races given no grade are expected in the G1 series. The two 2nd places of week 1108 are
    // spread by a quarter week, to 1107.875 and 1108.125, in the order listed. Points are grouped
    // by series, so G1 comes first even though week 1101 is earlier.
    EXPECT_EQ(chart.title, "Zenyatta: finishes by week");
    // Two races of a week with the same finish side by side, in the order listed.
    EXPECT_EQ(marks(chart), (std::vector<Mark>{{"G1", 1107.875, 2, "Second"},
                                               {"G1", 1108.125, 2, "Also Second"},
                                               {"G2", 1101, 1, "Won"},
                                               {"G3", 1115, 3, "Third"}}));
    EXPECT_LE(chart.x.min, 1101);
    EXPECT_GE(chart.x.max, 1115);
    // First place on top, the places named.
    EXPECT_TRUE(chart.y.reversed);
    // The ticks label only places 1 to 3, as ordinals.
    std::vector<std::string> labels;
    for (const ChartTick& tick : chart.y.ticks) labels.push_back(tick.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1st", "2nd", "3rd"}));
    // A finish's tooltip names the place instead of a purse and a figure.
    EXPECT_EQ(chart.series[0].points[0].text,
              "Second\nRace ID 1108.0205, week 1108 (G1)\nFinished 2nd");
}

TEST(ChartAxes, RoundBoundsAroundTheValuesWithEvenTicksInTheUsersFormat) {
    const NumberFormat plain;
    struct {
        double lo, hi;
        bool whole;
        double min, max;
        int ticks;
        int decimals;
    } cases[] = {
        {50000, 1000000, true, 0, 1000000, 6, 0},
        {993, 1007, true, 990, 1010, 5, 0},
        {95, 95, false, 90, 100, 6, 0},  // one value: room either side
        {601, 601, true, 600, 602, 3, 0},
        {96.3, 97.1, false, 96.2, 97.2, 6, 1},
        {0, 1, false, 0, 1, 6, 1},
        {5, 3, false, 0, 1, 6, 1},  // no values: the unit range
    };
    // Traced from the table: 50000 to 1000000 rounds to 0 to 1000000 in six ticks of 200000. 993
    // to 1007 rounds to 990 to 1010 in five ticks of 5. 96.3 to 97.1 rounds to 96.2 to 97.2 in six
    // ticks of 0.2, hence one decimal. A low above the high, as 5 and 3, stands for no values and
    // gives 0 to 1.
    for (const auto& c : cases) {
        const ChartAxis axis = roundedAxis("t", c.lo, c.hi, c.whole, plain);
        EXPECT_DOUBLE_EQ(axis.min, c.min) << c.lo << "-" << c.hi;
        EXPECT_DOUBLE_EQ(axis.max, c.max) << c.lo << "-" << c.hi;
        EXPECT_EQ(static_cast<int>(axis.ticks.size()), c.ticks) << c.lo << "-" << c.hi;
        EXPECT_EQ(axis.decimals, c.decimals) << c.lo << "-" << c.hi;
        // Stops the case before front() and back() are read on an empty tick list.
        ASSERT_FALSE(axis.ticks.empty());
        EXPECT_DOUBLE_EQ(axis.ticks.front().value, axis.min);
        EXPECT_DOUBLE_EQ(axis.ticks.back().value, axis.max);
    }
    // The first field of NumberFormat is the decimal point. With a comma, the second tick of 96.2
    // to 97.2, which is 96.4, reads "96,4".
    const ChartAxis comma = roundedAxis("t", 96.3, 97.1, false, NumberFormat{",", ".", "-"});
    EXPECT_EQ(comma.ticks[1].label, "96,4");
    // -0.01 rounds to 0.0 at one decimal and is written without a minus sign, while -2.5 takes the
    // format's own minus text.
    EXPECT_EQ(chartNumber(-0.01, 1, NumberFormat{",", ".", "\xe2\x88\x92"}), "0,0");
    EXPECT_EQ(chartNumber(-2.5, 1, NumberFormat{",", ".", "\xe2\x88\x92"}),
              "\xe2\x88\x92"
              "2,5");
}

TEST(ChartLocale, RowsWrittenInTheUsersFormatAreReadInIt) {
    // The window and the command line show decimals in the user's format, and
    // the loader writes purses with the user's decimal point: the chart reads them
    // in it.
    const NumberFormat comma{",", ".", "-"};
    GridStore grid(4);
    grid.setNumberFormat(comma);
    // The distance "8,5" and the purse "250000" are text in the user's format; the ID and the
    // speed are floats.
    JoinedRace race{"Derby", 601.0101f, "Open", "3YO",   "8,5",    "Dirt", "G1", "A",
                    "B",     "C",       5127,   "Owner", "250000", 97.5f,  1601};
    writeResultRow(grid, 1, race);
    race.speed = 88.26f;
    race.purse = "1,5E+06";  // purses in the general form, with the loader's decimal point
    race.week = 601;
    // With the comma format, "1,5E+06" is read as 1500000, which becomes the second point's x.
    writeResultRow(grid, 2, race);
    const ChartData chart = buildChart(grid, gridRows(grid), SearchKind::Week, comma);
    ASSERT_EQ(chart.series.size(), 1u);
    ASSERT_EQ(chart.series[0].points.size(), 2u);
    EXPECT_EQ(chart.series[0].points[0].x, 250000);
    EXPECT_EQ(chart.series[0].points[0].y, 97.5);
    EXPECT_EQ(chart.series[0].points[1].x, 1500000);
    // The ID, and the figure 88.26 rounded to "88,3", are written with the decimal comma.
    EXPECT_NE(chart.series[0].points[0].text.find("Race ID 1601,0101, week 1601"),
              std::string::npos);
    EXPECT_NE(chart.series[0].points[1].text.find("winning figure 88,3"), std::string::npos);
}

TEST_F(ChartDataTest, SvgIsWellFormedWithOneMarkPerRaceWithAWinner) {
    serve(601, {pursed(at(2, 1), "Rich", wonWith("A", "70"), "G1", "900000"),
                pursed(at(2, 2), "Poor", wonWith("B", "98"), "G3", "50000"),
                pursed(at(2, 3), "No Runners", {}, "G2", "500000"),
                pursed(at(3, 1), "Middle", wonWith("C", "85"), "G2", "250000")});
    // The expected marks: the week search plots three winners and "Middle" one. "Place" gets three
    // because wonWith puts "Place" second in every race with finishers. Track 7 gets none, an
    // empty chart that must still be valid SVG.
    struct {
        SearchFn search;
        SearchKind kind;
        const char* term;
        int marks;
    } cases[] = {{searchByWeek, SearchKind::Week, "", 3},
                 {searchByRaceName, SearchKind::RaceName, "Middle", 1},
                 {searchByHorse, SearchKind::Horse, "Place", 3},
                 {searchByTrack, SearchKind::Track, "7", 0}};
    // Each chart is written as SVG and parsed. There must be one "mark" element per plotted point,
    // and a "note" element exactly when note() is non-empty.
    auto check = [](const ChartData& chart, int marks, const std::string& what) {
        std::ostringstream svg;
        writeChartSvg(chart, svg);
        testing::XmlCheck xml = testing::checkXml(svg.str());
        EXPECT_TRUE(xml.wellFormed()) << what << ": " << xml.error << "\n" << svg.str();
        EXPECT_EQ(xml.root, "svg") << what;
        EXPECT_EQ(xml.classCount("mark"), marks) << what;
        EXPECT_EQ(xml.classCount("note"), chart.note().empty() ? 0 : 1) << what;
    };
    for (const auto& c : cases) {
        // The first and last week are both 601.
        ASSERT_EQ(run(c.search, "601", "601", c.term), SearchEnd::Done);
        check(chartOf(c.kind), c.marks, c.term);
    }

    // Names from the server may hold markup, controls and bytes that are not UTF-8.
    GridStore grid(3);
    // The name holds markup and quotes, and the winner holds a control and a byte that is not
    // UTF-8; the SVG must still parse.
    JoinedRace race{"<b>R&D</b> \"Cup\"",
                    601.0101f,
                    "Open",
                    "3YO",
                    "8.5",
                    "Dirt",
                    "G1",
                    "Caf\xc3\xa9 \x01\xff",
                    "B",
                    "C",
                    5127,
                    "O",
                    "250000",
                    97.5f,
                    601};
    writeResultRow(grid, 1, race);
    // A grade with markup becomes a second series name, so markup also reaches the legend. The two
    // rows still give two marks.
    race.grade = "<G4>";
    writeResultRow(grid, 2, race);
    check(buildChart(grid, gridRows(grid), SearchKind::Week, NumberFormat{}), 2, "markup");
}

// The five XML specials become entities. C0 controls and DEL become one "?" each, a newline stays,
// and valid UTF-8 passes through. The sequences the cases mark as overlong, surrogate, U+FFFF or
// past U+10FFFF give one "?" per byte, while C1 controls and direction characters give one per
// character.
TEST(ChartSvgText, OutsideTextIsEscapedAndOnlyUtf8Characters) {
    struct {
        const char* raw;
        const char* xml;
    } cases[] = {
        {"<b>&\"'", "&lt;b&gt;&amp;&quot;&apos;"},
        {"a\x01\x7f"
         "b",
         "a??b"},
        {"line\nnext", "line\nnext"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8e", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8e"},
        {"\xff\xc3", "??"},
        {"\xc0\xaf", "??"},            // an overlong slash
        {"\xed\xa0\x80", "???"},       // a surrogate
        {"\xef\xbf\xbf", "???"},       // U+FFFF
        {"\xf4\x90\x80\x80", "????"},  // past U+10FFFF
        // C1 controls and text turned round, one "?" each as in the CSV.
        {"a\xc2\x9b"
         "b\xe2\x80\xae"
         "c\xe2\x81\xa6"
         "d",
         "a?b?c?d"},
        {"</title><script>x</script>", "&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;"},
    };
    // Streams the raw input, so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(xmlText(c.raw), c.xml) << c.raw;
}

}  // namespace
}  // namespace hoofmark::searchtest
