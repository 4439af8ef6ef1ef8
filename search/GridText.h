// The grid's rows as text for scripts and spreadsheets: the header row, then every
// row that holds any text, in grid order.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "GridStore.h"

namespace hoofmark {

// In every format control characters are written as "?" (tabs and line ends as
// blanks in TSV and the table). In CSV and TSV a field holding a comma, a
// semicolon, a tab, a line end or a quote is quoted as RFC 4180 quotes, whichever
// the file's own separator, so that it stays one cell wherever a spreadsheet
// splits; a text cell that a spreadsheet would run as a formula (it begins with
// =, +, -, @, a tab or a CR) gets a leading "'"; numbers, exponents included, are
// written as they are.
enum class GridTextFormat {
    Csv,           // RFC 4180, with commas
    CsvSemicolon,  // the same with semicolons, as spreadsheets where the decimal
                   // point is a comma expect
    Tsv,           // tab between fields
    Table,         // columns padded with blanks to line up, two blanks between them
};

std::optional<GridTextFormat> gridTextFormatNamed(std::string_view name);

// The header row, then every row that holds text, in grid order or in `order` (the
// grid rows in the order shown) when one is given.
void writeGridText(const GridStore& grid, GridTextFormat format, std::ostream& out,
                   const std::vector<int>* order = nullptr);

// The cells of `rows` (grid rows, in the order given), columns firstCol to lastCol.
void writeGridCells(const GridStore& grid, const std::vector<int>& rows, int firstCol, int lastCol,
                    GridTextFormat format, std::ostream& out);

}  // namespace hoofmark
