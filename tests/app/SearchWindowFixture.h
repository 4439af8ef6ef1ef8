// The searches driven through the window's real widgets on the offscreen platform,
// against a real HTTP server on 127.0.0.1: the fixture of the window's search
// tests, and the weeks it serves.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QBrush>
#include <QDesktopServices>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>

#include "FrozenTableView.h"
#include "LocalServer.h"
#include "MainWindow.h"
#include "ModalScript.h"
#include "Numbers.h"
#include "RawServer.h"
#include "Subprocess.h"
#include "UrlCatcher.h"
#include "WeekFixtures.h"

namespace hoofmark::windowtest {

using namespace std::chrono_literals;
using testing::Finisher;
using testing::GradedRace;
using testing::PageRecord;
using testing::UrlCatcher;

// Builds three finishers; only the winner takes the given ID and an owner of "Owner of " plus its
// name, which the grid's owner tooltip is checked against, while second and third get fixed IDs.
inline std::vector<Finisher> placed(const std::string& win, const std::string& id,
                                    const std::string& place, const std::string& show) {
    return {Finisher{win, id, "97", "Owner of " + win}, Finisher{place, "11", "90", "B"},
            Finisher{show, "12", "85", "C"}};
}

// Wraps a page record of the race's name and grade (G1 unless given) with its record number and
// finishers.
inline GradedRace race(int record, const std::string& name, std::vector<Finisher> finishers,
                       const std::string& grade = "G1") {
    PageRecord page;
    page.name = name;
    page.grade = grade;
    return GradedRace{record, page, std::move(finishers)};
}

// Every cell's text and format, and the number of rows.
struct GridPicture {
    // Counts the model's rows plus one, as `picture()` puts the header row first.
    int rows = 0;
    // Each tuple holds a cell's text, alignment, RGB colour or `kDefaultColor`, and whether its
    // font is bold.
    std::vector<std::tuple<std::string, int, std::int32_t, bool>> cells;
    // The defaulted comparison matches only when the row count and every cell, in order, are
    // equal.
    bool operator==(const GridPicture&) const = default;
};

class SearchWindowTest : public ::testing::Test {
  protected:
    // Each test starts with weeks 601, 608 and 615 both served as pages and written as results
    // files, then a fresh window.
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
        // Each week's page is served under its number and its results file is written to `dir` as
        // "<week>.zip", so a search finds both.
        for (const auto& [week, races] : weeks) {
            testing::WeekFiles files = testing::makeWeek(week, races);
            servePage(numberText(week), files.page);
            dir.write(numberText(week) + ".zip", files.results);
        }
        // The handler runs on the server's threads; every request is recorded in `asked`, even for
        // weeks with no page.
        server.http().Get("/hr/runtime/week.asp", [this](const httplib::Request& request,
                                                         httplib::Response& response) {
            const std::string week = request.get_param_value("week");
            bool cut = false;
            std::optional<std::string> page;
            {
                std::unique_lock lock(mutex);
                asked.push_back(week);
                // A held week blocks until `release()` clears `held` or 10 seconds pass; the page
                // is served either way.
                if (week == heldWeek) {
                    released.wait_for(lock, 10s, [this] { return !held; });
                }
                // The cut week and the page are read under the same lock `servePage` writes with.
                cut = week == cutWeek;
                if (auto found = pages.find(week); found != pages.end()) {
                    page = found->second;
                }
            }
            // A week that has no page is answered with 404.
            if (!page) {
                response.status = 404;
            } else if (cut) {
                // The whole page announced, half of it sent, then the
                // connection closed.
                response.set_content_provider(
                    page->size(), "text/plain",
                    [page = *page](std::size_t, std::size_t, httplib::DataSink& sink) {
                        // Only half the announced length is written; returning false ends the
                        // response early, so the client gets a short body.
                        sink.write(page.data(), page.size() / 2);
                        return false;
                    });
            } else {
                response.set_content(*page, "text/plain");
            }
        });
        // The window opens last, once every page and results file is in place.
        openWindow(kDefaultReadAhead);
    }
    // The server answers `week` with `page`; its threads read the pages under the lock.
    void servePage(const std::string& week, const std::string& page) {
        std::lock_guard lock(mutex);
        pages[week] = page;
    }
    // A new window that fetches `readAhead` pages at once from `address` (the
    // test's server when empty).
    void openWindow(int readAhead, const std::string& address = {}) {
        // The old window is destroyed before the new one is made, so only one window answers
        // `findChild`.
        window.reset();
        window = std::make_unique<MainWindow>(
            MainWindowSettings{QString::fromStdString(address.empty() ? server.address() : address),
                               dir.path(), 30000ms, readAhead});
        window->show();
        window->activateWindow();
        // The tests send keys and focus changes, which need an active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Locked because the server's threads append to `asked` while the test reads it.
    std::size_t wasAskedCount() {
        std::lock_guard lock(mutex);
        return asked.size();
    }
    bool wasAsked(const std::string& week) {
        std::lock_guard lock(mutex);
        return std::find(asked.begin(), asked.end(), week) != asked.end();
    }
    ~SearchWindowTest() override {
        // A server thread still waiting on a held week is woken before the window goes, rather
        // than sitting out its 10 seconds.
        release();
        window.reset();
    }

    template <class T = QWidget>
    T* child(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        // A missing widget fails the test but still returns null, so the test goes on.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString boxText(const QString& text) { return text; }
    // Lets `type` take QStrings or C strings; C strings are read as UTF-8, as the race names with
    // accented bytes need.
    static QString boxText(const char* text) { return QString::fromUtf8(text); }
    template <class First, class Last, class Term>
    void type(const First& first, const Last& last, const Term& term) {
        child<QLineEdit>("Text1")->setText(boxText(first));
        child<QLineEdit>("Text2")->setText(boxText(last));
        child<QLineEdit>("Text3")->setText(boxText(term));
    }
    // Waits until the search running, if any, has ended: a search runs on its own
    // thread while the window's event loop goes on.
    void waitForSearch() {
        // Returns at once when no search runs, so the spy never waits 60 seconds for a signal
        // already sent.
        if (!window->searching()) return;
        QSignalSpy ended(window.get(), &MainWindow::searchFinished);
        EXPECT_TRUE(ended.wait(60000)) << "the search did not end";
    }
    // A click on a command; one that starts a search returns when it has ended.
    void click(const char* name) {
        // Read before the click: a click made while a search already runs, as from the tests'
        // timers, returns without waiting for it.
        const bool searchRunning = window->searching();
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
        if (!searchRunning) waitForSearch();
    }
    void trigger(QAction* entry) {
        // Same rule as `click`, for menu entries.
        const bool searchRunning = window->searching();
        entry->trigger();
        if (!searchRunning) waitForSearch();
    }
    // What the grid's views are given to show, header row first: each cell's text,
    // alignment, colour (-1 for the view's own) and weight, read through the model.
    GridPicture picture() {
        GridPicture shot;
        const QAbstractItemModel* model = child<FrozenTableView>("Grd1")->model();
        // For example, a model of 5 rows gives 6, the header row first.
        shot.rows = model->rowCount() + 1;
        auto add = [&shot](const QVariant& text, const QVariant& alignment, const QVariant& color,
                           const QVariant& font) {
            // The alpha byte is masked off; a cell with no colour role gets `kDefaultColor`.
            const std::int32_t rgb =
                color.isValid()
                    ? static_cast<std::int32_t>(color.value<QBrush>().color().rgb() & 0xFFFFFF)
                    : kDefaultColor;
            shot.cells.emplace_back(text.toString().toStdString(), alignment.toInt(), rgb,
                                    font.value<QFont>().bold());
        };
        for (int col = 0; col < model->columnCount(); ++col) {
            // Header cells are given no colour, so they always read as `kDefaultColor`.
            add(model->headerData(col, Qt::Horizontal, Qt::DisplayRole),
                model->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole), QVariant(),
                model->headerData(col, Qt::Horizontal, Qt::FontRole));
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int col = 0; col < model->columnCount(); ++col) {
                const QModelIndex cell = model->index(row, col);
                add(cell.data(Qt::DisplayRole), cell.data(Qt::TextAlignmentRole),
                    cell.data(Qt::ForegroundRole), cell.data(Qt::FontRole));
            }
        }
        return shot;
    }
    // Rows the view shows a race name in.
    int rowsWithText() {
        const QAbstractItemModel* model = child<FrozenTableView>("Grd1")->model();
        int count = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            // Only rows with text in the first column count, so blank rows in the grid are left
            // out.
            if (!model->index(row, 0).data().toString().isEmpty()) ++count;
        }
        return count;
    }
    bool label7Visible() { return child<QLabel>("Label7")->isVisible(); }
    void hold(const std::string& week) {
        // The server waits on this week's page until `release()`.
        std::lock_guard lock(mutex);
        heldWeek = week;
        held = true;
    }
    void cutShort(const std::string& week) {
        std::lock_guard lock(mutex);
        // That week's page is sent half-length from then on.
        cutWeek = week;
    }
    void release() {
        {
            // Cleared under the lock, then every waiting server thread is woken after it is
            // unlocked.
            std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
    QList<QWidget*> commands() {
        QList<QWidget*> all;
        for (const char* name :
             {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"}) {
            // `child` with its default type, so each command is found by name whatever widget it
            // is.
            all << child(name);
        }
        return all;
    }
    QList<QAction*> searchEntries() {
        QList<QAction*> all;
        for (const char* name : {"mnuSearchWeek", "mnuSearchG1", "mnuSearchName", "mnuSearchHorse",
                                 "mnuSearchTrack"}) {
            // Added as found, without the check `child` makes.
            all << window->findChild<QAction*>(QString::fromLatin1(name));
        }
        return all;
    }

    // Pages by week number; written by the test and read by the server's threads, both under
    // `mutex`.
    std::map<std::string, std::string> pages;
    std::mutex mutex;
    // Signalled by `release()` to wake the handler waiting on the held week.
    std::condition_variable released;
    // Every week asked for, in the order the requests took the lock.
    std::vector<std::string> asked;
    std::string heldWeek;
    bool held = false;
    std::string cutWeek;  // its page is sent cut short
    testing::TempDir dir;
    // Declared after `dir`, so it is destroyed before the folder it was set up with.
    testing::LocalServer server;
    std::unique_ptr<MainWindow> window;
    // The fixture's record of message boxes, prompts and menus, and of the file names the test
    // queues for the window's dialogs to return.
    testing::ModalScript modals;
};

}  // namespace hoofmark::windowtest
