// The one window of Hoofmark: week boxes, search term, the five search commands
// with their menu twins, View Horse, the progress label and the results grid. It
// owns the week tables and the grid store for its whole life.
#pragma once

#include <QMainWindow>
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
#include "Screen.h"
#include "Searches.h"
#include "WeekLoader.h"
#include "WeekTables.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QShortcut;

namespace hoofmark {

class FrozenTableView;
class GridModel;

// Positions on the window are kept in twips, 15 to a pixel.
inline constexpr int kTwipsPerPixel = 15;

// Path and query of a horse's page on the game server; the horse's ID follows.
inline constexpr const char* kHorsePagePath = "/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum=";

// Where the window finds the game: the server's base address, the folder of the
// results files and the scratch file, how long a page may take and how many are
// fetched at once.
struct Form1Settings final {
    QString server = QString::fromStdString(gameServerAddress());
    std::filesystem::path workDir;  // empty: the current directory
    std::chrono::milliseconds fetchTimeout = kPageTimeout;
    int readAhead = readAheadSetting().value_or(kDefaultReadAhead);
    std::optional<std::filesystem::path> cacheDir = cacheDirSetting();  // none: no page cache
};

class Form1 final : public QMainWindow, public Screen {
    Q_OBJECT
  public:
    explicit Form1(Form1Settings settings = Form1Settings(), QWidget* parent = nullptr);
    ~Form1() override;

    // Screen
    std::string text1() const override;
    std::string text2() const override;
    std::string text3() const override;
    void setProgressCaption(const std::string& caption) override;
    void setProgressVisible(bool visible) override;
    void setProgressSteps(int done, int total) override;
    void showMessage(const std::string& text, const std::string& title) override;
    std::optional<std::string> askText(const std::string& message,
                                       const std::string& title) override;
    GridStore& grid() override { return store_; }

    WeekTables& tables() { return *tables_; }

    static QString aboutTitle();
    bool searching() const { return searching_; }

    // The grid's selected cells as tab-separated lines, as Copy puts them on the
    // clipboard: with the header row when asked, or when whole rows are selected.
    QString selectedCellsText(bool withHeaders) const;
    // The listed rows as CSV, in the order shown, as Export Data writes them.
    std::string exportText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls(QWidget* client);
    void buildGridCommands();
    void copySelection(bool withHeaders);
    void exportData();
    void showGridMenu(QTableView* view, const QPoint& at);
    // Column -1: the rows in search order.
    void sortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    // Store rows of the rows shown, in the order shown.
    std::vector<int> rowsAsShown() const;
    void buildMenus();
    void Form_Load();
    void mnuHelpAbout_Click();
    void Command2_Click();
    // Runs one search at a time with every command off; Esc stops it after the
    // week being loaded, closing the window gives up that week too.
    // With fetchAgain, every page is fetched, kept or not, and kept anew.
    void runSearch(SearchEnd (*search)(SearchScope&), bool fetchAgain = false);
    void setCommandsEnabled(bool enabled);
    void showStoreCursor();

    Form1Settings settings_;
    std::unique_ptr<WeekTables> tables_;
    GridStore store_;
    GridModel* model_ = nullptr;
    hoofmark::PageClient Inet1;
    CachedPages pages_;
    WeekLoader loader_;
    SearchEnd (*lastSearch_)(SearchScope&) = nullptr;  // what Fetch Pages Again runs
    bool searching_ = false;
    bool stopRequested_ = false;
    bool closeRequested_ = false;
    bool showingCursor_ = false;
    QShortcut* escape_ = nullptr;
    QList<QAction*> searchEntries_;
    QAction* mnuHelpAbout_ = nullptr;
    QAction* mnuSearchFetchAgain_ = nullptr;
    QAction* mnuFileWrite_ = nullptr;
    QProgressBar* progress_ = nullptr;
    int sortColumn_ = -1;  // -1: search order
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QWidget* client_ = nullptr;
    qint64 lastEvents_ = 0;  // when the window last handled its events in a search

    FrozenTableView* Grd1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
};

}  // namespace hoofmark
