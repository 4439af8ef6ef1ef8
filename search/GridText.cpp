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
// point and group separators (ASCII or UTF-8), and an exponent after a digit
// ("-3.4E+38", as the game writes a purse too large for its digits); nothing else.
bool isNumberCell(const std::string& text) {
    bool digit = false;
    std::size_t exponent = std::string::npos;  // where the "E" is
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (i == 0 && (c == '-' || c == '+')) {
        } else if ((c == 'E' || c == 'e') && digit && exponent == std::string::npos) {
            exponent = i;
        } else if (exponent != std::string::npos) {
            // After the "E" only a sign right behind it, then digits.
            if (i != exponent + 1 || (c != '-' && c != '+')) return false;
        } else if (c != '.' && c != ',' && c != ' ' && c != '\'' &&
                   static_cast<unsigned char>(c) < 0x80) {
            return false;
        }
    }
    if (exponent == std::string::npos) return digit;
    const std::size_t power = text.find_first_of("0123456789", exponent);
    return power != std::string::npos &&
           text.find_first_not_of("0123456789", power) == std::string::npos;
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

// Whatever separates fields in one reading of the file or another: a CSV written
// with commas may be opened where semicolons separate, and TSV where either does.
// A field holding any of them, or a quote, is quoted, so that it stays one cell
// (and its formula guard at its start) in every reading.
std::string quotedWhereNeeded(std::string shown) {
    if (shown.find_first_of(",;\t\r\n\"") == std::string::npos) return shown;
    std::string quoted = "\"";
    for (char c : shown) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Control characters (an escape sequence in a horse's name) as "?".
std::string csvField(const std::string& text) {
    return quotedWhereNeeded(printable(guarded(text)));
}

// Tabs and line ends as blanks, other control characters (an escape sequence in
// a horse's name) as "?".
std::string blanked(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return printable(std::move(text));
}

std::string tsvField(const std::string& text) { return quotedWhereNeeded(blanked(guarded(text))); }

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
                    line += csvField(text);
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
