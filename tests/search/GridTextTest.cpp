// The grid's rows as CSV, TSV and an aligned table.
#include <gtest/gtest.h>

#include <sstream>

#include "Columns.h"
#include "GridText.h"
#include "RaceRecords.h"

namespace hoofmark {
namespace {

std::string written(const GridStore& grid, GridTextFormat format) {
    std::ostringstream out;
    writeGridText(grid, format, out);
    return out.str();
}

ListedRace race(const std::string& name, const std::string& winner, const std::string& place,
                const std::string& show) {
    return ListedRace{testing::joinedRace(name, winner, place, show)};
}

std::string cells(const GridStore& grid, const std::vector<int>& rows, int firstCol, int lastCol,
                  GridTextFormat format) {
    std::ostringstream out;
    writeGridCells(grid, rows, firstCol, lastCol, format, out);
    return out.str();
}

TEST(GridTextTest, HeaderAndRowsHoldingTextInEachFormat) {
    GridStore grid(5);
    grid.showHeader(true);
    grid.setRace(1, race("Derby, \"The\"",
                         "Gr\xc3\xb6\xc3\x9f"
                         "e",
                         "Tab\there", "Line\nend"));
    grid.setRace(3, race("Oaks", "", "", "Rachel"));  // row 2 is empty and left out
    EXPECT_EQ(written(grid, GridTextFormat::Csv),
              "Race Name,Race ID (add a 1),Race Gender,Race Age,Race Distance,Surface,Grade,"
              "Winner,Place,Show,Winning ID,Winning Owner,Race Purse,Winning SP\n"
              "\"Derby, \"\"The\"\"\",601.0101,Open,3YO,8.5f,Dirt,G1,Gr\xc3\xb6\xc3\x9f"
              "e,Tab?here,Line?end,5127,Owner,250000,97.5\n"
              "Oaks,601.0101,Open,3YO,8.5f,Dirt,G1,,,Rachel,,Owner,250000,\n");
    const std::vector<int> rows{0, 1, 3};
    // Semicolons where the decimal point is a comma: a field is quoted when it
    // holds a semicolon, a comma (a decimal comma too) or a quote.
    grid.setRace(4, race("Oaks; Cup", "A,B", "C\"D", ""));
    grid.setNumberFormat(NumberFormat{",", ".", "-"});
    EXPECT_EQ(cells(grid, {0, 4}, 0, 1, GridTextFormat::CsvSemicolon),
              "Race Name;Race ID (add a 1)\n\"Oaks; Cup\";\"601,0101\"\n");
    EXPECT_EQ(cells(grid, {4}, 7, 9, GridTextFormat::CsvSemicolon), "\"A,B\";\"C\"\"D\";\n");
    grid.setNumberFormat(NumberFormat{});
    EXPECT_EQ(cells(grid, rows, 7, 9, GridTextFormat::Tsv),
              "Winner\tPlace\tShow\n"
              "Gr\xc3\xb6\xc3\x9f"
              "e\tTab here\tLine end\n"
              "\t\tRachel\n");
    EXPECT_EQ(cells(grid, rows, 7, 9, GridTextFormat::Table),
              "Winner  Place     Show\n"
              "Gr\xc3\xb6\xc3\x9f"
              "e   Tab here  Line end\n"
              "                  Rachel\n");
}

TEST(GridTextTest, OutsideTextNeitherRunsAsAFormulaNorReachesTheTerminalAsControls) {
    struct Case {
        const char* cell;
        const char* csv;
        const char* tsv;
        const char* table;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\"",
         "\"'=HYPERLINK(\"\"http://x\"\")\"", "=HYPERLINK(\"http://x\")"},
        {"+1+1", "'+1+1", "'+1+1", "+1+1"},
        {"-2+3", "'-2+3", "'-2+3", "-2+3"},
        {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
        {"\tcmd", "'?cmd", "' cmd", " cmd"},
        {"\rcmd", "'?cmd", "' cmd", " cmd"},
        // Numbers, in the user's format too, are written as they are.
        {"-5", "-5", "-5", "-5"},
        {"-1.234,5", "\"-1.234,5\"", "\"-1.234,5\"", "-1.234,5"},
        {"601.0101", "601.0101", "601.0101", "601.0101"},
        // An escape sequence that would set the terminal's title and clear it.
        {"Blame\x1b]0;owned\x07\x1b[2J", "\"Blame?]0;owned??[2J\"", "\"Blame?]0;owned??[2J\"",
         "Blame?]0;owned??[2J"},
        {"Del\x7f", "Del?", "Del?", "Del?"},
        // C1 controls: U+009B is a terminal's one-byte escape (CSI).
        {"Blame\xc2\x9b"
         "2J\xc2\x80",
         "Blame?2J?", "Blame?2J?", "Blame?2J?"},
        // Bidirectional overrides and isolates, which turn text round on screen.
        {"Owner \xe2\x80\xaegpj.exe", "Owner ?gpj.exe", "Owner ?gpj.exe", "Owner ?gpj.exe"},
        {"\xe2\x80\xaa\xe2\x80\xad\xe2\x81\xa6x\xe2\x81\xa9", "???x?", "???x?", "???x?"},
        // A byte order mark, U+FEFF, shows nothing, even in front of a formula.
        {"\xef\xbb\xbfOwner\xef\xbb\xbf", "?Owner?", "?Owner?", "?Owner?"},
        {"\xef\xbb\xbf=1+1", "?=1+1", "?=1+1", "?=1+1"},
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
        // An owner's name, as a results file may hold it.
        GridStore grid(2);
        ListedRace listed = race("Derby", "A", "B", "C");
        listed.owner = c.cell;
        grid.setRace(1, listed);
        const int owner = columnIndex(Column::WinningOwner);
        EXPECT_EQ(cells(grid, {1}, owner, owner, GridTextFormat::Csv), std::string(c.csv) + "\n")
            << c.cell;
        EXPECT_EQ(cells(grid, {1}, owner, owner, GridTextFormat::Tsv), std::string(c.tsv) + "\n")
            << c.cell;
        EXPECT_EQ(cells(grid, {1}, owner, owner, GridTextFormat::Table),
                  std::string(c.table) + "\n")
            << c.cell;
    }
}

// A line as a spreadsheet splits it at `separator`: RFC 4180 quotes at a
// field's start hold separators and doubled quotes.
std::vector<std::string> splitAs(const std::string& line, char separator) {
    std::vector<std::string> fields{""};
    bool quoted = false;
    bool atStart = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == separator) {
            fields.emplace_back();
            atStart = true;
            continue;
        } else if (c == '"' && atStart) {
            quoted = true;
        } else {
            fields.back() += c;
        }
        atStart = false;
    }
    return fields;
}

TEST(GridTextTest, EveryCellStaysOneCellAndTextWhicheverSeparatorASpreadsheetSplitsAt) {
    // Names that carry another format's separator before a formula, and purses
    // that are real numbers, exponents included.
    struct Case {
        const char* name;
        const char* csvName;  // the name's cell as CSV and TSV write it, unquoted
        const char* tsvName;
        const char* purse;
    } cases[] = {
        {"X;-2+3;@SUM(1)", "X;-2+3;@SUM(1)", "X;-2+3;@SUM(1)", "-3.4E+38"},
        {"X,-2+3,@SUM(1)", "X,-2+3,@SUM(1)", "X,-2+3,@SUM(1)", "3.4E+38"},
        {"X\t=1+1\t+2", "X?=1+1?+2", "X =1+1 +2", "1.5e-07"},
        {"X\"=1\";\"@A1", "X\"=1\";\"@A1", "X\"=1\";\"@A1", "+250000"},
        {"=1;2", "'=1;2", "'=1;2", "-250,000.5"},
        {"Y\r\n-1+1",
         "Y?"
         "?-1+1",
         "Y  -1+1", "1E5"},
    };
    const auto name = static_cast<std::size_t>(columnIndex(Column::RaceName));
    const auto purse = static_cast<std::size_t>(columnIndex(Column::RacePurse));
    const struct {
        GridTextFormat format;
        char separator;
    } formats[] = {{GridTextFormat::Csv, ','},
                   {GridTextFormat::CsvSemicolon, ';'},
                   {GridTextFormat::Tsv, '\t'}};
    for (const Case& c : cases) {
        GridStore grid(2);
        ListedRace listed = race(c.name, "A", "B", "C");
        listed.purse = c.purse;
        grid.setRace(1, listed);
        for (const auto& f : formats) {
            std::string line = cells(grid, {1}, 0, kGridCols - 1, f.format);
            ASSERT_EQ(line.back(), '\n') << line;
            line.pop_back();
            for (char separator : {',', ';', '\t'}) {
                // No cell of any reading is a formula; only the real number starts
                // with a sign.
                for (const std::string& cell : splitAs(line, separator)) {
                    const bool formula = !cell.empty() && std::string_view("=+-@").find(cell[0]) !=
                                                              std::string_view::npos;
                    EXPECT_TRUE(!formula || cell == c.purse)
                        << line << "\nread at '" << separator << "': " << cell;
                }
            }
            // The file's own separator gives the fourteen cells.
            const std::vector<std::string> read = splitAs(line, f.separator);
            ASSERT_EQ(read.size(), static_cast<std::size_t>(kGridCols)) << line;
            EXPECT_EQ(read[name], f.separator == '\t' ? c.tsvName : c.csvName) << line;
            EXPECT_EQ(read[purse], c.purse) << line;
        }
    }
}

TEST(GridTextTest, FormatsAreKnownByName) {
    EXPECT_EQ(gridTextFormatNamed("csv"), GridTextFormat::Csv);
    EXPECT_EQ(gridTextFormatNamed("csv-semicolon"), GridTextFormat::CsvSemicolon);
    EXPECT_EQ(gridTextFormatNamed("tsv"), GridTextFormat::Tsv);
    EXPECT_EQ(gridTextFormatNamed("table"), GridTextFormat::Table);
    EXPECT_EQ(gridTextFormatNamed("CSV"), std::nullopt);
    EXPECT_EQ(gridTextFormatNamed(""), std::nullopt);
}

}  // namespace
}  // namespace hoofmark
