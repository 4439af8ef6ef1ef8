// The searches and View Horse driven through the window's real widgets on the
// offscreen platform, against a real HTTP server on 127.0.0.1.
#include <QLocale>

#include "SearchWindowFixture.h"

using namespace Qt::StringLiterals;

namespace hoofmark::windowtest {
namespace {

// A field as a CSV file holds it: quoted, its quotes doubled, when it holds a
// comma, a quote or a line end.
std::string csvField(const QString& text) {
    const std::string field = text.toStdString();
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// What the grid's view shows, as CSV: the header row, then every row holding
// text, in the order shown, read through the model's display role.
std::string csvOfView(const QAbstractItemModel& model) {
    std::string csv;
    auto addLine = [&csv](const QStringList& fields) {
        for (int col = 0; col < fields.size(); ++col) {
            if (col > 0) csv += ',';
            csv += csvField(fields[col]);
        }
        csv += '\n';
    };
    QStringList header;
    for (int col = 0; col < model.columnCount(); ++col) {
        header << model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    addLine(header);
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList fields;
        bool holdsText = false;
        for (int col = 0; col < model.columnCount(); ++col) {
            fields << model.index(row, col).data(Qt::DisplayRole).toString();
            holdsText = holdsText || !fields.back().isEmpty();
        }
        if (holdsText) addLine(fields);
    }
    return csv;
}

// The texts the view shows in a row.
QStringList shownRow(const QAbstractItemModel& model, int row) {
    QStringList texts;
    for (int col = 0; col < model.columnCount(); ++col) {
        texts << model.index(row, col).data(Qt::DisplayRole).toString();
    }
    return texts;
}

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
        EXPECT_EQ(modals.shown(), QStringList{u"Done: Done!"_s}) << c.button;
        EXPECT_FALSE(label7Visible()) << c.button;
        EXPECT_EQ(rowsWithText(), c.rows) << c.button;
        const GridPicture byButton = picture();

        // The command line prints the rows the window shows.
        const std::string shown = csvOfView(*child<FrozenTableView>("Grd1")->model());
        const testing::Finished cli = testing::runProgram(
            HOOFMARK_CLI, {"--server", server.address(), c.cliSearch, "601", "615", c.term},
            dir.path());
        EXPECT_EQ(cli.exitStatus, 0) << c.cliSearch << ": " << cli.err;
        EXPECT_EQ(cli.out, shown) << c.cliSearch;
        EXPECT_GT(std::count(cli.out.begin(), cli.out.end(), '\n'), c.rows);

        window->grid().clear();
        modals.clear();
        trigger(window->findChild<QAction*>(QString::fromLatin1(c.entry)));
        EXPECT_EQ(modals.shown(), QStringList{u"Done: Done!"_s}) << c.entry;
        EXPECT_FALSE(label7Visible()) << c.entry;
        EXPECT_TRUE(picture() == byButton) << c.entry;
    }
    // The last rows on screen are the race-name search's, numbers with the
    // locale's decimal point. Week 601's first record is track 1, race 1; week
    // 608's 35th, at 15 races a track, is track 3, race 5. The speed is the
    // winner's figure 97, plus the first digit of its ID, less the last.
    const QAbstractItemModel& model = *child<FrozenTableView>("Grd1")->model();
    const QString point = QLocale::system().decimalPoint();
    EXPECT_EQ(shownRow(model, 0),
              (QStringList{u"Derby"_s, u"601"_s + point + u"0101"_s, u"Open"_s, u"3YO"_s,
                           u"8"_s + point + u"5f"_s, u"Dirt"_s, u"G1"_s, u"Zenyatta"_s, u"Rachel"_s,
                           u"Blame"_s, u"812"_s, u"Owner of Zenyatta"_s, u"250000"_s,
                           u"103"_s + point + u"0"_s}));
    EXPECT_EQ(shownRow(model, 1),
              (QStringList{u"Derby"_s, u"608"_s + point + u"0305"_s, u"Open"_s, u"3YO"_s,
                           u"8"_s + point + u"5f"_s, u"Dirt"_s, u"G3"_s, u"Blame"_s, u"Rachel"_s,
                           u"Zenyatta"_s, u"3"_s, u"Owner of Blame"_s, u"250000"_s,
                           u"97"_s + point + u"0"_s}));
    EXPECT_TRUE(shownRow(model, 2).join(u""_s).isEmpty());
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
        {"Command1", "", "615", "", {}, {u"ERROR!!: Please enter the weeks of search!"_s}},
        {"Command3", "601", "", "", {}, {u"ERROR!!: Please enter the weeks of search!"_s}},
        {"Command5", "601", "615", "x", {}, {u"ERROR!!: Please enter the number of a track!"_s}},
        {"Command6",
         "",
         "",
         "Rachel",
         {std::nullopt},
         {u"First Week: Please Enter First week of search"_s}},
        {"Command4",
         "615",
         "601",
         "Oaks",
         {u"615"_s, u"615"_s},
         {u"ERROR!!: Invalid week selection.  Try again."_s,
          u"First Week: Please Enter First week of search"_s,
          u"Week: Please Enter most recent week"_s, u"Done: Done!"_s}},
        {"Command6",
         "601",
         "622",
         "Rachel",
         {},
         {u"ERROR!!: Week 622 could not be loaded from the week page "_s +
          QString::fromStdString(server.address()) +
          u"/hr/runtime/week.asp?week=622: the game server answered with HTTP status 404 (Not "
          u"Found)."_s}},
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
    ASSERT_EQ(modals.shown(), QStringList{u"Done: Done!"_s});
    const GridPicture week615 = picture();

    const QString page608 =
        QString::fromStdString(server.address()) + u"/hr/runtime/week.asp?week=608"_s;
    const QString results608 = QString::fromStdString((dir.path() / "608.zip").string());
    const std::string results = dir.read("608.zip");
    struct {
        const char* name;
        std::function<void()> breakWeek;
        std::function<void()> mendWeek;
        QString message;  // how the message begins
    } cases[] = {
        {"page cut short", [&] { cutShort("608"); }, [&] { cutShort(""); },
         u"ERROR!!: Week 608 could not be loaded from the week page "_s + page608 +
             u": the game server closed the connection before the whole page had arrived."_s},
        {"results file missing", [&] { std::filesystem::remove(dir.path() / "608.zip"); },
         [&] { dir.write("608.zip", results); },
         u"ERROR!!: Week 608 could not be loaded from the results file "_s + results608 +
             u": it could not be opened ("_s},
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
        EXPECT_EQ(modals.shown(), QStringList{u"Done: Done!"_s}) << c.name;
        EXPECT_TRUE(picture() == week615) << c.name;

        // Mended, the week loads in the same window.
        c.mendWeek();
        type("601", "615", "Zenyatta");
        modals.clear();
        click("Command6");
        EXPECT_EQ(modals.shown(), QStringList{u"Done: Done!"_s}) << c.name;
        EXPECT_EQ(rowsWithText(), 3) << c.name;
    }
}

TEST_F(SearchWindowTest, ViewHorseOpensTheWinnersPageOfTheRowWhereTheSelectionEnds) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    auto* grid = child<FrozenTableView>("Grd1");
    const QString page = QString::fromStdString(server.address()) +
                         u"/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum="_s;
    const QString invalid = u"Hoofmark: Invalid Selection.  Try again"_s;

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
        {2, 3, {}, page + u"4711"_s},
        {1, 12, {}, page + u"812"_s},
        {3, 0, {}, u""_s},  // a race without finishers
        {4, 5, {}, page + u"3"_s},
        {3, 7, {}, u""_s},
        {1, 4, Qt::ShiftModifier, page + u"812"_s},  // selected from row 3 up to row 1
        {9, 2, {}, u""_s},                           // below the results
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
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        click("Command2");
        QApplication::processEvents();
        // The player's selection stays as it was.
        EXPECT_EQ(grid->selectionModel()->selectedIndexes(), selected) << c.row;
        if (c.opened.isEmpty()) {
            EXPECT_EQ(modals.shown(), QStringList{invalid}) << c.row;
            EXPECT_TRUE(catcher.opened.isEmpty()) << c.row;
        } else {
            EXPECT_TRUE(modals.shown().isEmpty()) << c.row;
            EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(c.opened)}) << c.row;
        }
        // The current cell is the winner's ID of that row, in the store and on screen.
        EXPECT_EQ(window->grid().currentRow(), c.row);
        EXPECT_EQ(window->grid().currentColumn(), 10);
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(c.row - 1, 10)) << c.row;
    }

    // Without a browser the address is shown for the user to copy.
    QDesktopServices::unsetUrlHandler(u"http"_s);
    modals.clear();
    clickCell(2, 1);
    click("Command2");
    ASSERT_EQ(modals.seen().size(), 1u);
    EXPECT_EQ(modals.seen()[0].title, u"Hoofmark"_s);
    EXPECT_TRUE(modals.seen()[0].text.contains(page + u"4711"_s));
}

}  // namespace
}  // namespace hoofmark::windowtest
