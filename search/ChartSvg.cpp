// A chart as a plain SVG file.
#include "ChartSvg.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "OutsideText.h"

namespace hoofmark {

namespace {

// Coordinates with one decimal and a point, whatever the C locale says.
std::string coord(double value) {
    // std::to_chars writes without consulting any locale, so the decimal separator is always a
    // point; fixed format with precision 1 gives, for example, 7 as "7.0" and 12.34 as "12.3".
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    return std::string(buffer, end);
}

// Takes the low 24 bits as six lower-case hex digits, from the nibble at bit 20 down to bit 0, so
// 0x303030 gives "#303030" and 0xDDDDDD gives "#dddddd"; any bits above the 24th are ignored.
std::string rgbText(std::uint32_t rgb) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text += kHex[(rgb >> shift) & 0xF];
    return text;
}

// Length of the UTF-8 sequence at `at`, or 0 when the bytes there are not one
// that XML allows.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    // Reads past the end as 0, which no range below accepts, so a sequence cut off at the end of
    // the text fails as invalid instead of reading beyond it.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned lead = byte(at);
    // Defaults to the continuation range 0x80–0xBF; the lead-byte cases below narrow it for the
    // second byte only.
    auto continues = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return byte(i) >= lo && byte(i) <= hi;
    };
    // Leads 0xC0 and 0xC1 are left out, since they could only encode ASCII in an overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) return continues(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After 0xE0 the second byte must be 0xA0 or above, which refuses overlong three-byte
        // forms; after 0xED it must be 0x9F or below.
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        if (!continues(at + 1, lo, hi) || !continues(at + 2)) return 0;
        // U+FFFE and U+FFFF are no characters in XML.
        if (lead == 0xEF && byte(at + 1) == 0xBF && byte(at + 2) >= 0xBE) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After 0xF0 the second byte starts at 0x90 (no overlong forms); after 0xF4 it stops at
        // 0x8F, keeping code points at or below U+10FFFF; leads 0xF5 and up reach the final return
        // 0.
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(at + 1, lo, hi) && continues(at + 2) && continues(at + 3) ? 4 : 0;
    }
    // ASCII bytes, stray continuation bytes and the leads refused above all land here; xmlText
    // only asks about bytes of 0x80 and up, so for it 0 always means a byte to replace.
    return 0;
}

// The fill of text outside the groups that set one: the SVG's default black in a
// light chart of the default colours, as the command line always wrote it.
std::string inked(const ChartColors& colors) {
    // Text drawn inside the axes or legend groups takes their fill; this covers the pieces outside
    // them, the title and the empty chart's message and note, and writes no attribute at all for
    // the default colours.
    return colors == ChartColors{} ? std::string() : " fill=\"" + rgbText(colors.ink) + "\"";
}

// Only `words` is escaped; `extra` goes in raw right after text-anchor, so callers pass ready-made
// attributes that begin with a space, and the tag is closed here.
void text(std::ostream& out, double x, double y, std::string_view anchor, std::string_view words,
          std::string_view extra = {}) {
    out << "<text x=\"" << coord(x) << "\" y=\"" << coord(y) << "\" text-anchor=\"" << anchor
        << "\"" << extra << ">" << xmlText(words) << "</text>\n";
}

// A marker centred on (x, y), `size` pixels across; `attributes` go into its tag.
void marker(std::ostream& out, MarkerShape shape, double x, double y, double size,
            std::string_view attributes) {
    // r is half the size: the circle's radius and the square's half side; the triangle's and
    // diamond's points reach 1.15 and 1.3 times r, so size 8 gives r 4, a triangle apex at y − 4.6
    // and diamond tips 5.2 from the centre. The tag is left open: `attributes` must end it, with
    // "/>" for a legend key or ">" for a mark that takes a title child.
    const double r = size / 2;
    switch (shape) {
        case MarkerShape::Circle:
            out << "<circle cx=\"" << coord(x) << "\" cy=\"" << coord(y) << "\" r=\"" << coord(r)
                << "\"" << attributes;
            return;
        case MarkerShape::Square:
            out << "<rect x=\"" << coord(x - r) << "\" y=\"" << coord(y - r) << "\" width=\""
                << coord(size) << "\" height=\"" << coord(size) << "\"" << attributes;
            return;
        case MarkerShape::Triangle:
            out << "<polygon points=\"" << coord(x) << ',' << coord(y - r * 1.15) << ' '
                << coord(x - r * 1.15) << ',' << coord(y + r) << ' ' << coord(x + r * 1.15) << ','
                << coord(y + r) << "\"" << attributes;
            return;
        case MarkerShape::Diamond:
            out << "<polygon points=\"" << coord(x) << ',' << coord(y - r * 1.3) << ' '
                << coord(x - r * 1.3) << ',' << coord(y) << ' ' << coord(x) << ','
                << coord(y + r * 1.3) << ' ' << coord(x + r * 1.3) << ',' << coord(y) << "\""
                << attributes;
            return;
    }
}

// Must name the element that marker() opens for the same shape, since it writes the closing tag
// after a mark's title child.
const char* tagOf(MarkerShape shape) {
    switch (shape) {
        case MarkerShape::Circle:
            return "circle";
        case MarkerShape::Square:
            return "rect";
        case MarkerShape::Triangle:
        case MarkerShape::Diamond:
            break;
    }
    return "polygon";
}

}  // namespace

// Walks the bytes once: each byte of 0x80 and up starts a sequence checked as a whole, and an
// invalid byte becomes one "?" while the scan goes on at the very next byte. For example "\xC3("
// gives "?(" since '(' is no continuation byte; "é" as its two valid bytes goes through
// printable().
std::string xmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = utf8Length(text, at);
            if (length == 0) {
                out += '?';
                ++at;
            } else {
                // The C1 controls and the characters that turn text round, as
                // "?" as the CSV shows them.
                out += printable(std::string(text.substr(at, length)));
                at += length;
            }
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            // A newline is kept as it is, while every other byte below 0x20 (tab and carriage
            // return among them) and DEL become "?" in the default case.
            case '\n':
                out += '\n';
                break;
            default:
                out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
        }
        ++at;
    }
    return out;
}

// Lays the chart out at the given size and writes it in the default, light colours.
void writeChartSvg(const ChartData& chart, std::ostream& out, int width, int height) {
    writeChartSvg(chart, layOutChart(chart, width, height), out);
}

void writeChartSvg(const ChartData& chart, const ChartLayout& layout, std::ostream& out,
                   const ChartColors& colors) {
    const int width = layout.width;
    const int height = layout.height;
    // A second axis exists only when the layout has y2; it adds tick labels to the right of the
    // plot and a title turned the other way, but no grid lines of its own.
    const bool second = layout.y2.has_value();
    const ChartBox& frame = layout.plot;
    const double bottom = frame.bottom();
    const double right = frame.right();
    const std::string ink = rgbText(colors.ink);
    const std::string rule = rgbText(colors.rule);

    // Width, height and viewBox are the same numbers, so one user unit is one pixel; the chart's
    // title is written both as the document's <title> and as drawn text, and the background
    // rectangle covers the whole picture.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height
        << "\" font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"12\">\n"
        << "<title>" << xmlText(chart.title) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"" << rgbText(colors.background) << "\"/>\n";
    text(out, width / 2.0, kChartTitleBaseline, "middle", chart.title,
         " font-size=\"16\" font-weight=\"bold\"" + inked(colors));
    const double legendY = layout.legendBaseline;
    const std::string& note = layout.note;
    // An empty layout writes only the background, the title, this message and the note, then
    // closes the document, so no axes, series or legend groups and no clip path appear.
    if (layout.empty) {
        // Nothing to draw: said, rather than bare axes.
        text(out, width / 2.0, frame.top + frame.height / 2, "middle", "No races to chart",
             " class=\"empty\" font-size=\"16\"" + inked(colors));
        if (!note.empty()) {
            text(out, frame.left, layout.noteBaseline, "start", note,
                 " class=\"note\"" + inked(colors));
        }
        out << "</svg>\n";
        return;
    }
    // Marks and lines stay inside the plot when they reach past it.
    const bool clipped = layout.reachesOutside(chart);
    if (clipped) {
        out << "<defs><clipPath id=\"plot\"><rect x=\"" << coord(frame.left) << "\" y=\""
            << coord(frame.top) << "\" width=\"" << coord(frame.width) << "\" height=\""
            << coord(frame.height) << "\"/></clipPath></defs>\n";
    }

    // Grid lines and tick labels, then the frame over them.
    out << "<g class=\"axes\" fill=\"" << ink << "\">\n";
    // Each x tick gets a vertical grid line from the frame's top to its bottom in the rule colour,
    // and its label centred below the plot.
    for (const ChartTick& tick : layout.x.ticks) {
        const double x = layout.atX(tick.value);
        out << "<line x1=\"" << coord(x) << "\" y1=\"" << coord(frame.top) << "\" x2=\"" << coord(x)
            << "\" y2=\"" << coord(bottom) << "\" stroke=\"" << rule << "\"/>\n";
        text(out, x, bottom + kTickLabelBelowPlot, "middle", tick.label);
    }
    // Each y tick gets a horizontal line across the frame and its label right-aligned to the left
    // of the plot, lowered by kTickLabelDown to sit level with the line.
    for (const ChartTick& tick : layout.y.ticks) {
        const double y = layout.atY(layout.y, tick.value);
        out << "<line x1=\"" << coord(frame.left) << "\" y1=\"" << coord(y) << "\" x2=\""
            << coord(right) << "\" y2=\"" << coord(y) << "\" stroke=\"" << rule << "\"/>\n";
        text(out, frame.left - kTickLabelBesidePlot, y + kTickLabelDown, "end", tick.label);
    }
    if (second) {
        for (const ChartTick& tick : layout.y2->ticks) {
            text(out, right + kTickLabelBesidePlot,
                 layout.atY(*layout.y2, tick.value) + kTickLabelDown, "start", tick.label);
        }
    }
    // Written after the grid lines so that, in SVG's paint order, the frame lies on top of them.
    out << "<rect x=\"" << coord(frame.left) << "\" y=\"" << coord(frame.top) << "\" width=\""
        << coord(frame.width) << "\" height=\"" << coord(frame.height)
        << "\" fill=\"none\" stroke=\"" << ink << "\"/>\n";
    text(out, frame.left + frame.width / 2, bottom + kAxisTitleBelowPlot, "middle", layout.x.title);
    const double middle = frame.top + frame.height / 2;
    // Drawn at the origin, then moved and turned −90 degrees so the left title reads upwards; the
    // second axis's title is turned +90 degrees and reads downwards near the right edge.
    text(out, 0, 0, "middle", layout.y.title,
         " transform=\"translate(" + coord(kAxisTitleBesidePicture) + ' ' + coord(middle) +
             ") rotate(-90)\"");
    if (second) {
        text(out, 0, 0, "middle", layout.y2->title,
             " transform=\"translate(" + coord(width - kSecondAxisTitleBesidePicture) + ' ' +
                 coord(middle) + ") rotate(90)\"");
    }
    out << "</g>\n";

    // The series: lines under their marks, one mark per race.
    for (const ChartSeries& series : chart.series) {
        // A series hidden here draws nothing, but still gets its dimmed legend entry below.
        if (!series.shown) continue;
        const ChartAxis& yAxis = layout.yOf(series);
        const std::string colour = rgbText(seriesRgb(series.color, colors.dark));
        out << "<g class=\"series\" fill=\"" << colour << "\""
            << (clipped ? " clip-path=\"url(#plot)\"" : "") << ">\n";
        // A polyline needs two points or more; it is dashed when the series has no markers, which
        // matches the dashed legend key used for such a series.
        if (series.line && series.points.size() > 1) {
            out << "<polyline class=\"line\" fill=\"none\" stroke=\"" << colour
                << "\" stroke-width=\"2\"" << (series.markers ? "" : " stroke-dasharray=\"6 4\"")
                << " points=\"";
            for (const ChartPoint& point : series.points) {
                out << coord(layout.atX(point.x)) << ',' << coord(layout.atY(yAxis, point.y))
                    << ' ';
            }
            out << "\"/>\n";
        }
        if (series.markers) {
            for (const ChartPoint& point : series.points) {
                const double atX = layout.atX(point.x);
                const double atY = layout.atY(yAxis, point.y);
                // Points the layout does not mark get no element, so the data-row marks in the
                // file are only those in sight.
                if (!layout.marks(atX, atY)) continue;  // out of sight
                // The attributes end in ">" rather than "/>", leaving the element open for its
                // <title> hover text and the closing tag from tagOf().
                marker(out, series.marker, atX, atY, 8,
                       " class=\"mark\" data-row=\"" + std::to_string(point.row) + "\">");
                out << "<title>" << xmlText(point.text) << "</title></" << tagOf(series.marker)
                    << ">\n";
            }
        }
        out << "</g>\n";
    }

    // The legend under the axis title, then what was left out.
    out << "<g class=\"legend\" fill=\"" << ink << "\">\n";
    for (const LegendEntry& entry : layout.legend) {
        // entry.series indexes chart.series, and the positions x and nameX come from the layout
        // rather than being worked out here.
        const ChartSeries& series = chart.series[entry.series];
        const double x = entry.x;
        const std::string colour = rgbText(seriesRgb(series.color, colors.dark));
        // A series hidden in the window keeps its entry, dimmed.
        const std::string dimmed = series.shown ? "" : " opacity=\"0.35\"";
        if (series.markers) {
            // The key is 9 pixels across, centred 6 to the right of the entry and 4 above the
            // baseline so it sits level with the name, and closes itself with "/>".
            marker(out, series.marker, x + 6, legendY - 4, 9,
                   " fill=\"" + colour + "\" class=\"key\"" + dimmed + "/>\n");
        } else {
            // A series without markers shows a 14-pixel dashed line at the same height, drawn like
            // its line in the plot.
            out << "<line x1=\"" << coord(x) << "\" y1=\"" << coord(legendY - 4) << "\" x2=\""
                << coord(x + 14) << "\" y2=\"" << coord(legendY - 4) << "\" stroke=\"" << colour
                << "\" stroke-width=\"2\" stroke-dasharray=\"6 4\" class=\"key\"" << dimmed
                << "/>\n";
        }
        text(out, entry.nameX, legendY, "start", series.name, dimmed);
    }
    // Inside the legend group here, so the note takes the ink fill from the group rather than from
    // inked().
    if (!note.empty()) text(out, frame.left, layout.noteBaseline, "start", note, " class=\"note\"");
    out << "</g>\n</svg>\n";
}

}  // namespace hoofmark
