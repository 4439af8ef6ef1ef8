// The one window of Hoofmark, composed of its parts: the controls above the grid
// (SearchControls), the results grid (ResultsGrid) and the chart of its rows
// (RowsChart), with the menus, the results folder, View Horse and About. It owns
// the grid store for its whole life; each search runs on a SearchRunner.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "GridStore.h"
#include "NetSettings.h"
#include "NumberFormat.h"
#include "PageCache.h"
#include "PageClient.h"
#include "ResultsFolder.h"
#include "ResultsGrid.h"
#include "SearchCatalog.h"
#include "Searches.h"
#include "WindowLayout.h"

class QAction;
class QShortcut;

namespace hoofmark {

class ResultsGrid;
class RowsChart;
class SearchControls;

// Where the window finds the game: the server's base address, the folder of the
// results files and the scratch file, how long a page may take and how many are
// fetched at once.
struct MainWindowSettings final {
    QString server = QString::fromStdString(gameServerAddress());
    std::filesystem::path workDir;  // empty: the current directory
    std::chrono::milliseconds fetchTimeout = kPageTimeout;
    int readAhead = readAheadSetting().value_or(kDefaultReadAhead);
    std::optional<std::filesystem::path> cacheDir = cacheDirSetting();  // none: no page cache
    // On a first start whose folder holds no results file, ask once for the
    // results folder when the window is first shown (the program does; windows
    // made for tests and benchmarks do not).
    bool askForFolderOnFirstStart = false;
};

class SearchRunner;

class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(MainWindowSettings settings = MainWindowSettings(),
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The rows as the window holds them.
    GridStore& grid() { return store_; }
    // Where results files are read and weekpage.txt is written.
    const std::filesystem::path& resultsFolder() const { return folder_.path(); }

    static QString aboutTitle();
    bool searching() const { return searching_; }

    // The grid's selected cells as Copy puts them on the clipboard, and the
    // listed rows as Export Data writes them (ResultsGrid).
    QString selectedCellsText(bool withHeaders) const {
        return grid_->selectedCellsText(withHeaders);
    }
    std::string exportText() const { return grid_->exportText(); }

  signals:
    // A search ended and the window is ready for the next.
    void searchFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    void exportData();
    void openChart();
    void refreshChart();
    SearchKind lastSearchKind() const;
    void showAbout();
    void viewHorse();
    // Starts one search at a time on a worker thread with every command off; Esc
    // stops it after the week being loaded, closing the window gives up that week
    // too. With fetchAgain, every page is fetched, kept or not, and kept anew.
    void runSearch(const SearchEntry& search, bool fetchAgain = false);
    // The end of a search, as the runner reports it.
    void searchEnded(SearchEnd end, const std::string& error, const std::string& stoppedAt);
    // File > Results Folder...: the folder of the results files, remembered; on a
    // first start, after a question that says why.
    void chooseResultsFolder(bool firstStart = false);
    // "Hoofmark - ~/racing": the program and its results folder.
    QString titleBase() const;
    class StartScreen;
    void showMessage(const std::string& text, const std::string& title);
    std::optional<std::string> askText(const std::string& message, const std::string& title);
    void setCommandsEnabled(bool enabled);

    MainWindowSettings settings_;
    GridStore store_;
    std::unique_ptr<SearchRunner> runner_;  // the search running, if any
    ResultsFolder folder_;
    QWidget* client_ = nullptr;
    // The parts; the grid goes before the store it shows.
    std::unique_ptr<ResultsGrid> grid_;
    SearchControls* controls_ = nullptr;
    RowsChart* chart_ = nullptr;
    const SearchEntry* lastSearch_ = nullptr;  // what Fetch Pages Again runs
    QPointer<QWidget> searchStarter_;          // the command that started the search
    bool searching_ = false;
    bool closeRequested_ = false;
    bool placedOnScreen_ = false;
    QShortcut* escape_ = nullptr;
    QAction* resultsFolderAction_ = nullptr;
    QList<QAction*> searchEntries_;
    QAction* aboutAction_ = nullptr;
    QAction* fetchAgainAction_ = nullptr;
    QAction* exportAction_ = nullptr;
};

}  // namespace hoofmark
