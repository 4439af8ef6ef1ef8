// The window's results folder, View Horse after a new search, and the keys: what
// a player meets first when the window is started from the desktop.
#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "ResultsFolder.h"
#include "SearchWindowFixture.h"

using namespace Qt::StringLiterals;

namespace hoofmark::windowtest {
namespace {

// Started from a folder, as a menu starts it from the home folder.
struct Started final {
    explicit Started(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~Started() { std::filesystem::current_path(before); }
    std::filesystem::path before = std::filesystem::current_path();
};

TEST_F(SearchWindowTest, TheResultsFolderIsChosenRememberedAndUsed) {
    // A window given no folder, as the launcher starts it: the current directory
    // until a folder is chosen.
    testing::TempDir home;
    const Started started(home.path());
    window.reset();
    window = std::make_unique<MainWindow>(
        MainWindowSettings{QString::fromStdString(server.address()), {}, 30000ms, 1});
    window->show();
    ASSERT_EQ(window->resultsFolder(), std::filesystem::current_path());
    const bool scratchHereBefore = std::filesystem::exists("weekpage.txt");

    // A folder without results files: the failed search says where it looked and
    // how to choose another.
    testing::TempDir empty;
    modals.fileNames.push_back(QString::fromStdString(empty.path().string()));
    trigger(child<QAction>("mnuFileResultsFolder"));
    EXPECT_EQ(window->resultsFolder(), empty.path());
    type("601", "601", "");
    click("Command1");
    ASSERT_EQ(modals.seen().size(), 2u);  // the folder dialog, then the failure
    const QString failure = modals.seen()[1].text;
    EXPECT_TRUE(failure.contains(QString::fromStdString(empty.path().string())))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(u"File > Results Folder..."_s)) << failure.toStdString();

    // The folder that holds them: used, shown in the title and remembered.
    modals.clear();
    modals.fileNames.push_back(QString::fromStdString(dir.path().string()));
    trigger(child<QAction>("mnuFileResultsFolder"));
    EXPECT_EQ(window->resultsFolder(), dir.path());
    type("601", "615", "");
    click("Command1");
    EXPECT_EQ(modals.shown().last(), u"Done: Done!"_s);
    EXPECT_EQ(rowsWithText(), 5);
    EXPECT_EQ(window->windowTitle(),
              u"Hoofmark - "_s +
                  QDir::toNativeSeparators(QString::fromStdString(dir.path().string())) +
                  u" - 5 races"_s);
    EXPECT_EQ(dir.read(kScratchFileName), pages["615"] + "\r\n");
    EXPECT_EQ(std::filesystem::exists("weekpage.txt"), scratchHereBefore);

    window.reset();
    window = std::make_unique<MainWindow>(
        MainWindowSettings{QString::fromStdString(server.address()), {}, 30000ms, 1});
    EXPECT_EQ(window->resultsFolder(), dir.path());
}

TEST_F(SearchWindowTest, ARememberedResultsFolderThatIsGoneIsSaidInTheTitle) {
    const std::filesystem::path gone = dir.path() / "racing";
    testing::TempDir home;
    const Started started(home.path());
    windowSettings().setValue(u"results/folder"_s, QString::fromStdString(gone.string()));
    window.reset();
    window = std::make_unique<MainWindow>(
        MainWindowSettings{QString::fromStdString(server.address()), {}, 30000ms, 1});
    EXPECT_EQ(window->resultsFolder(), std::filesystem::current_path());
    const QString said =
        QDir::toNativeSeparators(QString::fromStdString(gone.string())) + u" is gone)"_s;
    EXPECT_TRUE(window->windowTitle().endsWith(said)) << window->windowTitle().toStdString();
    // Once another folder is chosen, the title names it alone.
    modals.fileNames.push_back(QString::fromStdString(dir.path().string()));
    trigger(child<QAction>("mnuFileResultsFolder"));
    EXPECT_FALSE(window->windowTitle().contains(u"is gone"_s))
        << window->windowTitle().toStdString();
    windowSettings().remove(u"results/folder"_s);
}

TEST_F(SearchWindowTest, AFirstStartWithoutResultsFilesAsksOnceForTheResultsFolder) {
    testing::TempDir empty;
    empty.write("weekpage.txt", "a page");
    empty.write("601.zip.part", "");
    empty.write("notes.zip", "");
    QSettings settings = windowSettings();
    // The questions a window asks once it is shown.
    auto startIn = [&](const std::filesystem::path& folder, bool asks) {
        const Started started(folder);
        window.reset();
        modals.clear();
        window = std::make_unique<MainWindow>(MainWindowSettings{
            QString::fromStdString(server.address()), {}, 30000ms, 1, std::nullopt, asks});
        window->show();
        QTest::qWait(100);
        QStringList titles;
        for (const auto& seen : modals.seen()) titles << seen.title;
        return titles;
    };

    // A folder with a results file, or a window that is told not to ask: no question.
    settings.clear();
    EXPECT_EQ(startIn(dir.path(), true), QStringList());
    EXPECT_EQ(startIn(empty.path(), false), QStringList());

    // The question says why, names the folder as plain text, and offers the folder
    // chooser; Cancel there keeps the folder the window started in.
    const QStringList questionThenChooser{u"Results Folder"_s, u"Results Folder"_s};
    EXPECT_EQ(startIn(empty.path(), true), questionThenChooser);
    ASSERT_EQ(modals.seen().size(), 2u);
    const auto& question = modals.seen()[0];
    EXPECT_TRUE(question.text.contains(
        QDir::toNativeSeparators(QString::fromStdString(empty.path().string()))))
        << question.text.toStdString();
    EXPECT_TRUE(question.plainText);
    EXPECT_EQ(question.buttons, (QStringList{u"&Choose Folder..."_s, u"&Not Now"_s}));
    EXPECT_TRUE(modals.seen()[1].prompt);  // the folder chooser, cancelled
    EXPECT_EQ(window->resultsFolder(), empty.path());
    EXPECT_FALSE(window->windowTitle().contains(u"is gone"_s));

    // Asked once: the next start, from the same folder, goes straight to work.
    EXPECT_EQ(startIn(empty.path(), true), QStringList());
    EXPECT_EQ(window->resultsFolder(), empty.path());

    // On a first start again, the folder chosen is used, shown and remembered.
    settings.clear();
    modals.fileNames.push_back(QString::fromStdString(dir.path().string()));
    EXPECT_EQ(startIn(empty.path(), true), questionThenChooser);
    EXPECT_EQ(window->resultsFolder(), dir.path());
    EXPECT_TRUE(window->windowTitle().endsWith(
        QDir::toNativeSeparators(QString::fromStdString(dir.path().string()))))
        << window->windowTitle().toStdString();
    EXPECT_EQ(startIn(empty.path(), true), QStringList());
    EXPECT_EQ(window->resultsFolder(), dir.path());

    // Started in the program's own folder (on Windows a menu starts it there,
    // under Program Files): the player's documents folder, or home folder.
    settings.clear();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir()) documents = QDir::homePath();
    startIn(QCoreApplication::applicationDirPath().toStdU16String(), false);
    EXPECT_EQ(window->resultsFolder(), std::filesystem::path(documents.toStdU16String()));
    settings.clear();
}

TEST_F(SearchWindowTest, AWindowStartedInAFolderThatIsGoneSaysSoRatherThanNamingNone) {
    // Started from a shell that stands in a folder removed since.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path gone = dir.path() / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::error_code error;
    std::filesystem::remove(gone, error);
    if (!std::filesystem::current_path(error).empty() || !error) {
        // Windows keeps no folder in use from going, or names it all the same.
        std::filesystem::current_path(before);
        GTEST_SKIP() << "a folder that is gone still has a name here";
    }
    QSettings settings(u"Hoofmark"_s, u"Hoofmark"_s);
    settings.clear();
    window.reset();
    modals.clear();
    window = std::make_unique<MainWindow>(MainWindowSettings{
        QString::fromStdString(server.address()), {}, 30000ms, 1, std::nullopt, true});
    window->show();
    QTest::qWait(100);
    std::filesystem::current_path(before);
    ASSERT_FALSE(modals.seen().empty());
    const QString question = modals.seen()[0].text;
    EXPECT_TRUE(question.contains(u"results folder, and the folder it was started in is gone."_s))
        << question.toStdString();
    EXPECT_TRUE(window->windowTitle().endsWith(u"the folder it was started in is gone"_s))
        << window->windowTitle().toStdString();
    // Another folder chosen is used and named.
    modals.fileNames.push_back(QString::fromStdString(dir.path().string()));
    trigger(child<QAction>("mnuFileResultsFolder"));
    EXPECT_EQ(window->resultsFolder(), dir.path());
    EXPECT_FALSE(window->windowTitle().contains(u"is gone"_s));
    settings.clear();
}

TEST_F(SearchWindowTest, ViewHorseWaitsForARowPickedAfterANewSearch) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    auto* grid = child<FrozenTableView>("Grd1");
    type("601", "615", "");
    click("Command1");
    // Nothing shown selected, and nothing opened.
    EXPECT_FALSE(grid->selectionModel()->hasSelection());
    modals.clear();
    click("Command2");
    EXPECT_EQ(modals.shown(), QStringList{u"Hoofmark: Invalid Selection.  Try again"_s});
    EXPECT_TRUE(catcher.opened.isEmpty());
    // A row picked with the keys counts as a click: the first row's winner.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Up);
    click("Command2");
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(catcher.opened.value(0).toString().endsWith(u"hossnum=812"_s));
    QDesktopServices::unsetUrlHandler(u"http"_s);
}

TEST_F(SearchWindowTest, EnterPressesAFocusedButtonAndShiftF10OpensTheGridsMenu) {
    type("601", "615", "");
    auto* weekSearch = child<QPushButton>("Command1");
    weekSearch->setFocus();
    QTest::keyClick(weekSearch, Qt::Key_Return);
    waitForSearch();
    EXPECT_EQ(modals.shown(), QStringList{u"Done: Done!"_s});
    EXPECT_EQ(rowsWithText(), 5);

    auto* grid = child<FrozenTableView>("Grd1");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 3));
    for (const QKeyCombination keys : {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10),
                                       QKeyCombination(Qt::NoModifier, Qt::Key_Menu)}) {
        modals.menuSeen.clear();
        QTest::keyClick(grid, keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(modals.menuSeen.contains(u"Copy with Headers"_s))
            << keys.key() << " " << modals.menuSeen.join(QLatin1Char(44)).toStdString();
    }
}

}  // namespace
}  // namespace hoofmark::windowtest
