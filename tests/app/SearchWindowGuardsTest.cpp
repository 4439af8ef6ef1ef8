// What guards a search in the window: pages fetched again, addresses only of plain
// digits, outside text shown as text, commands off while a search runs, Esc, and
// closing the window during a search.
#include <QHeaderView>

#include "SearchWindowFixture.h"

using namespace Qt::StringLiterals;

namespace hoofmark::windowtest {
namespace {

TEST_F(SearchWindowTest, FetchPagesAgainRunsTheLastSearchWithPagesFromTheServer) {
    testing::TempDir cache;
    window.reset();
    window = std::make_unique<MainWindow>(MainWindowSettings{
        QString::fromStdString(server.address()), dir.path(), 30000ms, 1, cache.path()});
    window->show();
    auto* fetchAgain = window->findChild<QAction*>(u"mnuSearchFetchAgain"_s);
    ASSERT_NE(fetchAgain, nullptr);
    // The last entry of the Search menu.
    EXPECT_EQ(window->findChild<QMenu*>(u"mnuSearch"_s)->actions().last(), fetchAgain);

    // The texts of the rows that hold any.
    auto rows = [&] {
        std::vector<std::vector<std::string>> texts;
        for (int row = 1; row < window->grid().rowCount(); ++row) {
            std::vector<std::string> cells;
            for (int col = 0; col < window->grid().columnCount(); ++col) {
                cells.push_back(window->grid().cell(row, col).text);
            }
            if (!cells[0].empty()) texts.push_back(cells);
        }
        return texts;
    };
    type("601", "615", "Rachel");
    click("Command6");
    const auto found = rows();
    ASSERT_FALSE(found.empty());
    const std::size_t fetched = wasAskedCount();
    EXPECT_EQ(fetched, 3u);
    EXPECT_TRUE(fetchAgain->isEnabled());
    // Searched again: from the cache.
    click("Command6");
    EXPECT_EQ(wasAskedCount(), fetched);
    EXPECT_EQ(rows(), found);
    // The horse search again, its pages from the server, the same rows.
    modals.clear();
    trigger(fetchAgain);
    EXPECT_EQ(wasAskedCount(), fetched + 3);
    EXPECT_EQ(rows(), found);
    EXPECT_EQ(modals.shown(), QStringList{u"Done: Done!"_s});
}

TEST_F(SearchWindowTest, ViewHorseOpensAWinnersPageOnlyForAnIdOfPlainDigits) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    auto* grid = child<FrozenTableView>("Grd1");
    // Winners' IDs as a results file may write them; only plain digits make an
    // address.
    const char* ids[] = {"-0", "5.5", "1e-5", "4711"};
    std::vector<GradedRace> races;
    for (int i = 0; i < 4; ++i) {
        races.push_back(race(i + 1, "Race " + std::to_string(i), placed("W", ids[i], "P", "S")));
    }
    testing::WeekFiles files = testing::makeWeek(622, races);
    servePage("622", files.page);
    dir.write("622.zip", files.results);
    type("622", "622", "");
    click("Command1");
    ASSERT_EQ(rowsWithText(), 4);
    for (int row = 1; row <= 4; ++row) {
        modals.clear();
        catcher.opened.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row - 1, 3)).center());
        click("Command2");
        const std::string shown = window->grid().cell(row, 10).text;
        if (row < 4) {
            EXPECT_EQ(modals.shown(), QStringList{u"Hoofmark: Invalid Selection.  Try again"_s})
                << shown;
            EXPECT_TRUE(catcher.opened.isEmpty()) << shown;
        } else {
            EXPECT_EQ(
                catcher.opened,
                QList<QUrl>{QUrl(QString::fromStdString(server.address()) +
                                 u"/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum=4711"_s)});
        }
    }
}

TEST_F(SearchWindowTest, OutsideTextInAMessageIsShownAsItIsNeverAsMarkup) {
    // A number field of a results file, and a reason phrase, that Qt would read
    // as an image of /dev/zero if it took them for rich text.
    const std::string markup = "<img src=/dev/zero><a href=x>click</a>";
    testing::WeekFiles files =
        testing::makeWeek(629, {race(1, "Derby", placed("Zenyatta", "812", "Rachel", "Blame"))});
    files.results.replace(files.results.find("812"), 3, markup);
    servePage("629", files.page);
    dir.write("629.zip", files.results);
    testing::RawServer oddReason("HTTP/1.1 404 " + markup + "\r\nContent-Length: 0\r\n\r\n",
                                 testing::RawServer::End::Close);
    for (const std::string& address : {server.address(), oddReason.address()}) {
        openWindow(1, address);
        modals.clear();
        type("629", "629", "");
        click("Command1");
        ASSERT_EQ(modals.seen().size(), 1u) << address;
        EXPECT_EQ(modals.seen()[0].title, u"ERROR!!"_s);
        EXPECT_TRUE(modals.seen()[0].text.contains(QString::fromStdString(markup)))
            << modals.seen()[0].text.toStdString();
        EXPECT_TRUE(modals.seen()[0].plainText) << address;
    }
    // Prompts and the labels too.
    modals.clear();
    type(u""_s, "", "Rachel");
    click("Command6");
    ASSERT_FALSE(modals.seen().empty());
    EXPECT_TRUE(modals.seen()[0].prompt);
    EXPECT_TRUE(modals.seen()[0].plainText);
    for (QLabel* label : window->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

TEST_F(SearchWindowTest, CommandsAreOffWhileASearchRunsAndEscGivesUpThePageAtOnce) {
    // Pages fetched ahead change nothing of what a stopped search shows or saves.
    std::optional<GridPicture> oneAtATime;
    std::string savedOneAtATime;
    for (int readAhead : {1, kDefaultReadAhead}) {
        SCOPED_TRACE(readAhead);
        openWindow(readAhead);
        modals.clear();
        {
            std::lock_guard lock(mutex);
            asked.clear();
        }
        // Week 608's page never comes while the search runs.
        hold("608");
        type("601", "615", "");
        bool checked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Inside the wait for week 608's page.
            if (checked || !wasAsked("608") || child<QLabel>("Label7")->text() != u"608"_s) return;
            checked = true;
            for (QWidget* command : commands()) EXPECT_FALSE(command->isEnabled());
            for (QAction* entry : searchEntries()) EXPECT_FALSE(entry->isEnabled());
            EXPECT_TRUE(label7Visible());
            EXPECT_EQ(child<QLabel>("Label7")->text(), u"608"_s);
            // A second search cannot start inside the first, not even from a click
            // that slips past the disabled commands.
            EXPECT_FALSE(child<QAction>("mnuHelpAbout")->isEnabled());
            click("Command1");
            searchEntries().first()->trigger();
            emit child<QPushButton>("Command3")->clicked();
            // Esc gives up the page the server holds: the search ends at once.
            QTest::keyClick(window.get(), Qt::Key_Escape);
        });
        poll.start(5);
        const auto started = std::chrono::steady_clock::now();
        click("Command1");
        poll.stop();
        release();
        EXPECT_TRUE(checked);
        // The server held the page for seconds; the search ended long before.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        // One page at a time asks for week 608 after 601; read-ahead asks for 615
        // too, and the search still stops at week 608.
        EXPECT_EQ(wasAsked("615"), readAhead > 1);
        EXPECT_EQ(rowsWithText(), 3);  // week 601's rows, and no "Done!"
        EXPECT_TRUE(window->windowTitle().endsWith(u" - stopped at week 608 - 3 races"_s))
            << window->windowTitle().toStdString();
        // No row is shown picked after a stop either, and the grid shows its top.
        QApplication::processEvents();
        EXPECT_FALSE(child<FrozenTableView>("Grd1")->selectionModel()->hasSelection());
        EXPECT_TRUE(modals.shown().isEmpty());
        EXPECT_FALSE(label7Visible());
        for (QWidget* command : commands()) EXPECT_TRUE(command->isEnabled());
        for (QAction* entry : searchEntries()) EXPECT_TRUE(entry->isEnabled());
        const std::string saved = dir.read(kScratchFileName);
        EXPECT_EQ(saved, pages["601"] + "\r\n");
        if (!oneAtATime) {
            oneAtATime = picture();
            savedOneAtATime = saved;
        } else {
            EXPECT_TRUE(picture() == *oneAtATime);
            EXPECT_EQ(saved, savedOneAtATime);
        }

        // The next search runs to its end.
        click("Command1");
        EXPECT_EQ(modals.shown(), QStringList{u"Done: Done!"_s});
        EXPECT_EQ(rowsWithText(), 5);
    }
}

TEST_F(SearchWindowTest, NothingDoneInTheWindowWhileASearchRunsChangesIt) {
    type("601", "615", "Rachel");
    click("Command6");
    const GridPicture undisturbed = picture();
    const QStringList boxesUndisturbed = modals.shown();
    ASSERT_EQ(boxesUndisturbed, QStringList{u"Done: Done!"_s});

    modals.clear();
    {
        std::lock_guard lock(mutex);
        asked.clear();
    }
    hold("608");
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done || !wasAsked("608")) return;
        done = true;
        // Every command, clicked and signalled past its disabled button; every
        // menu entry but Close; a header click; and other texts in the boxes.
        for (const char* name :
             {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"}) {
            click(name);
            emit child<QPushButton>(name)->clicked();
        }
        for (QAction* entry : window->findChildren<QAction*>()) {
            if (entry->objectName() != u"mnuFileClose"_s) entry->trigger();
        }
        auto* grid = child<FrozenTableView>("Grd1");
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(3) + 5, 5));
        type("993", "1010", "Blame");
        release();
    });
    poll.start(5);
    type("601", "615", "Rachel");
    click("Command6");
    poll.stop();
    EXPECT_TRUE(done);
    EXPECT_TRUE(picture() == undisturbed);
    EXPECT_EQ(modals.shown(), boxesUndisturbed);
    std::lock_guard lock(mutex);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"601", "608", "615"}));
}

TEST_F(SearchWindowTest, ClosingTheWindowDuringASearchStopsItAndClosesAtOnce) {
    hold("608");
    type("601", "615", "Rachel");
    // Closed while week 608's page is awaited, which the server holds for seconds:
    // the window is gone when close returns, the search with it.
    bool closedAtOnce = false;
    QString titleAtClose;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (wasAsked("608")) {
            poll.stop();
            window->close();
            closedAtOnce = !window->isVisible() && !window->searching();
            titleAtClose = window->windowTitle();
        }
    });
    poll.start(5);
    click("Command6");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(wasAsked("601"));
    EXPECT_TRUE(modals.shown().isEmpty());
    EXPECT_TRUE(closedAtOnce);
    EXPECT_FALSE(window->searching());
    // What the search still had to say when it was given up is dropped: no end
    // of it is told in the title afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->windowTitle(), titleAtClose);
}

TEST_F(SearchWindowTest, EnterInABoxRunsTheLastSearchAndTheFocusedGridShowsItsCell) {
    auto enter = [this](const char* box) {
        QTest::keyClick(child<QLineEdit>(box), Qt::Key_Return);
        waitForSearch();
    };
    // Search By Week(s) before any command was used: every graded race.
    type("601", "615", "");
    enter("Text1");
    EXPECT_EQ(rowsWithText(), 5);
    // Then the command used last: G1 Only leaves out the G2 and G3 races.
    click("Command3");
    EXPECT_EQ(rowsWithText(), 3);
    child<QLineEdit>("Text1")->setText(u"608"_s);
    enter("Text3");
    EXPECT_EQ(rowsWithText(), 1);

    // The grid that takes the focus shows its current cell, and picks no row.
    auto* grid = child<FrozenTableView>("Grd1");
    EXPECT_FALSE(grid->currentIndex().isValid());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    grid->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
    modals.clear();
    click("Command2");
    EXPECT_EQ(modals.shown(), QStringList{u"Hoofmark: Invalid Selection.  Try again"_s});
}

}  // namespace
}  // namespace hoofmark::windowtest
