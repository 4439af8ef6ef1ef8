// The one window of Hoofmark: week boxes, search term, the five search commands
// with their menu twins, View Horse, the progress label and the results grid. It
// owns the grid store for its whole life; each search runs on a SearchRunner.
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
#include "SearchCatalog.h"
#include "Searches.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QShortcut;

namespace hoofmark {

class ChartWindow;
class FrozenTableView;
class GridModel;

// Positions on the window are kept in twips, 15 to a pixel.
inline constexpr int kTwipsPerPixel = 15;

// Path and query of a horse's page on the game server; the horse's ID follows.
inline constexpr const char* kHorsePagePath = "/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum=";

// Where the window finds the game: the server's base address, the folder of the
// results files and the scratch file, how long a page may take and how many are
// fetched at once.
struct MainWindowSettings final {
    QString server = QString::fromStdString(gameServerAddress());
    std::filesystem::path workDir;  // empty: the current directory
    std::chrono::milliseconds fetchTimeout = kPageTimeout;
    int readAhead = readAheadSetting().value_or(kDefaultReadAhead);
    std::optional<std::filesystem::path> cacheDir = cacheDirSetting();  // none: no page cache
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
    const std::filesystem::path& resultsFolder() const { return resultsFolder_; }

    static QString aboutTitle();
    bool searching() const { return searching_; }

    // The grid's selected cells as tab-separated lines, as Copy puts them on the
    // clipboard: with the header row when asked, or when whole rows are selected.
    QString selectedCellsText(bool withHeaders) const;
    // The listed rows as CSV, in the order shown, as Export Data writes them.
    std::string exportText() const;

  signals:
    // A search ended and the window is ready for the next.
    void searchFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls(QWidget* client);
    void buildGridCommands();
    void copySelection(bool withHeaders);
    void exportData();
    void showGridMenu(QTableView* view, const QPoint& at);
    // Keys the grid takes from the window: Shift+F10 or the Menu key open its
    // menu at the current cell; Ctrl+A selects the rows that hold text.
    bool handleGridKey(QEvent* event);
    // Column -1: the rows in search order.
    void sortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    // Store rows of the rows shown, in the order shown.
    std::vector<int> rowsAsShown() const;
    void buildMenus();
    // The chart window of the rows as listed (MainWindowChart.cpp); refreshChart
    // redraws it after a search and a sort.
    void openChart();
    void refreshChart();
    void showAbout();
    void viewHorse();
    // Starts one search at a time on a worker thread with every command off; Esc
    // stops it after the week being loaded, closing the window gives up that week
    // too. With fetchAgain, every page is fetched, kept or not, and kept anew.
    void runSearch(const SearchEntry& search, bool fetchAgain = false);
    // The end of a search, as the runner reports it.
    void searchEnded(SearchEnd end, const std::string& error, const std::string& stoppedAt);
    // File > Results Folder...: the folder of the results files, remembered.
    void chooseResultsFolder();
    // "Hoofmark - ~/racing": the program and its results folder.
    QString titleBase() const;
    class StartScreen;
    void showProgress(bool visible);
    void showMessage(const std::string& text, const std::string& title);
    std::optional<std::string> askText(const std::string& message, const std::string& title);
    void setCommandsEnabled(bool enabled);
    void showStoreCursor();

    MainWindowSettings settings_;
    GridStore store_;
    GridModel* model_ = nullptr;
    std::unique_ptr<SearchRunner> runner_;  // the search running, if any
    std::filesystem::path resultsFolder_;
    // The store row the player picked, by click or keys; -1 after a new search.
    int pickedRow_ = -1;
    QAction* resultsFolderAction_ = nullptr;
    const SearchEntry* lastSearch_ = nullptr;  // what Fetch Pages Again runs
    QPointer<QWidget> searchStarter_;          // the command that started the search
    bool searching_ = false;
    bool closeRequested_ = false;
    bool showingCursor_ = false;
    QShortcut* escape_ = nullptr;
    QList<QAction*> searchEntries_;
    QAction* aboutAction_ = nullptr;
    QAction* fetchAgainAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QProgressBar* progress_ = nullptr;
    // Made the first time it is asked for.
    ChartWindow* chart_ = nullptr;
    int sortColumn_ = -1;  // -1: search order
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QWidget* client_ = nullptr;

    FrozenTableView* gridView_ = nullptr;
    QLineEdit* firstWeekBox_ = nullptr;
    QLineEdit* lastWeekBox_ = nullptr;
    QLineEdit* termBox_ = nullptr;
    QLabel* firstWeekCaption_ = nullptr;
    QLabel* lastWeekCaption_ = nullptr;
    QLabel* progressCaption_ = nullptr;
    QLabel* viewHorseCaption_ = nullptr;
    QLabel* termCaption_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* weekSearchButton_ = nullptr;
    QPushButton* viewHorseButton_ = nullptr;
    QPushButton* g1SearchButton_ = nullptr;
    QPushButton* raceSearchButton_ = nullptr;
    QPushButton* trackSearchButton_ = nullptr;
    QPushButton* horseSearchButton_ = nullptr;
};

}  // namespace hoofmark
