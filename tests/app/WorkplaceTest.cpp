// The window as a workplace, driven through its real widgets on the offscreen
// platform against the stand-in game server on 127.0.0.1: export, copy, sorting,
// tooltips, and focus.
#include <algorithm>
#include <functional>
#include <string>

#include "RenderedText.h"
#include "WorkplaceFixture.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {
namespace {

TEST_F(WorkplaceTest, ExportDataWritesTheCommandLinesCsvByteForByteInTheOrderShown) {
    auto* exportData = child<QAction>("mnuFileWrite");
    ASSERT_TRUE(exportData->isEnabled());
    search("Command1", "601", "650");
    const std::filesystem::path file = dir.path() / "exported.csv";
    modals.fileNames.push_back(QString::fromStdString(file.string()));
    exportData->trigger();
    EXPECT_EQ(testing::TempDir::readFile(file), cli({"week", "601", "650"}));

    // Sorted by the winner's name, the file lists the rows as shown.
    clickHeader(7);
    ASSERT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 7);
    const std::filesystem::path sorted = dir.path() / "sorted.csv";
    modals.fileNames.push_back(QString::fromStdString(sorted.string()));
    exportData->trigger();
    const std::string text = testing::TempDir::readFile(sorted);
    const std::string firstWinner = column(7).first().toStdString();
    ASSERT_FALSE(firstWinner.empty());
    const std::size_t secondLine = text.find('\n') + 1;
    EXPECT_NE(text.substr(secondLine, text.find('\n', secondLine) - secondLine).find(firstWinner),
              std::string::npos);
    EXPECT_EQ(text.size(), testing::TempDir::readFile(file).size());
}

TEST_F(WorkplaceTest, ExportDataOffersCommasSemicolonsAndTabsAsTheCommandLinePrintsThem) {
    search("Command1", "601", "615");
    struct {
        QString filter;
        const char* format;
    } cases[] = {
        {u"CSV, comma-separated (*.csv)"_s, "csv"},
        {u"CSV, semicolon-separated (*.csv)"_s, "csv-semicolon"},
        {u"Tab-separated text (*.tsv *.txt)"_s, "tsv"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = dir.path() / (std::string(c.format) + ".txt");
        exportTo(file, c.filter);
        EXPECT_EQ(testing::TempDir::readFile(file),
                  cli({"--format", c.format, "week", "601", "615"}))
            << c.format;
        // Commas are offered first where the decimal point is a point.
        ASSERT_EQ(modals.seen().size(), 1u);
        EXPECT_EQ(modals.seen()[0].text, cases[0].filter);
    }
}

TEST_F(WorkplaceTest, CopyPutsTheSelectedCellsOnTheClipboardAsTabSeparatedLines) {
    search("Command1", "601", "608");
    auto select = [&](int top, int left, int bottom, int right) {
        grid->selectionModel()->select(
            QItemSelection(model->index(top, left), model->index(bottom, right)),
            QItemSelectionModel::ClearAndSelect);
        grid->selectionModel()->setCurrentIndex(model->index(bottom, right),
                                                QItemSelectionModel::NoUpdate);
    };
    auto cells = [&](int top, int left, int bottom, int right, bool header) {
        QString text;
        QList<int> rows;
        if (header) rows << -1;
        for (int row = top; row <= bottom; ++row) rows << row;
        for (int row : rows) {
            QStringList line;
            for (int col = left; col <= right; ++col) {
                line << (row < 0 ? model->headerData(col, Qt::Horizontal).toString()
                                 : model->index(row, col).data().toString());
            }
            text += line.join(u'\t') + u'\n';
        }
        return text;
    };
    // A block of cells with Ctrl+C: the cells alone, as a spreadsheet pastes them.
    select(1, 1, 3, 4);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), cells(1, 1, 3, 4, false));
    // Whole rows come with the header row.
    select(0, 0, 1, 13);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), cells(0, 0, 1, 13, true));

    // The grid's menu: its entries, and Copy with Headers.
    select(2, 7, 4, 9);
    modals.menuChoices.push_back(u"Copy with Headers"_s);
    // Where the player sees the cell: clear of the frozen column that covers the left edge.
    static_cast<QTableView*>(grid)->scrollTo(model->index(3, 8));
    emit grid->customContextMenuRequested(grid->visualRect(model->index(3, 8)).center());
    EXPECT_EQ(modals.menuSeen, (QStringList{u"Copy"_s, u"Copy with Headers"_s, u"View Horse"_s,
                                            u"Export Data..."_s, u"Chart"_s}));
    EXPECT_EQ(QApplication::clipboard()->text(), cells(2, 7, 4, 9, true));
}

TEST_F(WorkplaceTest, ABlockMayStartEndOrPassInTheFrozenRaceNameColumn) {
    search("Command1", "601", "615");
    QTableView* frozen = grid->frozenColumnView();
    // Where the player sees a cell: Race Name in the frozen column, the others in the
    // grid, scrolled into view.
    auto at = [&](int row, int col) -> std::pair<QWidget*, QPoint> {
        if (col == 0) {
            return {frozen->viewport(), frozen->visualRect(model->index(row, 0)).center()};
        }
        static_cast<QTableView*>(grid)->scrollTo(model->index(row, col));
        return {grid->viewport(), grid->visualRect(model->index(row, col)).center()};
    };
    auto click = [&](int row, int col, Qt::KeyboardModifiers modifiers = {}) {
        auto [widget, point] = at(row, col);
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, point);
    };
    auto drag = [&](int fromRow, int fromCol, int toRow, int toCol) {
        auto [from, start] = at(fromRow, fromCol);
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        auto [to, end] = at(toRow, toCol);
        QTest::mouseMove(to, end);
        QTest::mouseRelease(to, Qt::LeftButton, {}, end);
    };
    auto keys = [&](Qt::Key key, int times) {
        for (int i = 0; i < times; ++i) QTest::keyClick(grid, key, Qt::ShiftModifier);
    };
    // A selection as its corners and its number of cells.
    auto block = [](const QModelIndexList& cells) {
        if (cells.isEmpty()) return std::string("nothing");
        auto [top, bottom] = std::minmax_element(
            cells.begin(), cells.end(), [](auto& a, auto& b) { return a.row() < b.row(); });
        auto [left, right] = std::minmax_element(
            cells.begin(), cells.end(), [](auto& a, auto& b) { return a.column() < b.column(); });
        return "rows " + std::to_string(top->row()) + "-" + std::to_string(bottom->row()) +
               ", columns " + std::to_string(left->column()) + "-" +
               std::to_string(right->column()) + ", " + std::to_string(cells.size()) + " cells";
    };
    auto scrollSideways = [&] {
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    };
    struct {
        const char* what;
        std::function<void()> steps;
        int top, left, bottom, right;
    } cases[] = {
        {"a drag from Race Name to the right", [&] { drag(1, 0, 3, 4); }, 1, 0, 3, 4},
        {"a drag from the right into Race Name", [&] { drag(4, 5, 2, 0); }, 2, 0, 4, 5},
        {"a drag into Race Name over columns scrolled beneath it",
         [&] {
             scrollSideways();
             drag(0, 12, 1, 0);
         },
         0, 0, 1, 12},
        {"a click on Race Name, a shift-click to the right",
         [&] {
             click(2, 0);
             click(4, 6, Qt::ShiftModifier);
         },
         2, 0, 4, 6},
        {"a click on the right, a shift-click on Race Name after scrolling",
         [&] {
             click(3, 11);
             scrollSideways();
             click(1, 0, Qt::ShiftModifier);
         },
         1, 0, 3, 11},
        {"the last click anchors, in either view",
         [&] {
             click(0, 3);
             click(2, 0);
             click(4, 2, Qt::ShiftModifier);
         },
         2, 0, 4, 2},
        {"Shift+arrows out of Race Name",
         [&] {
             click(4, 0);
             keys(Qt::Key_Right, 3);
             keys(Qt::Key_Down, 1);
         },
         4, 0, 5, 3},
        {"Shift+arrows into Race Name",
         [&] {
             click(1, 2);
             keys(Qt::Key_Left, 2);
             keys(Qt::Key_Up, 1);
         },
         0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->horizontalScrollBar()->setValue(0);
        grid->clearSelection();
        c.steps();
        EXPECT_EQ(block(grid->selectionModel()->selectedIndexes()),
                  block(QItemSelection(model->index(c.top, c.left), model->index(c.bottom, c.right))
                            .indexes()));
        // Both views show the one selection.
        EXPECT_EQ(frozen->selectionModel(), grid->selectionModel());
    }
    // What is selected is what Ctrl+C copies: Race Name with the cells to its right.
    drag(1, 0, 2, 3);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QString expected;
    for (int row = 1; row <= 2; ++row) {
        QStringList line;
        for (int col = 0; col <= 3; ++col) line << model->index(row, col).data().toString();
        expected += line.join(u'\t') + u'\n';
    }
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST_F(WorkplaceTest, HeaderClicksSortByValueAndTextIgnoringCaseEmptyRowsBelow) {
    testing::UrlCatcher urls;
    QDesktopServices::setUrlHandler(u"http"_s, &urls, "open");
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    search("Command1", "601", "650");
    const int filled = rowsWithText();
    ASSERT_GT(filled, 20);
    ASSERT_GT(model->rowCount(), filled);  // rows below the results stay empty
    const QStringList searchOrder = column(1);
    // The speed figure by value, then the other way round; empty cells last both
    // ways, and the empty rows below them.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        clickHeader(13);
        const QStringList speeds = column(13);
        QList<double> values;
        int firstEmpty = filled;
        for (int row = 0; row < filled; ++row) {
            if (speeds[row].isEmpty()) {
                firstEmpty = std::min(firstEmpty, row);
                continue;
            }
            EXPECT_LT(row, firstEmpty) << "a speed below an empty cell";
            values << speeds[row].toDouble();
        }
        EXPECT_LT(firstEmpty, filled);  // races without finishers are among them
        QList<double> expected = values;
        std::sort(expected.begin(), expected.end());
        if (order == Qt::DescendingOrder) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(values, expected);
        EXPECT_EQ(rowsWithText(), filled);
        for (int row = filled; row < model->rowCount(); ++row) {
            EXPECT_TRUE(model->index(row, 0).data().toString().isEmpty());
        }
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 13);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), order);
    }
    // Race names, in the frozen column, without regard to case.
    clickHeader(0);
    const QStringList names = column(0).mid(0, filled);
    for (int row = 1; row < filled; ++row) {
        EXPECT_LE(names[row - 1].compare(names[row], Qt::CaseInsensitive), 0) << row;
    }
    // View Horse opens the winner of the row shown.
    int row = 0;
    while (column(10)[row].isEmpty()) ++row;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(model->index(row, 3)).center());
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_TRUE(urls.opened[0].toString().endsWith(u"hossnum="_s + column(10)[row]));
    QDesktopServices::unsetUrlHandler(u"http"_s);

    // A new search lists in search order again.
    search("Command1", "601", "650");
    EXPECT_EQ(column(1), searchOrder);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), -1);
}

TEST_F(WorkplaceTest, ACutOffCellShowsItsWholeTextInATooltip) {
    search("Command1", "601", "601");
    grid->setColumnWidth(11, 25);  // owners' names cannot fit
    QApplication::processEvents();
    const QModelIndex owner = model->index(0, 11);
    const QModelIndex id = model->index(0, 1);  // a race ID fits its column
    for (const QModelIndex& index : {owner, id}) {
        QToolTip::hideText();
        const QPoint at = grid->visualRect(index).center();
        QHelpEvent tip(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &tip);
        if (index == owner) {
            EXPECT_EQ(testing::renderedTip(QToolTip::text()), index.data().toString());
        } else {
            EXPECT_NE(testing::renderedTip(QToolTip::text()), index.data().toString());
        }
    }
}

TEST_F(WorkplaceTest, ANewSearchStartsTopLeftAndGivesTheFocusBackToItsCommand) {
    search("Command1", "601", "650");
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const std::string horse = data.gradedRaces(601).front().win;
    child<QLineEdit>("Text3")->setText(QString::fromStdString(horse));
    auto* command6 = child<QPushButton>("Command6");
    command6->setFocus();
    QTest::mouseClick(command6, Qt::LeftButton);
    waitForSearch();
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    // The window's focus, which it has again once the "Done!" box is gone.
    EXPECT_EQ(window->focusWidget(), command6);
    // The next key does not reach the search term.
    QTest::keyClick(window->focusWidget(), Qt::Key_X);
    EXPECT_EQ(child<QLineEdit>("Text3")->text().toStdString(), horse);
}

TEST_F(WorkplaceTest, CtrlASelectsTheRowsWithTextAndCopiesHoldNoBlankLine) {
    search("Command1", "601", "608");
    const int listed = rowsWithText();
    ASSERT_GT(listed, 0);
    ASSERT_GT(model->rowCount(), listed);  // empty rows stand below the races
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), listed + 1);  // the header row and the races
    for (const QString& line : lines) {
        EXPECT_FALSE(line.count(u'\t') == line.size()) << "a line of bare tabs";
    }
    // A block reaching into the empty rows copies only its rows with text.
    grid->selectionModel()->select(
        QItemSelection(model->index(listed - 1, 1), model->index(listed + 3, 3)),
        QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 1);
}

}  // namespace
}  // namespace hoofmark::workplacetest
