// The window as a workplace, driven through its real widgets on the offscreen
// platform against the stand-in game server on 127.0.0.1: export, copy, sorting,
// tooltips, focus, progress, captions, a window that can grow, and updates that
// reach the view a few times a second.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <thread>

#include "Form1.h"
#include "FrozenTableView.h"
#include "GameData.h"
#include "GameServer.h"
#include "GridModel.h"
#include "ModalScript.h"
#include "Subprocess.h"
#include "UrlCatcher.h"
#include "WeekFixtures.h"
#include "WrapButton.h"

namespace hoofmark {

namespace {

using namespace std::chrono_literals;

class WorkplaceTest : public ::testing::Test {
  protected:
    explicit WorkplaceTest(gameserver::ServeOptions serve = {}) : server(data, serve) {
        port = server.bind("127.0.0.1", 0);
        listening = std::thread([this] { server.listen(); });
        for (int week : {601, 608, 615, 622, 629, 636, 643, 650}) {
            gameserver::writeResultsFiles(data, dir.path(), week, week);
        }
        openWindow();
    }
    ~WorkplaceTest() override {
        window.reset();
        server.stop();
        listening.join();
    }
    void openWindow() {
        window.reset();
        window = std::make_unique<Form1>(
            Form1Settings{QString::fromStdString(address()), dir.path(), 5000ms, 4, std::nullopt});
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid = window->findChild<FrozenTableView*>("Grd1");
        model = qobject_cast<GridModel*>(grid->model());
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
    template <class T = QWidget>
    T* child(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    void search(const char* command, const char* first, const char* last, const char* term = "") {
        child<QLineEdit>("Text1")->setText(first);
        child<QLineEdit>("Text2")->setText(last);
        child<QLineEdit>("Text3")->setText(term);
        QTest::mouseClick(child<QPushButton>(command), Qt::LeftButton);
        QApplication::processEvents();
    }
    // What the view shows in a column, top to bottom.
    QStringList column(int col) const {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, col).data().toString();
        }
        return texts;
    }
    // A click on a column's header, in whichever view shows it.
    void clickHeader(int col) {
        QHeaderView* header =
            col == 0 ? grid->frozenColumnView()->horizontalHeader() : grid->horizontalHeader();
        static_cast<QTableView*>(grid)->scrollTo(model->index(0, col));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 5, 5));
    }
    int rowsWithText() const {
        int rows = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!model->index(row, 0).data().toString().isEmpty()) ++rows;
        }
        return rows;
    }
    std::string cli(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--server", address()};
        all.insert(all.end(), args.begin(), args.end());
        return testing::runProgram(HOOFMARK_CLI, all, dir.path(), "",
                                   {{"HOOFMARK_SERVER", ""}, {"HOOFMARK_CACHE_DIR", "off"}})
            .out;
    }

    gameserver::GameData data;
    gameserver::GameServer server;
    int port = 0;
    std::thread listening;
    testing::TempDir dir;
    std::unique_ptr<Form1> window;
    FrozenTableView* grid = nullptr;
    GridModel* model = nullptr;
    testing::ModalScript modals;
};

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
            text += line.join('\t') + '\n';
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
    modals.menuChoices.push_back("Copy with Headers");
    emit grid->customContextMenuRequested(grid->visualRect(model->index(3, 8)).center());
    EXPECT_EQ(modals.menuSeen,
              (QStringList{"Copy", "Copy with Headers", "View Horse", "Export Data..."}));
    EXPECT_EQ(QApplication::clipboard()->text(), cells(2, 7, 4, 9, true));
}

TEST_F(WorkplaceTest, HeaderClicksSortByValueAndTextIgnoringCaseEmptyRowsBelow) {
    testing::UrlCatcher urls;
    QDesktopServices::setUrlHandler("http", &urls, "open");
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
    EXPECT_TRUE(urls.opened[0].toString().endsWith("hossnum=" + column(10)[row]));
    QDesktopServices::unsetUrlHandler("http");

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
            EXPECT_EQ(QToolTip::text(), index.data().toString());
        } else {
            EXPECT_NE(QToolTip::text(), index.data().toString());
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
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    // The window's focus, which it has again once the "Done!" box is gone.
    EXPECT_EQ(window->focusWidget(), command6);
    // The next key does not reach the search term.
    QTest::keyClick(window->focusWidget(), Qt::Key_X);
    EXPECT_EQ(child<QLineEdit>("Text3")->text().toStdString(), horse);
}

class SlowServerWorkplaceTest : public WorkplaceTest {
  protected:
    SlowServerWorkplaceTest() : WorkplaceTest(gameserver::ServeOptions{false, 60ms}) {}
};

TEST_F(SlowServerWorkplaceTest, ProgressShowsWeeksDoneAndAStopIsToldInTheTitle) {
    auto* progress = child<QProgressBar>("Progress");
    EXPECT_FALSE(progress->isVisible());
    QList<int> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!progress->isVisible()) return;
        EXPECT_EQ(progress->maximum(), 8);  // 601 to 650 by the week step
        if (seen.isEmpty() || seen.last() != progress->value()) seen << progress->value();
        // Esc once three weeks are in.
        if (progress->value() >= 3) QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    watch.start(5);
    search("Command1", "601", "650");
    watch.stop();
    EXPECT_FALSE(progress->isVisible());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Stopped after the week being loaded, without a box.
    EXPECT_TRUE(modals.seen().empty());
    const QString week = child<QLabel>("Label7")->text();
    EXPECT_EQ(window->windowTitle(), "Hoofmark - stopped after week " + week);
    EXPECT_GE(week.toInt(), 615);
    // The next search puts the title back.
    search("Command1", "601", "601");
    EXPECT_EQ(window->windowTitle(), "Hoofmark");
}

TEST_F(WorkplaceTest, CaptionsFitTheirBoxesAndHeadersStayPlain) {
    // Every caption whole in its box, wrapped at blanks, with the font in use.
    QList<QWidget*> captioned;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->objectName() != "Label7" && !label->text().isEmpty()) captioned << label;
    }
    for (WrapButton* button : window->findChildren<WrapButton*>()) captioned << button;
    ASSERT_EQ(captioned.size(), 5 + 6);
    for (QWidget* widget : captioned) {
        auto* label = qobject_cast<QLabel*>(widget);
        const QString text = label ? label->text() : static_cast<WrapButton*>(widget)->text();
        const QSize room =
            label ? label->contentsRect().size() : static_cast<WrapButton*>(widget)->captionRoom();
        const QFontMetrics metrics(widget->font());
        const QRect needed =
            metrics.boundingRect(QRect(QPoint(0, 0), room), Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), room.width()) << text.toStdString();
        // The last line may lose the bottom of its descenders.
        EXPECT_LE(needed.height(), room.height() + metrics.descent()) << text.toStdString();
    }
    // The header of the current column keeps its font.
    search("Command1", "601", "601");
    grid->setCurrentIndex(model->index(0, 3));
    EXPECT_FALSE(grid->horizontalHeader()->highlightSections());
    EXPECT_FALSE(grid->frozenColumnView()->horizontalHeader()->highlightSections());
    // A picture of the window for the eye, next to the test's build.
    window->grab().save(QStringLiteral("workplace-window.png"));
}

TEST_F(WorkplaceTest, TheWindowGrowsWithItsGridAndComesBackWhereItWas) {
    const QSize original = window->size();
    EXPECT_EQ(window->minimumSizeHint().expandedTo(window->minimumSize()), original);
    window->resize(original + QSize(300, 200));
    QApplication::processEvents();
    EXPECT_EQ(grid->width(), child("Form1Client")->width());
    EXPECT_EQ(grid->geometry().bottom(), child("Form1Client")->height() - 1);
    EXPECT_EQ(child("Command2")->pos(), QPoint(592, 80));  // the rest keep their places
    window->close();
    openWindow();
    EXPECT_EQ(window->size(), original + QSize(300, 200));
    // A window smaller than the original is not to be had.
    window->resize(200, 100);
    EXPECT_EQ(window->size(), original);
    QSettings(QStringLiteral("Hoofmark"), QStringLiteral("Hoofmark")).remove("window/geometry");
}

// The model's own checks of what a view relies on, through searches that grow the
// grid and shrink it again, and a sort between them.
TEST_F(WorkplaceTest, TheModelKeepsItsPromisesToTheViewsWhileTheGridGrowsAndShrinks) {
    static QStringList failures;
    failures.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.contains(QStringLiteral("FAIL!"))) failures << message;
        });
    {
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        search("Command1", "601", "650");
        const int grown = model->rowCount();
        clickHeader(13);
        search("Command6", "601", "608", data.gradedRaces(601).front().win.c_str());
        EXPECT_LT(model->rowCount(), grown);
        EXPECT_GT(rowsWithText(), 0);
        // What the view shows is the store's, role by role.
        const QModelIndex cell = model->index(0, 7);
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString().toStdString(),
                  window->grid().cell(1, 7).text);
        EXPECT_TRUE(cell.data(Qt::TextAlignmentRole).isValid());
        EXPECT_TRUE(cell.data(Qt::FontRole).isValid());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(WorkplaceTest, SearchUpdatesReachTheViewAFewTimesASecondForTheRowsWritten) {
    int updates = 0;
    int widest = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top, const QModelIndex& bottom) {
                         ++updates;
                         widest = std::max(widest, bottom.row() - top.row() + 1);
                     });
    QElapsedTimer clock;
    clock.start();
    search("Command1", "601", "650");
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(updates, 2 + elapsed / GridModel::kUpdateEveryMs) << elapsed << " ms";
    // No update reaches past the rows written.
    EXPECT_LE(widest, rowsWithText() + 1);
}

}  // namespace
}  // namespace hoofmark

