// The grid's rows as CSV, TSV and an aligned table.
#include <gtest/gtest.h>

#include <sstream>

#include "GridText.h"

namespace hoofmark {
namespace {

// Collects everything writeGridText puts on the stream into one string, so a format's whole output
// is compared in one check; each call uses a fresh stream, so one format's output never runs into
// the next.
std::string written(const GridStore& grid, GridTextFormat format) {
    std::ostringstream out;
    writeGridText(grid, format, out);
    return out.str();
}

TEST(GridTextTest, HeaderAndRowsHoldingTextInEachFormat) {
    GridStore grid(6, 3);
    const char* cells[][3] = {
        {"Race Name", "Race ID", "Winner"},
        {"Derby, \"The\"", "601.0101", "Zenyatta"},
        {"", "", ""},  // an empty row is left out
        {"", "", "Rachel"},
        {"Tab\there", "Line\nend", "Größe"},
        {"", "", ""},
    };
    // Fills all 18 cells from the table, row by row, selecting each cell with setRow and setCol
    // before setText writes it.
    for (int row = 0; row < 6; ++row) {
        grid.setRow(row);
        for (int col = 0; col < 3; ++col) {
            grid.setCol(col);
            grid.setText(cells[row][col]);
        }
    }
    // CSV quotes a cell only when it holds a comma, quote or line end, and doubles the quotes
    // inside it; a tab alone stays bare, and the all-empty rows 2 and 5 give no line.
    EXPECT_EQ(written(grid, GridTextFormat::Csv),
              "Race Name,Race ID,Winner\n"
              "\"Derby, \"\"The\"\"\",601.0101,Zenyatta\n"
              ",,Rachel\n"
              "Tab\there,\"Line\nend\",Größe\n");
    // TSV never quotes: a tab or line end inside a cell becomes a blank, so each row stays on one
    // line.
    EXPECT_EQ(written(grid, GridTextFormat::Tsv),
              "Race Name\tRace ID\tWinner\n"
              "Derby, \"The\"\t601.0101\tZenyatta\n"
              "\t\tRachel\n"
              "Tab here\tLine end\tGröße\n");
    // Each column but the last is padded to its widest cell plus two blanks: "Derby, \"The\"" is
    // 12 characters, so column one is 14 wide and "Race Name" gets 5 blanks.
    EXPECT_EQ(written(grid, GridTextFormat::Table),
              "Race Name     Race ID   Winner\n"
              "Derby, \"The\"  601.0101  Zenyatta\n"
              "                        Rachel\n"
              "Tab here      Line end  Größe\n");
}

TEST(GridTextTest, FormatsAreKnownByName) {
    EXPECT_EQ(gridTextFormatNamed("csv"), GridTextFormat::Csv);
    EXPECT_EQ(gridTextFormatNamed("tsv"), GridTextFormat::Tsv);
    EXPECT_EQ(gridTextFormatNamed("table"), GridTextFormat::Table);
    // Names match exactly, so upper case and the empty name both give nullopt.
    EXPECT_EQ(gridTextFormatNamed("CSV"), std::nullopt);
    EXPECT_EQ(gridTextFormatNamed(""), std::nullopt);
}

}  // namespace
}  // namespace hoofmark
