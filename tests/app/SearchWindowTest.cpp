// The searches and View Horse driven through the window's real widgets on the
// offscreen platform, against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>

#include "Form1.h"
#include "FrozenTableView.h"
#include "GridText.h"
#include "LocalServer.h"
#include "ModalScript.h"
#include "Numbers.h"
#include "RawServer.h"
#include "Subprocess.h"
#include "UrlCatcher.h"
#include "SystemLocale.h"
#include "WeekFixtures.h"

namespace hoofmark {

namespace {

using namespace std::chrono_literals;
using testing::UrlCatcher;
using testing::Finisher;
using testing::GradedRace;
using testing::PageRecord;

std::vector<Finisher> placed(const std::string& win, const std::string& id,
                             const std::string& place, const std::string& show) {
    return {Finisher{win, id, "97", "Owner of " + win}, Finisher{place, "11", "90", "B"},
            Finisher{show, "12", "85", "C"}};
}

GradedRace race(int record, const std::string& name, std::vector<Finisher> finishers,
                const std::string& grade = "G1") {
    PageRecord page;
    page.name = name;
    page.grade = grade;
    return GradedRace{record, page, std::move(finishers)};
}

// Every cell's text and format, and the number of rows.
struct GridPicture {
    int rows = 0;
    std::vector<std::tuple<std::string, int, std::int32_t, bool>> cells;
    bool operator==(const GridPicture&) const = default;
};

class SearchWindowTest : public ::testing::Test {
  protected:
    SearchWindowTest() {
        // Track 3 holds a race in each week; 601's third race had no finishers.
        const std::map<Number, std::vector<GradedRace>> weeks{
            {601,
             {race(1, "Derby", placed("Zenyatta", "812", "Rachel", "Blame")),
              race(32, "Oaks", placed("Rachel", "4711", "Zenyatta", "Blame"), "G2"),
              race(33, "Empty Race", {})}},
            {608, {race(35, "Derby", placed("Blame", "3", "Rachel", "Zenyatta"), "G3")}},
            {615, {race(31, "Oaks", placed("Rachel", "4711", "Blame", "Goldikova"))}},
        };
        for (const auto& [week, races] : weeks) {
            testing::WeekFiles files = testing::makeWeek(week, races);
            pages[numberText(week)] = files.page;
            dir.write(numberText(week) + ".zip", files.results);
        }
        server.http().Get("/hr/runtime/week.asp",
                          [this](const httplib::Request& request, httplib::Response& response) {
                              const std::string week = request.get_param_value("week");
                              bool cut = false;
                              {
                                  std::unique_lock lock(mutex);
                                  asked.push_back(week);
                                  if (week == heldWeek) {
                                      released.wait_for(lock, 10s, [this] { return !held; });
                                  }
                                  cut = week == cutWeek;
                              }
                              auto found = pages.find(week);
                              if (found == pages.end()) {
                                  response.status = 404;
                              } else if (cut) {
                                  // The whole page announced, half of it sent, then the
                                  // connection closed.
                                  const std::string page = found->second;
                                  response.set_content_provider(
                                      page.size(), "text/plain",
                                      [page](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write(page.data(), page.size() / 2);
                                          return false;
                                      });
                              } else {
                                  response.set_content(found->second, "text/plain");
                              }
                          });
        openWindow(kDefaultReadAhead);
    }
    // A new window that fetches `readAhead` pages at once from `address` (the
    // test's server when empty).
    void openWindow(int readAhead, const std::string& address = {}) {
        window.reset();
        window = std::make_unique<Form1>(
            Form1Settings{QString::fromStdString(address.empty() ? server.address() : address),
                          dir.path(), 5000ms, readAhead});
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    std::size_t wasAskedCount() {
        std::lock_guard lock(mutex);
        return asked.size();
    }
    bool wasAsked(const std::string& week) {
        std::lock_guard lock(mutex);
        return std::find(asked.begin(), asked.end(), week) != asked.end();
    }
    ~SearchWindowTest() override {
        release();
        window.reset();
    }

    template <class T = QWidget>
    T* child(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void type(const QString& first, const QString& last, const QString& term) {
        child<QLineEdit>("Text1")->setText(first);
        child<QLineEdit>("Text2")->setText(last);
        child<QLineEdit>("Text3")->setText(term);
    }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    GridPicture picture() {
        GridPicture shot;
        GridStore& grid = window->grid();
        shot.rows = grid.Rows();
        for (int row = 0; row < grid.Rows(); ++row) {
            for (int col = 0; col < grid.Cols(); ++col) {
                const GridStore::Cell& cell = grid.cell(row, col);
                shot.cells.emplace_back(cell.text, cell.alignment, cell.foreColor, cell.bold);
            }
        }
        return shot;
    }
    int rowsWithText() {
        int count = 0;
        for (int row = 1; row < window->grid().Rows(); ++row) {
            if (!window->grid().cell(row, 0).text.empty()) ++count;
        }
        return count;
    }
    bool label7Visible() { return child<QLabel>("Label7")->isVisible(); }
    void hold(const std::string& week) {
        std::lock_guard lock(mutex);
        heldWeek = week;
        held = true;
    }
    void cutShort(const std::string& week) {
        std::lock_guard lock(mutex);
        cutWeek = week;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
    QList<QWidget*> commands() {
        QList<QWidget*> all;
        for (const char* name :
             {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"}) {
            all << child(name);
        }
        return all;
    }
    QList<QAction*> searchEntries() {
        QList<QAction*> all;
        for (const char* name : {"mnuSearchWeek", "mnuSearchG1", "mnuSearchName", "mnuSearchHorse",
                                 "mnuSearchTrack"}) {
            all << window->findChild<QAction*>(name);
        }
        return all;
    }

    std::map<std::string, std::string> pages;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<std::string> asked;
    std::string heldWeek;
    bool held = false;
    std::string cutWeek;  // its page is sent cut short
    testing::TempDir dir;
    testing::LocalServer server;
    std::unique_ptr<Form1> window;
    testing::ModalScript modals;
};

TEST_F(SearchWindowTest, EachButtonAndItsMenuEntryGiveTheSameGrid) {
    struct {
        const char* button;
        const char* entry;
        const char* cliSearch;
        const char* term;
        int rows;
    } cases[] = {
        {"Command1", "mnuSearchWeek", "week", "", 5},
        {"Command3", "mnuSearchG1", "g1", "", 3},
        {"Command5", "mnuSearchTrack", "track", "3", 4},
        {"Command6", "mnuSearchHorse", "horse", "Zenyatta", 3},
        {"Command4", "mnuSearchName", "race", "Derby", 2},
    };
    for (const auto& c : cases) {
        type("601", "615", c.term);
        modals.clear();
        click(c.button);
        EXPECT_EQ(modals.shown(), QStringList{"Done: Done!"}) << c.button;
        EXPECT_FALSE(label7Visible()) << c.button;
        EXPECT_EQ(rowsWithText(), c.rows) << c.button;
        const GridPicture byButton = picture();

        // The command line prints the rows the window shows.
        std::ostringstream shown;
        writeGridText(window->grid(), GridTextFormat::Csv, shown);
        const testing::Finished cli = testing::runProgram(
            HOOFMARK_CLI, {"--server", server.address(), c.cliSearch, "601", "615", c.term},
            dir.path());
        EXPECT_EQ(cli.exitStatus, 0) << c.cliSearch << ": " << cli.err;
        EXPECT_EQ(cli.out, shown.str()) << c.cliSearch;
        EXPECT_GT(std::count(cli.out.begin(), cli.out.end(), '\n'), c.rows);

        window->grid().Clear();
        modals.clear();
        window->findChild<QAction*>(c.entry)->trigger();
        EXPECT_EQ(modals.shown(), QStringList{"Done: Done!"}) << c.entry;
        EXPECT_FALSE(label7Visible()) << c.entry;
        EXPECT_TRUE(picture() == byButton) << c.entry;
    }
    // The last rows on screen are the race-name search's, in the window's number
    // format.
    auto* grid = child<FrozenTableView>("Grd1");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(),
              QString::fromStdString(shownWithDecimals(601.0101f, 4, systemNumberFormat())));
    EXPECT_EQ(grid->model()->index(1, 10).data().toString(), "3");
}

TEST_F(SearchWindowTest, Label7IsHiddenAfterEveryWayASearchEnds) {
    struct {
        const char* button;
        const char* first;
        const char* last;
        const char* term;
        std::vector<std::optional<QString>> answers;
        QStringList shown;
    } cases[] = {
        {"Command1", "", "615", "", {}, {"ERROR!!: Please enter the weeks of search!"}},
        {"Command3", "601", "", "", {}, {"ERROR!!: Please enter the weeks of search!"}},
        {"Command5", "601", "615", "x", {}, {"ERROR!!: Please enter the number of a track!"}},
        {"Command6",
         "",
         "",
         "Rachel",
         {std::nullopt},
         {"First Week: Please Enter First week of search"}},
        {"Command4",
         "615",
         "601",
         "Oaks",
         {"615", "615"},
         {"ERROR!!: Invalid week selection.  Try again.",
          "First Week: Please Enter First week of search", "Week: Please Enter most recent week",
          "Done: Done!"}},
        {"Command6",
         "601",
         "622",
         "Rachel",
         {},
         {"ERROR!!: Week 622 could not be loaded from the week page " +
          QString::fromStdString(server.address()) +
          "/hr/runtime/week.asp?week=622: the game server answered with HTTP status 404 (Not "
          "Found)."}},
    };
    for (const auto& c : cases) {
        type(c.first, c.last, c.term);
        modals.clear();
        modals.answers.assign(c.answers.begin(), c.answers.end());
        click(c.button);
        EXPECT_EQ(modals.shown(), c.shown) << c.button;
        EXPECT_FALSE(label7Visible()) << c.button;
        for (QWidget* command : commands()) EXPECT_TRUE(command->isEnabled());
    }
    // The failed horse search still shows the horse's races of the weeks before.
    EXPECT_EQ(rowsWithText(), 4);
}

TEST_F(SearchWindowTest, AFailedWeekLeavesTheWindowReadyForTheNextSearchOnACleanGrid) {
    // What week 615 alone looks like in a window that never saw a failure.
    type("615", "615", "");
    click("Command1");
    ASSERT_EQ(modals.shown(), QStringList{"Done: Done!"});
    const GridPicture week615 = picture();

    const QString page608 =
        QString::fromStdString(server.address()) + "/hr/runtime/week.asp?week=608";
    const QString results608 = QString::fromStdString((dir.path() / "608.zip").string());
    const std::string results = dir.read("608.zip");
    struct {
        const char* name;
        std::function<void()> breakWeek;
        std::function<void()> mendWeek;
        QString message;  // how the message begins
    } cases[] = {
        {"page cut short", [&] { cutShort("608"); }, [&] { cutShort(""); },
         "ERROR!!: Week 608 could not be loaded from the week page " + page608 +
             ": the game server closed the connection before the whole page had arrived."},
        {"results file missing", [&] { std::filesystem::remove(dir.path() / "608.zip"); },
         [&] { dir.write("608.zip", results); },
         "ERROR!!: Week 608 could not be loaded from the results file " + results608 +
             ": it could not be opened ("},
    };
    for (const auto& c : cases) {
        // The horse's races of week 601 are listed, its name in red bold, and the
        // search ends at week 608.
        c.breakWeek();
        type("601", "615", "Zenyatta");
        modals.clear();
        click("Command6");
        ASSERT_EQ(modals.shown().size(), 1) << c.name;
        EXPECT_TRUE(modals.shown()[0].startsWith(c.message)) << modals.shown()[0].toStdString();
        EXPECT_EQ(rowsWithText(), 2) << c.name;
        EXPECT_FALSE(label7Visible()) << c.name;
        for (QWidget* command : commands()) EXPECT_TRUE(command->isEnabled()) << c.name;
        for (QAction* entry : searchEntries()) EXPECT_TRUE(entry->isEnabled()) << c.name;

        // The next search shows its own rows and nothing of the failed one.
        type("615", "615", "");
        modals.clear();
        click("Command1");
        EXPECT_EQ(modals.shown(), QStringList{"Done: Done!"}) << c.name;
        EXPECT_TRUE(picture() == week615) << c.name;

        // Mended, the week loads in the same window.
        c.mendWeek();
        type("601", "615", "Zenyatta");
        modals.clear();
        click("Command6");
        EXPECT_EQ(modals.shown(), QStringList{"Done: Done!"}) << c.name;
        EXPECT_EQ(rowsWithText(), 3) << c.name;
    }
}

TEST_F(SearchWindowTest, ViewHorseOpensTheWinnersPageOfTheRowWhereTheSelectionEnds) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    auto* grid = child<FrozenTableView>("Grd1");
    const QString page = QString::fromStdString(server.address()) +
                         "/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum=";
    const QString invalid = "Hoofmark: Invalid Selection.  Try again";

    // Before any search there is nothing to open.
    click("Command2");
    EXPECT_EQ(modals.shown(), QStringList{invalid});

    type("601", "615", "");
    click("Command1");
    // Column 0 is clicked where the user sees it, in the frozen column over the grid.
    auto clickCell = [&](int row, int col, Qt::KeyboardModifiers modifiers = {}) {
        QTableView* view = col == 0 ? grid->frozenColumnView() : grid;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(view->model()->index(row - 1, col)).center());
    };
    struct {
        int row;
        int col;
        Qt::KeyboardModifiers modifiers;
        QString opened;  // empty: the message instead
    } cases[] = {
        {2, 3, {}, page + "4711"},
        {1, 12, {}, page + "812"},
        {3, 0, {}, ""},  // a race without finishers
        {4, 5, {}, page + "3"},
        {3, 7, {}, ""},
        {1, 4, Qt::ShiftModifier, page + "812"},  // selected from row 3 up to row 1
        {9, 2, {}, ""},                           // below the results
    };
    for (const auto& c : cases) {
        modals.clear();
        catcher.opened.clear();
        clickCell(c.row, c.col, c.modifiers);
        if (c.modifiers == Qt::ShiftModifier) {
            const QModelIndexList rows = grid->selectionModel()->selectedIndexes();
            ASSERT_FALSE(rows.isEmpty());
            auto [top, bottom] = std::minmax_element(
                rows.begin(), rows.end(),
                [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
            EXPECT_EQ(top->row(), 0);
            EXPECT_EQ(bottom->row(), 2);
        }
        click("Command2");
        if (c.opened.isEmpty()) {
            EXPECT_EQ(modals.shown(), QStringList{invalid}) << c.row;
            EXPECT_TRUE(catcher.opened.isEmpty()) << c.row;
        } else {
            EXPECT_TRUE(modals.shown().isEmpty()) << c.row;
            EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(c.opened)}) << c.row;
        }
        // The current cell is the winner's ID of that row, in the store and on screen.
        EXPECT_EQ(window->grid().Row(), c.row);
        EXPECT_EQ(window->grid().Col(), 10);
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(c.row - 1, 10)) << c.row;
    }

    // Without a browser the address is shown for the user to copy.
    QDesktopServices::unsetUrlHandler("http");
    modals.clear();
    clickCell(2, 1);
    click("Command2");
    ASSERT_EQ(modals.seen().size(), 1u);
    EXPECT_EQ(modals.seen()[0].title, "Hoofmark");
    EXPECT_TRUE(modals.seen()[0].text.contains(page + "4711"));
}

TEST_F(SearchWindowTest, FetchPagesAgainRunsTheLastSearchWithPagesFromTheServer) {
    testing::TempDir cache;
    window.reset();
    window = std::make_unique<Form1>(Form1Settings{QString::fromStdString(server.address()),
                                                   dir.path(), 5000ms, 1, cache.path()});
    window->show();
    auto* fetchAgain = window->findChild<QAction*>("mnuSearchFetchAgain");
    ASSERT_NE(fetchAgain, nullptr);
    // The last entry of the Search menu.
    EXPECT_EQ(window->findChild<QMenu*>("mnuSearch")->actions().last(), fetchAgain);

    // The texts of the rows that hold any.
    auto rows = [&] {
        std::vector<std::vector<std::string>> texts;
        for (int row = 1; row < window->grid().Rows(); ++row) {
            std::vector<std::string> cells;
            for (int col = 0; col < window->grid().Cols(); ++col) {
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
    fetchAgain->trigger();
    EXPECT_EQ(wasAskedCount(), fetched + 3);
    EXPECT_EQ(rows(), found);
    EXPECT_EQ(modals.shown(), QStringList{"Done: Done!"});
}

TEST_F(SearchWindowTest, ViewHorseOpensAWinnersPageOnlyForAnIdOfPlainDigits) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    auto* grid = child<FrozenTableView>("Grd1");
    // Winners' IDs as a results file may write them; only plain digits make an
    // address.
    const char* ids[] = {"-0", "5.5", "1e-5", "4711"};
    std::vector<GradedRace> races;
    for (int i = 0; i < 4; ++i) {
        races.push_back(race(i + 1, "Race " + std::to_string(i), placed("W", ids[i], "P", "S")));
    }
    testing::WeekFiles files = testing::makeWeek(622, races);
    pages["622"] = files.page;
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
            EXPECT_EQ(modals.shown(), QStringList{"Hoofmark: Invalid Selection.  Try again"})
                << shown;
            EXPECT_TRUE(catcher.opened.isEmpty()) << shown;
        } else {
            EXPECT_EQ(catcher.opened,
                      QList<QUrl>{QUrl(QString::fromStdString(server.address()) +
                                       "/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum=4711")});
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
    pages["629"] = files.page;
    dir.write("629.zip", files.results);
    testing::RawServer oddReason("HTTP/1.1 404 " + markup + "\r\nContent-Length: 0\r\n\r\n",
                                 testing::RawServer::End::Close);
    for (const std::string& address : {server.address(), oddReason.address()}) {
        openWindow(1, address);
        modals.clear();
        type("629", "629", "");
        click("Command1");
        ASSERT_EQ(modals.seen().size(), 1u) << address;
        EXPECT_EQ(modals.seen()[0].title, "ERROR!!");
        EXPECT_TRUE(modals.seen()[0].text.contains(QString::fromStdString(markup)))
            << modals.seen()[0].text.toStdString();
        EXPECT_TRUE(modals.seen()[0].plainText) << address;
    }
    // Prompts and the labels too.
    modals.clear();
    type("", "", "Rachel");
    click("Command6");
    ASSERT_FALSE(modals.seen().empty());
    EXPECT_TRUE(modals.seen()[0].prompt);
    EXPECT_TRUE(modals.seen()[0].plainText);
    for (QLabel* label : window->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

TEST_F(SearchWindowTest, CommandsAreOffWhileASearchRunsAndEscStopsItAfterTheWeek) {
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
        hold("601");
        type("601", "615", "");
        bool checked = false;
        QTimer::singleShot(0, [&] {
            // Inside the wait for week 601's page.
            checked = true;
            for (QWidget* command : commands()) EXPECT_FALSE(command->isEnabled());
            for (QAction* entry : searchEntries()) EXPECT_FALSE(entry->isEnabled());
            EXPECT_TRUE(label7Visible());
            EXPECT_EQ(child<QLabel>("Label7")->text(), "601");
            // A second search cannot start inside the first, not even from a click
            // that slips past the disabled commands.
            EXPECT_FALSE(child<QAction>("mnuHelpAbout")->isEnabled());
            click("Command1");
            searchEntries().first()->trigger();
            emit child<QPushButton>("Command3")->clicked();
            QTest::keyClick(window.get(), Qt::Key_Escape);
            release();
        });
        click("Command1");
        EXPECT_TRUE(checked);
        // One page at a time asks for week 601 alone; read-ahead asks for the weeks
        // after it too, and the search still stops after week 601.
        EXPECT_TRUE(wasAsked("601"));
        EXPECT_EQ(wasAsked("608"), readAhead > 1);
        EXPECT_EQ(rowsWithText(), 3);  // week 601's rows, and no "Done!"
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
        EXPECT_EQ(modals.shown(), QStringList{"Done: Done!"});
        EXPECT_EQ(rowsWithText(), 5);
    }
}

TEST_F(SearchWindowTest, ClosingTheWindowDuringASearchStopsItAndCloses) {
    hold("608");
    type("601", "615", "Rachel");
    // Closed while week 608's page is awaited.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (wasAsked("608")) {
            poll.stop();
            window->close();
        }
    });
    poll.start(5);
    click("Command6");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(wasAsked("601"));
    EXPECT_TRUE(modals.shown().isEmpty());
    EXPECT_FALSE(window->searching());
}

}  // namespace
}  // namespace hoofmark

