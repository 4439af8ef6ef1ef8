// The grid's rows as text for scripts and spreadsheets: the header row, then every
// row that holds any text, in grid order.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "GridStore.h"

namespace hoofmark {

enum class GridTextFormat {
    Csv,    // RFC 4180: fields quoted only when they hold a comma, quote or line end
    Tsv,    // tab between fields; tabs and line ends inside a field become blanks
    Table,  // columns padded with blanks to line up, two blanks between them
};

std::optional<GridTextFormat> gridTextFormatNamed(std::string_view name);

void writeGridText(const GridStore& grid, GridTextFormat format, std::ostream& out);

}  // namespace hoofmark
