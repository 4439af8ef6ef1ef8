// What a chart of the listed rows holds.
#include "ChartData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "Columns.h"
#include "ResultRow.h"

namespace hoofmark {

namespace {

constexpr const char* kPurseTitle = "Purse";
constexpr const char* kFigureTitle = "Winning speed figure";
constexpr const char* kWeekTitle = "Week";
constexpr const char* kFinishTitle = "Finish";
constexpr std::array<const char*, 3> kFinishNames{"1st", "2nd", "3rd"};

// 1 to 3: the winner, place or show the horse search marked; 0 when none is.
int markedFinish(const ListedRace& race) {
    for (int finish = 1; finish <= 3; ++finish) {
        if (race.marked(finish)) return finish;
    }
    return 0;
}

// The series of a grade: G1, G2 and G3 in that order, with their own colour and
// marker, any other grade after them.
struct GradeLook final {
    SeriesColor color;
    MarkerShape marker;
};
GradeLook gradeLook(const std::string& grade) {
    if (grade == "G1") return {SeriesColor::G1, MarkerShape::Circle};
    if (grade == "G2") return {SeriesColor::G2, MarkerShape::Square};
    if (grade == "G3") return {SeriesColor::G3, MarkerShape::Triangle};
    return {SeriesColor::OtherGrade, MarkerShape::Diamond};
}

ChartSeries& seriesOfGrade(std::vector<ChartSeries>& all, const std::string& grade) {
    const std::string name = grade.empty() ? std::string("No grade") : grade;
    for (ChartSeries& series : all) {
        if (series.name == name) return series;
    }
    const GradeLook look = gradeLook(grade);
    ChartSeries series;
    series.name = name;
    series.color = look.color;
    series.marker = look.marker;
    // The three grades first, in their order; others after them as they come.
    auto rank = [](const ChartSeries& s) {
        return s.color == SeriesColor::OtherGrade ? 3 : static_cast<int>(s.color);
    };
    auto at = std::find_if(all.begin(), all.end(),
                           [&](const ChartSeries& s) { return rank(s) > rank(series); });
    return *all.insert(at, std::move(series));
}

// Lowest and highest of the values given, for an axis.
struct Span final {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return lo > hi; }
};

// An axis over the values; a single value gets room either side of it: a week
// either side on a week axis, a tenth of it on others (a purse of 75000 shows
// from 70000 to 80000).
enum class Measure { Weeks, Amounts, Purses };
ChartAxis axisOver(std::string title, Span span, Measure measure, const NumberFormat& format,
                   PurseDigits purses = PurseDigits::AsListed) {
    const bool whole = measure == Measure::Weeks;
    const bool grouped = measure == Measure::Purses && purses == PurseDigits::Grouped;
    if (span.empty()) return roundedAxis(std::move(title), 0, 1, whole, format, 6, grouped);
    const Span drawn = span;
    if (span.lo == span.hi) {
        const double room = whole ? 1.0 : std::max(0.5, std::fabs(span.lo) * 0.1);
        span.lo -= room;
        span.hi += room;
    }
    ChartAxis axis = roundedAxis(std::move(title), span.lo, span.hi, whole, format, 6, grouped);
    axis.lowest = drawn.lo;
    axis.highest = drawn.hi;
    return axis;
}

// A purse as the hover label shows it: as listed, or grouped (1,500,000).
std::string purseShown(const std::string& listed, double purse, const NumberFormat& format,
                       PurseDigits purses) {
    if (purses == PurseDigits::AsListed) return listed;
    return chartNumber(purse, purse == std::floor(purse) ? 0 : 2, format, true);
}

// Races of one week with the same finish would hide each other: they are set
// side by side, a quarter of a week apart, in the order listed.
void setSideBySide(std::vector<ChartSeries>& all) {
    std::map<std::pair<double, double>, std::vector<ChartPoint*>> at;
    for (ChartSeries& series : all) {
        for (ChartPoint& point : series.points) at[{point.x, point.y}].push_back(&point);
    }
    for (auto& [place, points] : at) {
        std::sort(points.begin(), points.end(),
                  [](const ChartPoint* a, const ChartPoint* b) { return a->row < b->row; });
        const double middle = (static_cast<double>(points.size()) - 1) / 2;
        for (std::size_t i = 0; i < points.size(); ++i) {
            points[i]->x += (static_cast<double>(i) - middle) * 0.25;
        }
    }
}

// The track number of a race ID as shown: the two digits after the decimal point.
// The week a race ran, as a whole number; none for a week no walk reaches.
std::optional<int> wholeWeek(Number week) {
    if (!(week >= 1 && week < std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(week);
}

// The track of a race: the first two of the four decimals of its race ID.
std::string trackOf(const ListedRace& race) {
    const long long decimals = std::llround(roundDecimals(race.raceId, 4) * 10000) % 10000;
    return std::to_string(std::abs(decimals) / 100);
}

std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::uint32_t seriesRgb(SeriesColor color, bool dark) {
    // Red, blue and green apart in hue and in lightness, so that the grades stay
    // apart for a reader who tells red from green badly; orange for the purse.
    static constexpr std::uint32_t light[] = {0xC62828, 0x1565C0, 0x2E7D32, 0x616161, 0xEF6C00};
    static constexpr std::uint32_t darkened[] = {0xFF7070, 0x64B5F6, 0x81C784, 0xBDBDBD, 0xFFB74D};
    const auto index = static_cast<std::size_t>(color);
    return dark ? darkened[index] : light[index];
}

std::string ChartData::note() const {
    std::string said;
    if (withoutFinishers > 0) {
        said = plural(withoutFinishers, "race without finishers", "races without finishers");
    }
    if (unreadable > 0) {
        if (!said.empty()) said += " and ";
        said += plural(unreadable, "race whose purse or figure is not a number",
                       "races whose purse or figure is not a number");
    }
    return said.empty() ? said : "Not shown: " + said + ".";
}

std::vector<int> gridRows(const GridStore& grid) {
    std::vector<int> rows;
    for (int row = 1; row < grid.rowCount(); ++row) rows.push_back(row);
    return rows;
}

ChartData buildChart(const GridStore& grid, const std::vector<int>& rows, SearchKind search,
                     const NumberFormat& format, PurseDigits purses) {
    ChartData chart;
    chart.numbers = format;
    chart.kind = searchEntry(search).chart;
    Span xs, ys, purseSpan;
    std::string subject;  // the race or horse a chart is about, from its first row
    ChartSeries figures;
    ChartSeries pursesByWeek;

    for (int row : rows) {
        const ListedRace* race = row >= 1 && row < grid.rowCount() ? grid.race(row) : nullptr;
        if (!race) continue;
        if (!race->finished()) {
            ++chart.withoutFinishers;
            continue;
        }
        const std::string& name = race->name;
        const std::string raceId = grid.text(row, columnIndex(Column::RaceId));
        const std::string& grade = race->grade;
        const std::string& purseText = race->purse;
        const std::string figureText = grid.text(row, columnIndex(Column::WinningSpeed));
        const std::optional<int> week = wholeWeek(race->week);
        const std::optional<double> purse = readUserNumber(purseText, format);
        const std::optional<double> figure =
            gridColumn(Column::WinningSpeed).sortValue(*race, format);
        // What hovering its mark says: one string, grown in place (a whole game's
        // chart makes tens of thousands of them).
        std::string about;
        about.reserve(name.size() + raceId.size() + grade.size() + figureText.size() +
                      purseText.size() + 64);
        about.append(name).append("\nRace ID ").append(raceId).append(", week ");
        about.append(week ? std::to_string(*week) : std::string("?"));

        switch (chart.kind) {
            case ChartKind::PurseAgainstFigure: {
                if (!purse || !figure) {
                    ++chart.unreadable;
                    continue;
                }
                if (subject.empty()) subject = trackOf(*race);
                about.append(" (").append(grade).append(")\nPurse ");
                about.append(purseShown(purseText, *purse, format, purses));
                about.append(", winning figure ").append(figureText);
                seriesOfGrade(chart.series, grade)
                    .points.push_back({*purse, *figure, row, std::move(about)});
                xs.add(*purse);
                ys.add(*figure);
                break;
            }
            case ChartKind::FigureByWeek: {
                if (!week || !purse || !figure) {
                    ++chart.unreadable;
                    continue;
                }
                if (subject.empty()) subject = name;
                about.append("\nWinning figure ").append(figureText).append(", purse ");
                about.append(purseShown(purseText, *purse, format, purses));
                figures.points.push_back(
                    {static_cast<double>(*week), *figure, row, std::move(about)});
                pursesByWeek.points.push_back({static_cast<double>(*week), *purse, row, {}});
                xs.add(*week);
                ys.add(*figure);
                purseSpan.add(*purse);
                break;
            }
            case ChartKind::FinishByWeek: {
                const int finish = markedFinish(*race);
                if (!week || finish == 0) {
                    ++chart.unreadable;
                    continue;
                }
                if (subject.empty()) {
                    subject = race->horse(finish);
                }
                about.append(" (").append(grade).append(")\nFinished ");
                about.append(kFinishNames[static_cast<std::size_t>(finish - 1)]);
                seriesOfGrade(chart.series, grade)
                    .points.push_back({static_cast<double>(*week), static_cast<double>(finish), row,
                                       std::move(about)});
                break;
            }
        }
        ++chart.races;
    }

    switch (chart.kind) {
        case ChartKind::PurseAgainstFigure: {
            const char* what = search == SearchKind::G1Only ? "G1 races" : "Graded races";
            chart.title = search == SearchKind::Track && !subject.empty()
                              ? "Track " + subject + ": purse and winning speed figure"
                              : std::string(what) + ": purse and winning speed figure";
            chart.x = axisOver(kPurseTitle, xs, Measure::Purses, format, purses);
            chart.y = axisOver(kFigureTitle, ys, Measure::Amounts, format);
            break;
        }
        case ChartKind::FigureByWeek: {
            chart.title = (subject.empty() ? std::string("Race") : subject) +
                          ": winning speed figure and purse by week";
            chart.x = axisOver(kWeekTitle, xs, Measure::Weeks, format);
            chart.y = axisOver(kFigureTitle, ys, Measure::Amounts, format);
            chart.y2 = axisOver(kPurseTitle, purseSpan, Measure::Purses, format, purses);
            // One line each, by week; races of one week stay in the order listed.
            auto byWeek = [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; };
            std::stable_sort(figures.points.begin(), figures.points.end(), byWeek);
            std::stable_sort(pursesByWeek.points.begin(), pursesByWeek.points.end(), byWeek);
            figures.name = kFigureTitle;
            figures.color = SeriesColor::G2;
            figures.line = true;
            pursesByWeek.name = kPurseTitle;
            pursesByWeek.color = SeriesColor::Purse;
            pursesByWeek.line = true;
            pursesByWeek.markers = false;
            pursesByWeek.rightAxis = true;
            chart.series.push_back(std::move(figures));
            chart.series.push_back(std::move(pursesByWeek));
            break;
        }
        case ChartKind::FinishByWeek: {
            chart.title = (subject.empty() ? std::string("Horse") : subject) + ": finishes by week";
            setSideBySide(chart.series);
            Span weeks;
            for (const ChartSeries& series : chart.series) {
                for (const ChartPoint& point : series.points) weeks.add(point.x);
            }
            chart.x = axisOver(kWeekTitle, weeks, Measure::Weeks, format);
            chart.y.title = kFinishTitle;
            chart.y.min = 0.5;
            chart.y.max = 3.5;
            chart.y.reversed = true;
            chart.y.named = true;
            for (int finish = 1; finish <= 3; ++finish) {
                chart.y.ticks.push_back({static_cast<double>(finish),
                                         kFinishNames[static_cast<std::size_t>(finish - 1)]});
            }
            break;
        }
    }
    return chart;
}

}  // namespace hoofmark
