// The grid's rows as text.
#include "GridText.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "OutsideText.h"

namespace hoofmark {

namespace {

// A number as the grid shows one: a sign, then digits with the locale's decimal
// point and group separators (ASCII or UTF-8), nothing else.
bool isNumberCell(const std::string& text) {
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (i == 0 && (c == '-' || c == '+')) {
        } else if (c != '.' && c != ',' && c != ' ' && c != '\'' &&
                   static_cast<unsigned char>(c) < 0x80) {
            return false;
        }
    }
    return digit;
}

// A spreadsheet runs a cell that begins with one of these as a formula; names
// come from the game's players, so such a text cell is written with a leading
// "'", which makes it plain text. Numbers are written as they are.
std::string guarded(const std::string& text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos ||
        isNumberCell(text)) {
        return text;
    }
    return "'" + text;
}

std::string csvField(const std::string& text, char separator) {
    // Control characters (an escape sequence in a horse's name) as "?".
    const std::string shown = printable(guarded(text));
    if (shown.find_first_of(std::string{separator, '"'}) == std::string::npos) return shown;
    std::string quoted = "\"";
    for (char c : shown) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Tabs and line ends as blanks, other control characters (an escape sequence in
// a horse's name) as "?".
std::string blanked(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return printable(std::move(text));
}

std::string tsvField(const std::string& text) { return blanked(guarded(text)); }

// Characters on screen: UTF-8 continuation bytes take no room of their own.
std::size_t shownWidth(const std::string& text) {
    std::size_t width = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++width;
    }
    return width;
}

}  // namespace

std::optional<GridTextFormat> gridTextFormatNamed(std::string_view name) {
    if (name == "csv") return GridTextFormat::Csv;
    if (name == "csv-semicolon") return GridTextFormat::CsvSemicolon;
    if (name == "tsv") return GridTextFormat::Tsv;
    if (name == "table") return GridTextFormat::Table;
    return std::nullopt;
}

void writeGridText(const GridStore& grid, GridTextFormat format, std::ostream& out,
                   const std::vector<int>* order) {
    std::vector<int> rows{0};
    if (order) {
        for (int row : *order) {
            if (row > 0 && row < grid.rowCount() && grid.rowHoldsText(row)) rows.push_back(row);
        }
    } else {
        for (int row = 1; row < grid.rowCount(); ++row) {
            if (grid.rowHoldsText(row)) rows.push_back(row);
        }
    }
    writeGridCells(grid, rows, 0, grid.columnCount() - 1, format, out);
}

void writeGridCells(const GridStore& grid, const std::vector<int>& rows, int firstCol, int lastCol,
                    GridTextFormat format, std::ostream& out) {
    std::vector<std::size_t> widths(grid.columnCount(), 0);
    if (format == GridTextFormat::Table) {
        for (int row : rows) {
            for (int col = firstCol; col <= lastCol; ++col) {
                widths[col] = std::max(widths[col], shownWidth(blanked(grid.text(row, col))));
            }
        }
    }
    for (int row : rows) {
        std::string line;
        for (int col = firstCol; col <= lastCol; ++col) {
            const std::string text = grid.text(row, col);
            switch (format) {
                case GridTextFormat::Csv:
                case GridTextFormat::CsvSemicolon: {
                    const char separator = format == GridTextFormat::Csv ? ',' : ';';
                    if (col > firstCol) line += separator;
                    line += csvField(text, separator);
                    break;
                }
                case GridTextFormat::Tsv:
                    if (col > firstCol) line += '\t';
                    line += tsvField(text);
                    break;
                case GridTextFormat::Table: {
                    if (col > firstCol) line += "  ";
                    const std::string field = blanked(text);
                    line += field;
                    line.append(widths[col] - shownWidth(field), ' ');
                    break;
                }
            }
        }
        if (format == GridTextFormat::Table) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        out << line << '\n';
    }
}

}  // namespace hoofmark
