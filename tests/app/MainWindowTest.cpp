// The window as it opens, driven as real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <set>
#include <string>

#include "Columns.h"
#include "ExpectedColumns.h"
#include "FrozenTableView.h"
#include "GridModel.h"
#include "MainWindow.h"
#include "ModalScript.h"
#include "WeekFixtures.h"

using namespace Qt::StringLiterals;

namespace hoofmark {
namespace {

// Looks up a named descendant of the window and records a non-fatal failure naming it when none is
// found, still returning null so that a caller such as the places loop can skip that entry instead
// of crashing on it.
template <class T = QWidget>
T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The window's grid store counts a header row that the model leaves out, so a store of 2 rows is
// one model row; the checks below hold that offset.
TEST(MainWindowTest, GridOpensWithHeadersWidthsAndOneEmptyRow) {
    MainWindow window;
    auto* grid = child<FrozenTableView>(window, "Grd1");
    auto* model = qobject_cast<GridModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    // Fatal reporting makes the tester stop the test at the first inconsistent signal or index the
    // model gives, including while the row count is changed at the end of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(window.grid().rowCount(), 2);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->columnCount(), 14);
    for (int col = 0; col < 14; ++col) {
        const QString header = QString::fromLatin1(testing::kExpectedHeaders[col]);
        EXPECT_EQ(model->headerData(col, Qt::Horizontal).toString(), header);
        EXPECT_EQ(grid->horizontalHeader()->model()->headerData(col, Qt::Horizontal).toString(),
                  header);
        // The expected widths are in twips at 15 per pixel, divided with integer division: 1500
        // twips would give 100 pixels.
        EXPECT_EQ(grid->columnWidth(col), testing::kExpectedWidthsTwips[col] / 15) << col;
        const auto align =
            model->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Only column 0 keeps the default header alignment; every other header is centred and sits
        // on its bottom edge.
        if (col == 0) {
            EXPECT_EQ(align, Qt::AlignLeft | Qt::AlignVCenter);  // the default, general
        } else {
            EXPECT_EQ(align, Qt::AlignHCenter | Qt::AlignBottom) << col;
        }
        // The one model row of a fresh window has empty text in every one of the 14 columns.
        EXPECT_EQ(model->data(model->index(0, col)).toString(), u""_s) << col;
    }
    // Read-only.
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    // Both the model's flags and the view's triggers are checked, so neither alone can make a cell
    // editable.
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The grid's row count follows the store, through the model tester's checks.
    window.grid().setRowCount(1000);
    // A store of 1000 rows, less its header row, gives 999 model rows.
    EXPECT_EQ(model->rowCount(), 999);
    // Clearing and then setting 2 rows shrinks the model back to one empty row, so removal also
    // passes the tester's checks.
    window.grid().clear();
    window.grid().setRowCount(2);
    EXPECT_EQ(model->rowCount(), 1);
}

TEST(MainWindowTest, ControlsSitAtTheirPlacesWithTheirCaptions) {
    // Started in a folder of its own, not the program's.
    testing::TempDir started;
    // The working folder is changed only while the window is built and is put back at once, so the
    // window must take its results folder at construction; later tests run in the usual folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(started.path());
    MainWindow window;
    std::filesystem::current_path(before);
    // No folder chosen yet: the results files are where Hoofmark was started.
    EXPECT_EQ(window.resultsFolder(), started.path());
    EXPECT_TRUE(window.windowTitle().startsWith(u"Hoofmark - "_s))
        << window.windowTitle().toStdString();
    // 10935 / 15 = 729 and 8055 / 15 = 537 pixels.
    EXPECT_EQ(window.centralWidget()->size(), QSize(729, 537));  // 10935 x 8055 twips
    struct Place {
        const char* name;
        QRect geometry;  // pixels, 15 twips each
        const char* caption;
    } places[] = {
        {"Grd1", {0, 120, 729, 417}, nullptr},
        {"Text1", {72, 8, 41, 25}, ""},
        {"Text2", {72, 48, 41, 25}, ""},
        {"Text3", {264, 16, 153, 25}, ""},
        {"Label1", {8, 16, 57, 17}, "First Week"},
        {"Label2", {8, 56, 57, 17}, "Last Week"},
        {"Command1", {80, 80, 65, 33}, "Search By Week(s)"},
        {"Command2", {592, 80, 89, 33}, "View Horse"},
        {"Command3", {16, 80, 49, 33}, "G1 Only"},
        {"Command4", {304, 56, 57, 49}, "Search By Race"},
        {"Command5", {384, 56, 57, 49}, "Search By Track"},
        {"Command6", {224, 56, 57, 49}, "Search By Horse"},
        {"Label3", {504, 24, 81, 33}, "Week Currently Being Searched:"},
        {"Label5",
         {480, 72, 97, 41},
         "Opens SimSports page for winning horse                ---->"},
        {"Label6", {176, 16, 73, 25}, "Race Name/ Track ID"},
        {"Label7", {592, 24, 97, 41}, ""},
    };
    // A null caption, as for the grid, checks the geometry only.
    for (const Place& place : places) {
        QWidget* widget = child(window, place.name);
        if (!widget) continue;
        EXPECT_EQ(widget->geometry(), place.geometry) << place.name;
        if (!place.caption) continue;
        QString caption;
        // The caption comes from whichever of the three widget kinds the child turns out to be;
        // any other kind leaves it empty.
        if (auto* button = qobject_cast<QPushButton*>(widget)) caption = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) caption = edit->text();
        EXPECT_EQ(caption, QString::fromUtf8(place.caption)) << place.name;
    }

    // Label7's caption is empty, yet it must be visible and set bold at 13.5 points.
    auto* label7 = child<QLabel>(window, "Label7");
    EXPECT_TRUE(label7->isVisibleTo(&window));
    EXPECT_TRUE(label7->font().bold());
    EXPECT_DOUBLE_EQ(label7->font().pointSizeF(), 13.5);
    EXPECT_DOUBLE_EQ(child(window, "Grd1")->font().pointSizeF(), 8.25);
}

TEST(MainWindowTest, FocusStartsOnTheGridAndTabFollowsTheWindowOrder) {
    MainWindow window;
    window.show();
    window.activateWindow();
    // Without waiting for activation the focus widget may still be null when it is compared.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), child(window, "Grd1"));
    // The week boxes, the term box, the search commands left to right, View Horse,
    // the grid.
    const char* order[] = {"Text1",    "Text2",    "Text3",    "Command3", "Command1",
                           "Command6", "Command4", "Command5", "Command2", "Grd1"};
    for (const char* name : order) {
        // Each Tab goes to whatever has focus now, so the list traces the chain from the grid and
        // wraps back to it after ten presses.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child(window, name)) << name;
    }
}

TEST(MainWindowTest, MenusCarryAccessKeys) {
    MainWindow window;
    struct Entry {
        const char* name;
        const char* caption;
        bool enabled;
    } entries[] = {
        {"mnuFileAction", "&File", true},
        {"mnuFileWrite", "&Export Data", true},
        {"mnuFileClose", "&Close", true},
        {"mnuSearchAction", "&Search", true},
        {"mnuSearchWeek", "Search By &Week", true},
        {"mnuSearchG1", "Search For &G1s Only", true},
        {"mnuSearchName", "Search By Race &Name", true},
        {"mnuSearchHorse", "Search by &Horse", true},
        {"mnuSearchTrack", "Search By &Track", true},
        {"mnuSearchFetchAgain", "Fetch Pages &Again", false},  // until a search has run
        {"mnuHelpAction", "&Help", true},
        {"mnuHelpAbout", "&About", true},
    };
    for (const Entry& entry : entries) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(entry.name));
        ASSERT_NE(action, nullptr) << entry.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(entry.caption));
        EXPECT_EQ(action->isEnabled(), entry.enabled) << entry.name;
        // An empty shortcut means each entry is reached only through the access key marked by "&"
        // in its text.
        EXPECT_TRUE(action->shortcut().isEmpty()) << entry.name;
    }
}

TEST(MainWindowTest, AboutShowsItsTitleAndOneOkButton) {
    MainWindow window;
    window.show();
    // The script answers the box from its timer inside the box's own event loop, so trigger
    // returns only after the box was recorded and closed.
    testing::ModalScript modals;
    window.findChild<QAction*>(u"mnuHelpAbout"_s)->trigger();
    ASSERT_EQ(modals.seen().size(), 1u);
    const testing::ModalScript::Seen& about = modals.seen()[0];
    EXPECT_EQ(about.title, u"Hoofmark Version 3.6.0"_s);
    EXPECT_EQ(about.buttons, QStringList{u"OK"_s});
    // The about text must fit on one line, with no line break in it.
    EXPECT_FALSE(about.text.contains(u'\n'));
    EXPECT_TRUE(window.isVisible());
}

TEST(MainWindowTest, TheWindowShowsTheProgramIconAtEverySizeTheDesktopUses) {
    MainWindow window;
    const QIcon icon = window.windowIcon();
    for (int size : {16, 32, 48, 256}) {
        // Drawn at the size asked for, not scaled from another, and not blank.
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_NE(image.pixelColor(size / 2, size - 1 - size / 6).alpha(), 0) << size;
    }
    EXPECT_EQ(icon.availableSizes().size(), 7);
}

TEST(MainWindowTest, CloseEndsTheWindow) {
    MainWindow window;
    window.show();
    window.findChild<QAction*>(u"mnuFileClose"_s)->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindowTest, FirstColumnAndHeaderRowStayInViewWhenTheGridScrolls) {
    MainWindow window;
    // Row 0 of the store is the header row, so races fill rows 1 to 299 as "Race 1" to "Race 299".
    window.grid().setRowCount(300);
    for (int row = 1; row < 300; ++row) {
        ListedRace race;
        race.name = "Race " + std::to_string(row);
        window.grid().setRace(row, race);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* grid = child<FrozenTableView>(window, "Grd1");
    // The frozen view is a second view over column 0; every other column is hidden in it, so it
    // shows only the race names.
    QTableView* frozen = grid->frozenColumnView();
    EXPECT_FALSE(frozen->isColumnHidden(0));
    for (int col = 1; col < 14; ++col) EXPECT_TRUE(frozen->isColumnHidden(col)) << col;

    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    // Processing events lets the frozen view catch up with both scroll bars before it is compared.
    QApplication::processEvents();
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    // The frozen column still covers the left edge, level with the scrolled rows.
    EXPECT_TRUE(frozen->isVisible());
    // The frozen view starts just inside the grid's frame, over its left edge.
    EXPECT_EQ(frozen->geometry().left(), grid->frameWidth());
    EXPECT_EQ(frozen->columnWidth(0), grid->columnWidth(0));
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    // At the same height, the frozen view at x 5 and the grid at x 300 must show the same row, so
    // their vertical scrolling stays level.
    EXPECT_EQ(frozen->indexAt(QPoint(5, 5)).row(), grid->indexAt(QPoint(300, 5)).row());
    EXPECT_EQ(frozen->indexAt(QPoint(5, 5)).data().toString().left(5), u"Race "_s);
    // The header row is the view's header, which never scrolls away.
    EXPECT_TRUE(grid->horizontalHeader()->isVisible());

    // The keyboard cursor never hides under the frozen column.
    grid->setFocus();
    // Moving right from column 0 makes column 1 current; its cell must start at or right of the
    // frozen column's width, so the grid has scrolled it clear.
    grid->setCurrentIndex(grid->model()->index(3, 0));
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(grid->currentIndex().column(), 1);
    EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), frozen->columnWidth(0));

    // More rows keep the user's place and current cell.
    const int scrolled = grid->verticalScrollBar()->value();
    const QModelIndex current = grid->currentIndex();
    // Growing from 300 to 1200 rows must keep the current cell and the vertical scroll value in
    // both views.
    window.grid().setRowCount(1200);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), current);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), scrolled);
}

TEST(MainWindowTest, TheFrozenRaceNameNeverHidesAnotherColumnsText) {
    MainWindow window;
    window.grid().setRowCount(40);
    for (int row = 1; row < 40; ++row) {
        ListedRace race;
        race.name = "Race " + std::to_string(row);
        race.grade = "G1";
        race.winner = "Zenyatta";
        race.week = 601;
        window.grid().setRace(row, race);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* grid = child<FrozenTableView>(window, "Grd1");
    QScrollBar* sideways = grid->horizontalScrollBar();
    // Grade is looked up by its column, not by a fixed number.
    const int grade = columnIndex(Column::Grade);
    const int last = grid->model()->columnCount() - 1;

    // Wherever the grid stands sideways, a column either starts where the frozen
    // Race Name ends (or right of it) or lies wholly under it; and every column,
    // Grade too, is shown whole at some place along the way.
    std::set<int> shownWhole;
    // Run after every sideways move: the frozen edge is the frozen view's width, which must equal
    // column 0's; a column that starts left of that edge and ends right of it is a failure, and a
    // column lying wholly between the edge and the viewport's right side is counted as shown
    // whole.
    auto check = [&](const std::string& how) {
        const int frozenEdge = grid->frozenColumnView()->width();
        ASSERT_EQ(frozenEdge, grid->columnWidth(0));
        for (int col = 1; col <= last; ++col) {
            const int left = grid->columnViewportPosition(col);
            const int right = left + grid->columnWidth(col);
            EXPECT_FALSE(left < frozenEdge && right > frozenEdge)
                << how << " at " << sideways->value() << ": column " << col << " spans " << left
                << " to " << right << ", the frozen column ends at " << frozenEdge;
            if (left >= frozenEdge && right <= grid->viewport()->width()) shownWhole.insert(col);
        }
        // Grade's text, where a row shows it, is drawn clear of the frozen column.
        const QRect cell = grid->visualRect(grid->model()->index(0, grade));
        // Only when the first row's Grade cell reaches past the frozen edge and into the viewport
        // is it required to start clear of the edge and hold "G1".
        if (cell.right() >= frozenEdge && cell.left() < grid->viewport()->width()) {
            EXPECT_GE(cell.left(), frozenEdge) << how << " at " << sideways->value();
            EXPECT_EQ(grid->model()->index(0, grade).data().toString(), u"G1"_s);
        }
    };
    // The second width is 333 pixels wider, so the scroll range and page step differ; either way
    // some sideways scrolling must remain, or the loops below would test nothing.
    for (const int width : {window.width(), window.width() + 333}) {
        window.resize(width, window.height());
        QApplication::processEvents();
        ASSERT_GT(sideways->maximum(), 0) << width;
        shownWhole.clear();
        // Every position set, as a program or a test sets it, one pixel at a time.
        for (int value = 0; value <= sideways->maximum(); ++value) {
            sideways->setValue(value);
            check("set");
        }
        // The scroll bar's arrows, there and back, and its page steps.
        sideways->setValue(0);
        // The bound of 100 steps ends the loop should the value stop short of the maximum; the
        // check after it then fails.
        for (int step = 0; sideways->value() < sideways->maximum() && step < 100; ++step) {
            sideways->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            check("arrow right");
        }
        EXPECT_EQ(sideways->value(), sideways->maximum());
        for (int step = 0; sideways->value() > 0 && step < 100; ++step) {
            sideways->triggerAction(QAbstractSlider::SliderSingleStepSub);
            check("arrow left");
        }
        for (int step = 0; sideways->value() < sideways->maximum() && step < 100; ++step) {
            sideways->triggerAction(QAbstractSlider::SliderPageStepAdd);
            check("page right");
        }
        // The wheel sideways, a notch at a time, back to the start.
        for (int step = 0; sideways->value() > 0 && step < 100; ++step) {
            const QPointF at(grid->viewport()->width() / 2.0, 20);
            // An angle delta of 120 on the x axis is one wheel notch sideways; the loop expects
            // each notch to move the grid back toward 0.
            QWheelEvent notch(at, grid->viewport()->mapToGlobal(at), {}, QPoint(120, 0),
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &notch);
            check("wheel left");
        }
        EXPECT_EQ(sideways->value(), 0);
        // The slider dragged along its groove, pixel by pixel.
        sideways->setSliderDown(true);
        for (int position = 0; position <= sideways->maximum(); position += 7) {
            sideways->setSliderPosition(position);
            check("slider dragged");
        }
        sideways->setSliderDown(false);
        // With last = columnCount - 1, every column from 1 to last must have been shown whole at
        // some point over all the moves at this width.
        EXPECT_EQ(static_cast<int>(shownWhole.size()), last) << width;
        // The keys: each column in turn, left to right, in view and clear of Race Name.
        sideways->setValue(0);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Each Right key makes the next column current, and its cell must lie between the frozen
        // column's width and the viewport's right side.
        for (int col = 1; col <= last; ++col) {
            QTest::keyClick(grid, Qt::Key_Right);
            ASSERT_EQ(grid->currentIndex().column(), col);
            check("key right");
            const QRect current = grid->visualRect(grid->currentIndex());
            EXPECT_GE(current.left(), grid->columnWidth(0)) << col;
            EXPECT_LT(current.right(), grid->viewport()->width()) << col;
        }
        // Walking back with Left down to column 1 must keep each current cell clear of the frozen
        // column as well.
        for (int col = last - 1; col >= 1; --col) {
            QTest::keyClick(grid, Qt::Key_Left);
            check("key left");
            EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), grid->columnWidth(0)) << col;
        }
    }
}

}  // namespace
}  // namespace hoofmark
