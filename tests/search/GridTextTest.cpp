// The grid's rows as CSV, TSV and an aligned table.
#include <gtest/gtest.h>

#include <sstream>

#include "GridText.h"

namespace hoofmark {
namespace {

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
    for (int row = 0; row < 6; ++row) {
        grid.setCurrentRow(row);
        for (int col = 0; col < 3; ++col) {
            grid.setCurrentColumn(col);
            grid.setText(cells[row][col]);
        }
    }
    EXPECT_EQ(written(grid, GridTextFormat::Csv),
              "Race Name,Race ID,Winner\n"
              "\"Derby, \"\"The\"\"\",601.0101,Zenyatta\n"
              ",,Rachel\n"
              "Tab?here,Line?end,Größe\n");
    EXPECT_EQ(written(grid, GridTextFormat::Tsv),
              "Race Name\tRace ID\tWinner\n"
              "Derby, \"The\"\t601.0101\tZenyatta\n"
              "\t\tRachel\n"
              "Tab here\tLine end\tGröße\n");
    EXPECT_EQ(written(grid, GridTextFormat::Table),
              "Race Name     Race ID   Winner\n"
              "Derby, \"The\"  601.0101  Zenyatta\n"
              "                        Rachel\n"
              "Tab here      Line end  Größe\n");
}

TEST(GridTextTest, OutsideTextNeitherRunsAsAFormulaNorReachesTheTerminalAsControls) {
    struct Case {
        const char* cell;
        const char* csv;
        const char* tsv;
        const char* table;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\"",
         "'=HYPERLINK(\"http://x\")", "=HYPERLINK(\"http://x\")"},
        {"+1+1", "'+1+1", "'+1+1", "+1+1"},
        {"-2+3", "'-2+3", "'-2+3", "-2+3"},
        {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
        {"\tcmd", "'?cmd", "' cmd", " cmd"},
        {"\rcmd", "'?cmd", "' cmd", " cmd"},
        // Numbers, in the user's format too, are written as they are.
        {"-5", "-5", "-5", "-5"},
        {"-1.234,5", "\"-1.234,5\"", "-1.234,5", "-1.234,5"},
        {"601.0101", "601.0101", "601.0101", "601.0101"},
        // An escape sequence that would set the terminal's title and clear it.
        {"Blame\x1b]0;owned\x07\x1b[2J", "Blame?]0;owned??[2J", "Blame?]0;owned??[2J",
         "Blame?]0;owned??[2J"},
        {"Del\x7f", "Del?", "Del?", "Del?"},
        // C1 controls: U+009B is a terminal's one-byte escape (CSI).
        {"Blame\xc2\x9b"
         "2J\xc2\x80",
         "Blame?2J?", "Blame?2J?", "Blame?2J?"},
        // Bidirectional overrides and isolates, which turn text round on screen.
        {"Owner \xe2\x80\xaegpj.exe", "Owner ?gpj.exe", "Owner ?gpj.exe", "Owner ?gpj.exe"},
        {"\xe2\x80\xaa\xe2\x80\xad\xe2\x81\xa6x\xe2\x81\xa9", "???x?", "???x?", "???x?"},
        // Their neighbours are text: a no-break space, U+00A0, and U+2029, U+2070.
        {"a\xc2\xa0"
         "b\xe2\x80\xa9\xe2\x81\xb0",
         "a\xc2\xa0"
         "b\xe2\x80\xa9\xe2\x81\xb0",
         "a\xc2\xa0"
         "b\xe2\x80\xa9\xe2\x81\xb0",
         "a\xc2\xa0"
         "b\xe2\x80\xa9\xe2\x81\xb0"},
        // The formula guard looks at the first character, a control or not.
        {"=\xc2\x9bx", "'=?x", "'=?x", "=?x"},
        {"Mary's Pride", "Mary's Pride", "Mary's Pride", "Mary's Pride"},
    };
    for (const Case& c : cases) {
        GridStore grid(2, 1);
        grid.setCurrentRow(1);
        grid.setCurrentColumn(0);
        grid.setText(c.cell);
        EXPECT_EQ(written(grid, GridTextFormat::Csv), std::string("\n") + c.csv + "\n") << c.cell;
        EXPECT_EQ(written(grid, GridTextFormat::Tsv), std::string("\n") + c.tsv + "\n") << c.cell;
        EXPECT_EQ(written(grid, GridTextFormat::Table), std::string("\n") + c.table + "\n")
            << c.cell;
    }
}

TEST(GridTextTest, FormatsAreKnownByName) {
    EXPECT_EQ(gridTextFormatNamed("csv"), GridTextFormat::Csv);
    EXPECT_EQ(gridTextFormatNamed("tsv"), GridTextFormat::Tsv);
    EXPECT_EQ(gridTextFormatNamed("table"), GridTextFormat::Table);
    EXPECT_EQ(gridTextFormatNamed("CSV"), std::nullopt);
    EXPECT_EQ(gridTextFormatNamed(""), std::nullopt);
}

}  // namespace
}  // namespace hoofmark
