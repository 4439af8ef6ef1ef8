// The grid's rows as text.
#include "GridText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hoofmark {

namespace {

// A row counts when any of its cells has text; a row of empty cells is left out of every format.
bool holdsText(const GridStore& grid, int row) {
    for (int col = 0; col < grid.Cols(); ++col) {
        if (!grid.cell(row, col).text.empty()) return true;
    }
    return false;
}

std::string csvField(const std::string& text) {
    // Quoted only when needed; inside quotes each quote is doubled, so a"b becomes "a""b" while a
    // plain 12 stays 12.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Tabs and line ends become single blanks so that a field never splits a TSV or table line.
std::string tsvField(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// Characters on screen: UTF-8 continuation bytes take no room of their own.
std::size_t shownWidth(const std::string& text) {
    std::size_t width = 0;
    for (unsigned char c : text) {
        // Counts each byte that is not of the form 10xxxxxx: "Łódź" is 7 bytes but 4 characters
        // wide.
        if ((c & 0xC0) != 0x80) ++width;
    }
    return width;
}

}  // namespace

// Names match exactly, so "CSV" gives nullopt.
std::optional<GridTextFormat> gridTextFormatNamed(std::string_view name) {
    if (name == "csv") return GridTextFormat::Csv;
    if (name == "tsv") return GridTextFormat::Tsv;
    if (name == "table") return GridTextFormat::Table;
    return std::nullopt;
}

void writeGridText(const GridStore& grid, GridTextFormat format, std::ostream& out) {
    // Row 0, the header, is always written, even when all its cells are empty.
    std::vector<int> rows{0};
    for (int row = 1; row < grid.Rows(); ++row) {
        if (holdsText(grid, row)) rows.push_back(row);
    }
    std::vector<std::size_t> widths(grid.Cols(), 0);
    if (format == GridTextFormat::Table) {
        for (int row : rows) {
            for (int col = 0; col < grid.Cols(); ++col) {
                // Widths are measured on the same blank-replaced text that is written below, so
                // each column's width is at least each of its fields' and the padding subtraction
                // cannot wrap.
                widths[col] = std::max(widths[col], shownWidth(tsvField(grid.cell(row, col).text)));
            }
        }
    }
    for (int row : rows) {
        std::string line;
        for (int col = 0; col < grid.Cols(); ++col) {
            const std::string& text = grid.cell(row, col).text;
            switch (format) {
                case GridTextFormat::Csv:
                    if (col > 0) line += ',';
                    line += csvField(text);
                    break;
                case GridTextFormat::Tsv:
                    if (col > 0) line += '\t';
                    line += tsvField(text);
                    break;
                case GridTextFormat::Table: {
                    if (col > 0) line += "  ";
                    const std::string field = tsvField(text);
                    line += field;
                    line.append(widths[col] - shownWidth(field), ' ');
                    break;
                }
            }
        }
        // Padding of the last column (and of empty trailing columns) would otherwise leave blanks
        // at the end of the line.
        if (format == GridTextFormat::Table) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        out << line << '\n';
    }
}

}  // namespace hoofmark
