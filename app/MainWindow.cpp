// The main window: its parts put together, menus, the search, View Horse, About
// and Close.
#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QStringList>

#include "Columns.h"
#include "FrozenTableView.h"
#include "GridSetUp.h"
#include "HorsePage.h"
#include "ResultsFolder.h"
#include "ResultsGrid.h"
#include "RowsChart.h"
#include "SaveTarget.h"
#include "SearchControls.h"
#include "SearchRunner.h"
#include "ShownText.h"
#include "Version.h"
#include "WindowLocale.h"

namespace hoofmark {

// The window as the grid set-up sees it when the window opens.
class MainWindow::StartScreen final : public Screen {
  public:
    explicit StartScreen(MainWindow& window) : window_(window) {}
    std::string firstWeek() const override { return {}; }
    std::string lastWeek() const override { return {}; }
    std::string term() const override { return {}; }
    void setProgressCaption(const std::string&) override {}
    void showProgress(bool visible) override { window_.controls_->showProgress(visible); }
    void showMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> askText(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    GridStore& grid() override { return window_.store_; }

  private:
    MainWindow& window_;
};

MainWindow::MainWindow(MainWindowSettings settings, QWidget* parent)
    : QMainWindow(parent),
      settings_(std::move(settings)),
      store_(kGridStartRows),
      folder_(settings_.workDir) {
    setObjectName("Form1");
    setWindowTitle(shownTitle(titleBase()));
    setWindowIcon(programIcon());
    // The window's font, which every control but progressLabel_ keeps.
    setFont(sansSerif(8.25, false));
    client_ = new QWidget(this);
    client_->setObjectName("MainWindowClient");
    // The window opens at its original size, the least it takes; the grid takes
    // the room of a larger one, and the other controls keep their places.
    client_->setMinimumSize(kClientWidthTwips / kTwipsPerPixel,
                            kClientHeightTwips / kTwipsPerPixel);
    setCentralWidget(client_);
    grid_ = std::make_unique<ResultsGrid>(store_, client_);
    controls_ = new SearchControls(client_);
    controls_->orderFocusBefore(grid_->view());
    controls_->offerNames(settings_.cacheDir);
    grid_->view()->setFocus();
    connect(controls_, &SearchControls::searchClicked, this,
            [this](const SearchEntry* search) { runSearch(*search); });
    connect(controls_, &SearchControls::viewHorseClicked, this, &MainWindow::viewHorse);
    connect(controls_, &SearchControls::enterPressed, this, [this] {
        // The search whose command was used last; Search By Week(s) at first.
        runSearch(lastSearch_ ? *lastSearch_ : searchEntry(SearchKind::Week));
    });
    chart_ = new RowsChart(this, store_, *grid_);
    connect(chart_, &RowsChart::rowClicked, this, [this](int row) {
        // While a search writes the grid, the chart still shows the rows before it.
        if (!searching_) grid_->selectRow(row);
    });
    connect(grid_.get(), &ResultsGrid::sorted, this, &MainWindow::refreshChart);
    grid_->addWindowCommands = [this](QMenu& menu) {
        menu.addAction(QStringLiteral("&View Horse"), this, &MainWindow::viewHorse)
            ->setEnabled(controls_->viewHorseEnabled());
        menu.addAction(QStringLiteral("&Export Data..."), this, &MainWindow::exportData)
            ->setEnabled(exportAction_->isEnabled());
        menu.addAction(QStringLiteral("Char&t"), this, &MainWindow::openChart);
    };
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] {
        // The page in flight is given up: the search stops at once.
        if (runner_) runner_->abandon();
    });
    buildMenus();
    client_->installEventFilter(this);
    resize(sizeHint());
    restoreGeometry(windowSettings().value(QStringLiteral("window/geometry")).toByteArray());
    store_.setNumberFormat(windowNumberFormat());
    StartScreen start(*this);
    setUpGrid(start);
}

// A search still running ends first; then the grid, while its view still stands.
MainWindow::~MainWindow() {
    runner_.reset();
    grid_.reset();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) grid_->fit(client_->size());
    return QMainWindow::eventFilter(watched, event);
}

QString MainWindow::titleBase() const { return QStringLiteral("Hoofmark - ") + folder_.shown(); }

void MainWindow::chooseResultsFolder(bool firstStart) {
    if (searching_) return;
    if (firstStart ? folder_.askOnFirstStart(this) : folder_.choose(this))
        setWindowTitle(shownTitle(titleBase()));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Once, when its frame is known.
    if (placedOnScreen_) return;
    keepInsideScreen(*this);
    placedOnScreen_ = true;
    // The question comes over the window shown, after its first paint.
    if (settings_.askForFolderOnFirstStart && folder_.firstStartWithoutResults())
        QMetaObject::invokeMethod(
            this, [this] { chooseResultsFolder(true); }, Qt::QueuedConnection);
}

QString MainWindow::aboutTitle() {
    return QStringLiteral("Hoofmark Version ") + QString::fromLatin1(kVersion);
}

void MainWindow::showAbout() {
    showMessage(
        "Hoofmark was written for the players of the racing game by the Hoofmark team."
        "  Visit the Hoofmark home page for more tools.",
        aboutTitle().toStdString());
}

void MainWindow::runSearch(const SearchEntry& search, bool fetchAgain) {
    // One search at a time: the commands are off while one runs.
    if (runner_) return;
    searching_ = true;
    lastSearch_ = &search;
    setWindowTitle(shownTitle(titleBase()));
    grid_->searchStarted();
    // The focus waits on the grid while the commands are off, rather than jumping
    // into a text box, and goes back to the command that started the search.
    searchStarter_ = focusWidget();
    grid_->view()->setFocus(Qt::OtherFocusReason);
    setCommandsEnabled(false);

    SearchSettings pages{
        settings_.server.toStdString(),
        folder_.path(),
        PageClientSettings{settings_.fetchTimeout, kMaxPageBytes, settings_.readAhead},
        settings_.cacheDir,
        windowNumberFormat(),
        windowDecimalPoint()};
    SearchReports reports;
    reports.rows = [this](const GridBatch& batch) { grid_->takeRows(batch); };
    reports.progressCaption = [this](const std::string& caption) {
        controls_->setProgressCaption(QString::fromStdString(caption));
    };
    reports.progressShown = [this](bool visible) { controls_->showProgress(visible); };
    reports.progressSteps = [this](int done, int total) {
        controls_->setProgressSteps(done, total, searching_);
    };
    reports.message = [this](const std::string& text, const std::string& title) {
        showMessage(text, title);
    };
    reports.failure = [this](const SearchFailure& failure) {
        std::string text = failure.words;
        // A results file that is not there: most likely the wrong folder.
        if (failure.kind == LoadFailure::ResultsNotOpened) {
            text += "\n\nResults files are read from " + folder_.named().toStdString() +
                    ". Choose the folder that holds them with File > Results Folder...";
        }
        showMessage(text, kErrorTitle);
    };
    reports.prompt = [this](const std::string& message, const std::string& title) {
        return askText(message, title);
    };
    reports.finished = [this](SearchEnd end, const std::string& error,
                              const std::string& stoppedAt) { searchEnded(end, error, stoppedAt); };
    runner_ = std::make_unique<SearchRunner>(this, std::move(pages), std::move(reports));
    runner_->start(SearchRequest{&search, controls_->firstWeek(), controls_->lastWeek(),
                                 controls_->term(), fetchAgain},
                   store_);
}

void MainWindow::searchEnded(SearchEnd end, const std::string& error,
                             const std::string& stoppedAt) {
    runner_.reset();
    if (!error.empty()) {
        controls_->showProgress(false);
        showMessage("The search stopped: " + error, kErrorTitle);
    }
    // How many races are listed, and where a stop by Esc stopped: in the title,
    // without a box to close.
    int listed = 0;
    for (int row = 1; row < store_.rowCount(); ++row) listed += store_.rowHoldsText(row) ? 1 : 0;
    QString title = titleBase();
    if (end == SearchEnd::Stopped && !stoppedAt.empty()) {
        title += QStringLiteral(" - stopped at week ") + QString::fromStdString(stoppedAt);
    }
    title += QStringLiteral(" - %1 %2")
                 .arg(listed)
                 .arg(listed == 1 ? QStringLiteral("race") : QStringLiteral("races"));
    setWindowTitle(shownTitle(title));
    grid_->searchEnded();
    controls_->reloadNames();
    setCommandsEnabled(true);
    searching_ = false;
    // The chart of the rows is worked out aside: the window answers meanwhile.
    chart_->refreshAside(lastSearchKind());
    if (searchStarter_ && searchStarter_->isEnabled() && !closeRequested_)
        searchStarter_->setFocus(Qt::OtherFocusReason);
    emit searchFinished();
    if (closeRequested_) close();
}

void MainWindow::setCommandsEnabled(bool enabled) {
    controls_->setCommandsEnabled(enabled);
    for (QAction* entry : std::as_const(searchEntries_)) entry->setEnabled(enabled);
    fetchAgainAction_->setEnabled(enabled && lastSearch_);
    exportAction_->setEnabled(enabled);
    resultsFolderAction_->setEnabled(enabled);
    grid_->setHeadersClickable(enabled);
    // About would hold the search while it is open.
    aboutAction_->setEnabled(enabled);
    escape_->setEnabled(!enabled);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (runner_) {
        // The search gives up the page being fetched and ends at once; what it
        // still had to say is dropped, and the window closes now.
        closeRequested_ = true;
        runner_.reset();
        searching_ = false;
        setCommandsEnabled(true);
        emit searchFinished();
    }
    windowSettings().setValue(QStringLiteral("window/geometry"), saveGeometry());
    QMainWindow::closeEvent(event);
}

// View Horse: the winner's page of the row where the selection ends.
void MainWindow::viewHorse() {
    // Off while a search runs, as its button is.
    if (searching_) return;
    // The row the player picked; none after a new search.
    const int picked = grid_->pickedRow();
    if (picked < 1 || picked >= store_.rowCount()) {
        showMessage("Invalid Selection.  Try again", kProgramTitle);
        return;
    }
    grid_->moveCurrentCell(picked, columnIndex(Column::WinningId));
    const std::string id = store_.text();
    // Only a horse ID of plain digits goes into the address: a results file may
    // hold "-0", "5.5" or "1e-5" there.
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
        showMessage("Invalid Selection.  Try again", kProgramTitle);
        return;
    }
    openHorsePage(this, settings_.server, id);
}

void MainWindow::showMessage(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    // A reason phrase or a field of a file may hold markup ("<img src=...>"), which
    // is shown as it is, never rendered, loaded or clickable.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<std::string> MainWindow::askText(const std::string& message,
                                               const std::string& title) {
    QInputDialog prompt(this);
    prompt.setWindowTitle(QString::fromStdString(title));
    prompt.setLabelText(QString::fromStdString(message));
    prompt.setInputMode(QInputDialog::TextInput);
    for (QLabel* label : prompt.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    if (prompt.exec() != QDialog::Accepted) return std::nullopt;
    return prompt.textValue().toStdString();
}

void MainWindow::buildMenus() {
    auto addEntry = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        return menu;
    };

    QMenu* mnuFile = addMenu("mnuFile", QStringLiteral("&File"));
    resultsFolderAction_ =
        addEntry(mnuFile, "mnuFileResultsFolder", QStringLiteral("&Results Folder..."));
    connect(resultsFolderAction_, &QAction::triggered, this, [this] { chooseResultsFolder(); });
    exportAction_ = addEntry(mnuFile, "mnuFileWrite", QStringLiteral("&Export Data"));
    connect(exportAction_, &QAction::triggered, this, &MainWindow::exportData);
    connect(addEntry(mnuFile, "mnuFileClose", QStringLiteral("&Close")), &QAction::triggered, this,
            &QWidget::close);

    QMenu* mnuSearch = addMenu("mnuSearch", QStringLiteral("&Search"));
    for (const SearchEntry& search : kSearchCatalog) {
        QAction* entry =
            addEntry(mnuSearch, search.menuName, QString::fromLatin1(search.menuCaption));
        connect(entry, &QAction::triggered, this, [this, &search] { runSearch(search); });
        searchEntries_ << entry;
    }
    mnuSearch->addSeparator();
    connect(addEntry(mnuSearch, "mnuSearchChart", QStringLiteral("&Chart")), &QAction::triggered,
            this, &MainWindow::openChart);
    // The last search again, with every page fetched from the server rather than
    // the page cache.
    mnuSearch->addSeparator();
    fetchAgainAction_ =
        addEntry(mnuSearch, "mnuSearchFetchAgain", QStringLiteral("Fetch Pages &Again"));
    fetchAgainAction_->setEnabled(false);
    connect(fetchAgainAction_, &QAction::triggered, this, [this] {
        if (lastSearch_) runSearch(*lastSearch_, true);
    });

    QMenu* mnuHelp = addMenu("mnuHelp", QStringLiteral("&Help"));
    aboutAction_ = addEntry(mnuHelp, "mnuHelpAbout", QStringLiteral("&About"));
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::exportData() {
    if (searching_) return;
    // The three kinds a spreadsheet reads; semicolons first where the decimal
    // point is a comma, as spreadsheets there expect.
    const QString commas = QStringLiteral("CSV, comma-separated (*.csv)");
    const QString semicolons = QStringLiteral("CSV, semicolon-separated (*.csv)");
    const QString tabs = QStringLiteral("Tab-separated text (*.tsv *.txt)");
    const GridTextFormat usualCsv =
        windowDecimalPoint() == ',' ? GridTextFormat::CsvSemicolon : GridTextFormat::Csv;
    QString chosen = usualCsv == GridTextFormat::CsvSemicolon ? semicolons : commas;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Data"), QStringLiteral("hoofmark.csv"),
        QStringList{commas, semicolons, tabs}.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) return;
    GridTextFormat format = chosen == semicolons ? GridTextFormat::CsvSemicolon
                            : chosen == tabs     ? GridTextFormat::Tsv
                                                 : GridTextFormat::Csv;
    // The name's suffix says what a spreadsheet will take the file for: ".csv"
    // is CSV (the chosen kind of CSV, else the locale's), ".tsv" tab-separated;
    // any other suffix, or none, keeps the kind chosen.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("tsv")) {
        format = GridTextFormat::Tsv;
    } else if (suffix == QStringLiteral("csv") && format == GridTextFormat::Tsv) {
        format = usualCsv;
    }
    const QString failure = saveWholeFile(path, grid_->exportText(format));
    if (!failure.isEmpty()) {
        showMessage("The rows could not be written to " + path.toStdString() + " (" +
                        failure.toStdString() + ").",
                    kErrorTitle);
    }
}

SearchKind MainWindow::lastSearchKind() const {
    return lastSearch_ ? lastSearch_->kind : SearchKind::Week;
}

void MainWindow::openChart() { chart_->open(lastSearchKind()); }

void MainWindow::refreshChart() {
    // A search clears and fills the grid; the chart is drawn when it ends.
    if (!searching_) chart_->refresh(lastSearchKind());
}

}  // namespace hoofmark
