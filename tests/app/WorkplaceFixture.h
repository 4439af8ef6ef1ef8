// The window driven through its real widgets on the offscreen platform against
// the stand-in game server on 127.0.0.1: the fixture of the workplace tests.
#pragma once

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
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FrozenTableView.h"
#include "GameData.h"
#include "GameServer.h"
#include "GridModel.h"
#include "LocalServer.h"
#include "MainWindow.h"
#include "ModalScript.h"
#include "Subprocess.h"
#include "UrlCatcher.h"
#include "WeekFixtures.h"
#include "WrapButton.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {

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
    // A new window on the stand-in server, or on the server at `at`, fetching
    // `readAhead` pages at once, with a page cache in `cacheDir` when there is one.
    void openWindow(const std::string& at = {}, int readAhead = 4,
                    const std::optional<std::filesystem::path>& cacheDir = std::nullopt) {
        window.reset();
        window = std::make_unique<MainWindow>(
            MainWindowSettings{QString::fromStdString(at.empty() ? address() : at), dir.path(),
                               30000ms, readAhead, cacheDir});
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid = window->findChild<FrozenTableView*>(u"Grd1"_s);
        model = qobject_cast<GridModel*>(grid->model());
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
    template <class T = QWidget>
    T* child(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    void search(const char* command, const char* first, const char* last, const char* term = "") {
        child<QLineEdit>("Text1")->setText(QString::fromUtf8(first));
        child<QLineEdit>("Text2")->setText(QString::fromUtf8(last));
        child<QLineEdit>("Text3")->setText(QString::fromUtf8(term));
        QTest::mouseClick(child<QPushButton>(command), Qt::LeftButton);
        waitForSearch();
    }
    // Waits until the search running, if any, has ended.
    void waitForSearch() {
        if (!window->searching()) return;
        QSignalSpy ended(window.get(), &MainWindow::searchFinished);
        EXPECT_TRUE(ended.wait(60000)) << "the search did not end";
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
    // Export Data to `file`, with the kind of file `filter` chosen (none: the one
    // offered).
    void exportTo(const std::filesystem::path& file, const QString& filter = {}) {
        modals.clear();
        modals.fileNames.push_back(QString::fromStdString(file.string()));
        if (!filter.isEmpty()) modals.fileFilters.push_back(filter);
        child<QAction>("mnuFileWrite")->trigger();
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
    std::unique_ptr<MainWindow> window;
    FrozenTableView* grid = nullptr;
    GridModel* model = nullptr;
    testing::ModalScript modals;
};

// The game's week pages from a server that holds week 636's until the test lets
// it go (or a minute has passed): a search from 601 cannot pass week 629 before.
class HeldWeekWorkplaceTest : public WorkplaceTest {
  protected:
    HeldWeekWorkplaceTest() {
        pages.http().Get("/hr/runtime/week.asp",
                         [this](const httplib::Request& request, httplib::Response& response) {
                             const int week = std::stoi(request.get_param_value("week"));
                             if (week == 636) {
                                 std::unique_lock lock(mutex);
                                 released.wait_for(lock, 60s, [this] { return !holding; });
                             }
                             response.set_content(data.weekPage(week), "text/plain");
                         });
        openWindow(pages.address());
    }
    ~HeldWeekWorkplaceTest() override {
        release();
        window.reset();
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable released;
    bool holding = true;
    testing::LocalServer pages;
};

}  // namespace hoofmark::workplacetest
