// A chart a player can read, in a chart window of its own on the offscreen
// platform fed rows made here: round ticks at every zoom, no zoom past the races
// drawn, purses grouped as the locale groups digits, marks at the axis ends whole.
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "ChartFixture.h"
#include "WindowLocale.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {
namespace {

// The ticks of an axis as shown: each value and its label.
std::vector<std::pair<double, QString>> ticksOf(const ChartAxis& axis) {
    std::vector<std::pair<double, QString>> ticks;
    for (const ChartTick& tick : axis.ticks) {
        ticks.emplace_back(tick.value, QString::fromStdString(tick.label));
    }
    return ticks;
}

// 1, 2, 2.5 or 5 times a power of ten.
bool isRoundStep(double step) {
    // Zero, negative and NaN steps all fail this test, since none of them compares greater than
    // zero.
    if (!(step > 0)) return false;
    // The factor is the step divided by the largest power of ten not above it. For a step of
    // 250000, log10 gives 5.398, the floor is 5 and the factor is 2.5. The 1e-9 nudge keeps an
    // exact power such as 1000, whose log10 may come out just under 3, from being counted a decade
    // low.
    const double factor = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    // 10.0 is listed for a step whose log10 falls short of a whole number by more than the nudge.
    // Its factor then comes out near 10 instead of near 1.
    for (double round : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (std::fabs(factor - round) < 1e-6) return true;
    }
    return false;
}

// Every tick of the axis a multiple of one round step, inside its range, evenly
// spaced, and labelled with its own value in the locale's digits.
void expectRoundTicks(const ChartAxis& axis, const QLocale& locale, const std::string& when) {
    const auto ticks = ticksOf(axis);
    ASSERT_GE(ticks.size(), 2u) << when;
    // The step is taken from the first two ticks. Every later tick is held to that step, so one
    // uneven gap anywhere fails the check.
    const double step = ticks[1].first - ticks[0].first;
    EXPECT_TRUE(isRoundStep(step)) << when << ": a step of " << step;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const auto& [value, label] = ticks[i];
        const std::string said = when + ": " + label.toStdString();
        // A tick that is a whole multiple of the step gives an integer ratio. For example, 750000
        // / 250000 is exactly 3.
        EXPECT_NEAR(value / step, std::round(value / step), 1e-6) << said;
        if (i > 0) {
            EXPECT_NEAR(value - ticks[i - 1].first, step, step * 1e-6) << said;
        }
        // The slack of a millionth of a step lets a tick sitting exactly on an axis end pass
        // despite floating-point error.
        EXPECT_GE(value, axis.min - step * 1e-6) << said;
        EXPECT_LE(value, axis.max + step * 1e-6) << said;
        bool ok = false;
        // Parsing the label back with the same locale must give the tick's value. So "1,250,000"
        // under US English must read as 1250000, which proves the grouping follows the locale.
        EXPECT_NEAR(locale.toDouble(label, &ok), value, step * 1e-6) << said;
        EXPECT_TRUE(ok) << said;
    }
}

TEST_F(ChartOfRowsTest, TicksAreRoundAtEveryZoom) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    show(weekRaces(), SearchKind::Week, numberFormatOf(english));
    // Purse 800000 and figure 90 lie inside the spread of weekRaces, which runs from 75000 to
    // 1500000 and from 60 to 125.9.
    const QPoint middle = at(800000, 90);
    // The steps run in order on one plot, so each zoom starts from the view the previous one left
    // behind.
    struct {
        const char* what;
        std::function<void()> zoom;
    } steps[] = {
        {"the whole chart", [] {}},
        {"the wheel in at the middle", [&] { wheel(middle, 1); }},
        {"the wheel in at a corner", [&] { wheel(at(180000, 118), 3); }},
        {"a rectangle of odd size",
         [&] {
             // The odd offsets and size give a range with unround ends, so any round ticks must
             // come from the tick choice, not from the zoom.
             const QPointF corner =
                 QPointF(layout().plot.left, layout().plot.top) + QPointF(37.3, 51.9);
             plot()->zoomTo(QRectF(corner, QSizeF(123.7, 87.1)));
         }},
        {"further in",
         [&] { wheel(at(x().min * 0.6 + x().max * 0.4, (y().min + y().max) / 2), 5); }},
        {"a drag sideways", [&] { plot()->pan(QPointF(-33, 17)); }},
        {"the arrow keys",
         [&] {
             QTest::keyClick(plot(), Qt::Key_Up);
             QTest::keyClick(plot(), Qt::Key_Left);
         }},
        {"the wheel out", [&] { wheel(middle, -4); }},
        {"a double-click", [&] { QTest::mouseDClick(plot(), Qt::LeftButton, {}, middle); }},
    };
    for (const auto& step : steps) {
        step.zoom();
        expectRoundTicks(x(), english, std::string("purse, ") + step.what);
        expectRoundTicks(y(), english, std::string("figure, ") + step.what);
    }

    // A week axis steps by whole weeks, a race's purse on its own axis by round sums.
    std::vector<Listed> race;
    // Weeks 993, 996 and so on up to 1017 make nine races. Their purses grow with the week; week
    // 993, for example, gives 1,293,000.
    for (int week = 993; week <= 1017; week += 3) {
        race.push_back({"G1", 300000 + week * 1000LL, 80.0f + static_cast<float>(week % 7), week});
    }
    show(race, SearchKind::RaceName, numberFormatOf(english));
    // 0 notches checks the unzoomed axes first. Wheel turns add up, so the later checks come at 2
    // and then at 5 notches in.
    for (int notches : {0, 2, 3}) {
        wheel(at(1005, 83), notches);
        const std::string when = std::to_string(notches) + " notches in";
        expectRoundTicks(x(), english, "weeks, " + when);
        const auto weeks = ticksOf(x());
        if (weeks.size() > 1) {
            // Week ticks must never be closer than one week, even when zoomed in far.
            EXPECT_GE(weeks[1].first - weeks[0].first, 1.0) << when;
        }
        // A race-name chart is expected to carry the race's purse on a second y axis.
        ASSERT_TRUE(layout().y2.has_value());
        expectRoundTicks(*layout().y2, english, "race purse, " + when);
    }
}

TEST_F(ChartOfRowsTest, ZoomingOutOrScrollingStopsAtTheRacesDrawnAndAMargin) {
    show(weekRaces());
    // The purses and figures drawn, with a twentieth of their span either side.
    const double purseMargin = (1500000 - 75000) * 0.05;
    // The figure margin is 65.9 × 0.05 = 3.295, so the figure axis may run from 56.705 to 129.195.
    const double figureMargin = (125.9 - 60.0) * 0.05;
    auto expectInside = [&](const std::string& when) {
        EXPECT_GE(x().min, 75000 - purseMargin - 1) << when;
        EXPECT_LE(x().max, 1500000 + purseMargin + 1) << when;
        EXPECT_GE(x().min, 0) << when;
        EXPECT_GE(y().min, 60.0 - figureMargin - 1e-3) << when;
        EXPECT_LE(y().max, 125.9 + figureMargin + 1e-3) << when;
        // The plot draws the range the axes say.
        const ChartBox& box = layout().plot;
        // The tolerance scales with the span, so it holds the same at every zoom.
        EXPECT_NEAR(layout().valueAtX(box.left), x().min, (x().max - x().min) * 1e-9) << when;
        EXPECT_NEAR(layout().valueAtY(y(), box.bottom()), y().min, (y().max - y().min) * 1e-9)
            << when;
    };
    expectInside("shown");
    const double wholeWidth = x().max - x().min;
    // The whole chart is the data span plus a margin on each side: 1,425,000 × 1.1 = 1,567,500.
    // This is as far out as the chart goes.
    EXPECT_NEAR(wholeWidth, 1425000 * 1.1, 1);
    const ChartBox& box = layout().plot;
    const QPointF middle(box.left + box.width / 2, box.top + box.height / 2);

    // Zooming out from the whole chart must leave the width unchanged.
    for (int i = 0; i < 6; ++i) QTest::keyClick(plot(), Qt::Key_Minus);
    expectInside("zoomed out");
    EXPECT_NEAR(x().max - x().min, wholeWidth, 1);
    wheel(at(100000, 70), -10);
    expectInside("wheeled out at a corner");

    // Zoomed in, a move past either end stops there, the width kept.
    plot()->zoomBy(4, middle);
    const double width = x().max - x().min;
    const double height = y().max - y().min;
    // The four moves are far larger than the plot and add up one after another. Each must stop at
    // an end of the range rather than run past it.
    for (QPointF by : {QPointF(-1e6, 0), QPointF(1e6, 0), QPointF(0, 1e6), QPointF(0, -1e6)}) {
        const std::string when =
            "moved by " + std::to_string(by.x()) + ", " + std::to_string(by.y());
        plot()->pan(by);
        expectInside(when);
        EXPECT_NEAR(x().max - x().min, width, width * 1e-6) << when;
        EXPECT_NEAR(y().max - y().min, height, height * 1e-6) << when;
        // At one end of the range it was moved along.
        if (by.x() != 0) {
            // After a sideways move, one end of the purse axis must sit on the edge of its margin.
            EXPECT_TRUE(std::fabs(x().min - (75000 - purseMargin)) < 1 ||
                        std::fabs(x().max - (1500000 + purseMargin)) < 1)
                << when << ": " << x().min << " to " << x().max;
        } else {
            EXPECT_TRUE(std::fabs(y().min - (60 - figureMargin)) < 1e-3 ||
                        std::fabs(y().max - (125.9 + figureMargin)) < 1e-3)
                << when << ": " << y().min << " to " << y().max;
        }
    }
}

TEST_F(ChartOfRowsTest, PursesShowTheLocalesDigitGroupingOnTheAxisAndInHoverLabels) {
    // Far apart, for hovering each alone.
    const std::vector<Listed> races{
        {"G1", 1500000, 60.0f, 601}, {"G2", 500000, 90.0f, 601}, {"G3", 75000, 120.0f, 601}};
    // Weeks 996 to 1004 make nine race-name rows. Their purses, such as 1,349,600 for week 996,
    // all run past a thousand, so each label needs grouping.
    std::vector<Listed> byWeek;
    for (int week = 996; week <= 1004; ++week) {
        byWeek.push_back(
            {"G1", 1250000 + week * 100LL, 70.0f + static_cast<float>(week % 5), week});
    }
    struct {
        QLocale::Language language;
        QLocale::Territory territory;
        // The axis spans 3,750 to 1,571,250. Its multiples of 250,000 therefore start at 250,000,
        // because 0 lies below the axis, and end at 1,500,000.
        QStringList purses;  // the ticks of the whole purse axis
        QString richest;     // the purse of 1,500,000 in a hover label
    } cases[] = {
        {QLocale::English,
         QLocale::UnitedStates,
         {u"250,000"_s, u"500,000"_s, u"750,000"_s, u"1,000,000"_s, u"1,250,000"_s, u"1,500,000"_s},
         u"Purse 1,500,000"_s},
        {QLocale::German,
         QLocale::Germany,
         {u"250.000"_s, u"500.000"_s, u"750.000"_s, u"1.000.000"_s, u"1.250.000"_s, u"1.500.000"_s},
         u"Purse 1.500.000"_s},
    };
    for (const auto& c : cases) {
        const QLocale locale(c.language, c.territory);
        SCOPED_TRACE(locale.name().toStdString());
        show(races, SearchKind::Week, numberFormatOf(locale));
        QStringList purses;
        for (const auto& [value, label] : ticksOf(x())) purses.append(label);
        EXPECT_EQ(purses, c.purses);
        // The first point of the first series is expected to be the G1 race with the 1,500,000
        // purse.
        const ChartPoint& richest = window.chartData().series.at(0).points.at(0);
        ASSERT_EQ(richest.x, 1500000);
        EXPECT_TRUE(hoverOver(richest).contains(c.richest)) << hoverOver(richest).toStdString();

        // Weeks and figures are not sums: never grouped. The race's purse is.
        show(byWeek, SearchKind::RaceName, numberFormatOf(locale));
        QStringList weeks;
        for (const auto& [value, label] : ticksOf(x())) weeks.append(label);
        // A week tick reads "1000" with no group separator.
        EXPECT_TRUE(weeks.contains(u"1000"_s)) << weeks.join(u' ').toStdString();
        const QString separator = locale.groupSeparator();
        ASSERT_TRUE(layout().y2.has_value());
        for (const auto& [value, label] : ticksOf(*layout().y2)) {
            // Every tick of the race-purse axis must contain the locale's group separator.
            EXPECT_TRUE(label.contains(separator)) << label.toStdString();
        }
        const ChartPoint& first = window.chartData().series.at(0).points.at(0);
        EXPECT_TRUE(hoverOver(first).contains(locale.toString(1250000 + 996 * 100LL)))
            << hoverOver(first).toStdString();
    }
}

TEST_F(ChartOfRowsTest, MarksAtTheAxisEndsAreDrawnWhole) {
    std::vector<Listed> finishes;
    for (int i = 0; i < 9; ++i) {
        // These nine races have the same purse and figure. Their weeks run 601, 608, … 657, grades
        // alternate G1 and G2, and the marked finish cycles through 1, 2 and 3.
        finishes.push_back({i % 2 ? "G2" : "G1", 200000, 80.0f, 601 + 7 * i, 1 + i % 3});
    }
    struct {
        const char* what;
        std::vector<Listed> races;
        SearchKind kind;
    } cases[] = {
        {"purse and figure", weekRaces(), SearchKind::Week},
        {"one race", {{"G2", 250000, 97.5f, 601}}, SearchKind::Week},
        {"a race by week",
         {{"G1", 900000, 70.0f, 601}, {"G1", 1000000, 99.0f, 650}},
         SearchKind::RaceName},
        {"a horse's finishes", finishes, SearchKind::Horse},
    };
    for (const auto& c : cases) {
        show(c.races, c.kind);
        const ChartBox& box = layout().plot;
        const QRectF area(box.left, box.top, box.width, box.height);
        int marks = 0;
        for (const ChartSeries& series : window.chartData().series) {
            // Series drawn without marks are skipped, so only marked points are counted.
            if (!series.markers) continue;
            for (const ChartPoint& point : series.points) {
                const QPointF centre = plot()->positionOf(point);
                // A 9-pixel mark, half a pixel of slack for rounding.
                const QRectF mark(centre - QPointF(4, 4), QSizeF(8, 8));
                EXPECT_TRUE(area.contains(mark)) << c.what << ": (" << point.x << ", " << point.y
                                                 << ") at " << centre.x() << ", " << centre.y();
                ++marks;
            }
        }
        // One mark per race shows that no race's mark was lost at the edges.
        EXPECT_EQ(marks, static_cast<int>(c.races.size())) << c.what;
    }
}

}  // namespace
}  // namespace hoofmark::workplacetest
