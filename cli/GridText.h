// The grid's rows as text for scripts and spreadsheets: the header row, then every
// row that holds any text, in grid order.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "GridStore.h"

namespace hoofmark {

// In every format control characters are written as "?" (tabs and line ends as
// blanks in TSV and the table). In CSV and TSV a text cell that a spreadsheet
// would run as a formula (it begins with =, +, -, @, a tab or a CR) gets a
// leading "'"; numbers are written as they are.
enum class GridTextFormat {
    Csv,    // RFC 4180: fields quoted only when they hold a comma or a quote
    Tsv,    // tab between fields
    Table,  // columns padded with blanks to line up, two blanks between them
};

std::optional<GridTextFormat> gridTextFormatNamed(std::string_view name);

void writeGridText(const GridStore& grid, GridTextFormat format, std::ostream& out);

}  // namespace hoofmark
