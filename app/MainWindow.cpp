// The main window: controls at their fixed places, menus, About and Close.
#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QUrl>
#include <exception>

#include "FrozenTableView.h"
#include "GridModel.h"
#include "GridSetUp.h"
#include "MainWindowLayout.h"
#include "OutsideText.h"
#include "SearchRunner.h"
#include "ShownText.h"
#include "Version.h"
#include "WindowLocale.h"
#include "WrapButton.h"

namespace hoofmark {

namespace {

// Where the window's place and size are kept between runs.
QSettings windowSettings() {
    return QSettings(QStringLiteral("Hoofmark"), QStringLiteral("Hoofmark"));
}

// The program's icon (a horseshoe on turf), drawn at each size the desktop uses.
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/hoofmark.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

}  // namespace

// The window as the grid set-up sees it when the window opens.
class MainWindow::StartScreen final : public Screen {
  public:
    explicit StartScreen(MainWindow& window) : window_(window) {}
    std::string firstWeek() const override { return {}; }
    std::string lastWeek() const override { return {}; }
    std::string term() const override { return {}; }
    void setProgressCaption(const std::string&) override {}
    void showProgress(bool visible) override { window_.showProgress(visible); }
    void showMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> askText(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    GridStore& grid() override { return window_.store_; }

  private:
    MainWindow& window_;
};

MainWindow::MainWindow(MainWindowSettings settings, QWidget* parent)
    : QMainWindow(parent), settings_(std::move(settings)), store_(kGridStartRows) {
    setObjectName("Form1");
    resultsFolder_ = settings_.workDir;
    if (resultsFolder_.empty()) {
        // The folder chosen last time, while it is there; else where it was started.
        const QString kept = windowSettings().value(QStringLiteral("results/folder")).toString();
        std::error_code error;
        const std::filesystem::path chosen = kept.toStdU16String();
        resultsFolder_ = !kept.isEmpty() && std::filesystem::is_directory(chosen, error)
                             ? chosen
                             : std::filesystem::current_path(error);
    }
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
    buildControls(client_);
    buildMenus();
    buildGridCommands();
    client_->installEventFilter(this);
    resize(sizeHint());
    restoreGeometry(windowSettings().value(QStringLiteral("window/geometry")).toByteArray());
    store_.setNumberFormat(windowNumberFormat());
    StartScreen start(*this);
    setUpGrid(start);
}

// A search still running ends first. The model watches the grid store, a member
// that goes before the window's child objects: the model goes next.
MainWindow::~MainWindow() {
    runner_.reset();
    delete model_;
}

QString MainWindow::titleBase() const {
    QString folder = QString::fromStdU16String(resultsFolder_.u16string());
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/'))) {
        folder = QLatin1Char('~') + folder.mid(home.size());
    }
    return QStringLiteral("Hoofmark - ") + QDir::toNativeSeparators(folder);
}

void MainWindow::chooseResultsFolder() {
    if (searching_) return;
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Results Folder"),
                                          QString::fromStdU16String(resultsFolder_.u16string()));
    if (chosen.isEmpty()) return;
    resultsFolder_ = std::filesystem::path(chosen.toStdU16String());
    windowSettings().setValue(QStringLiteral("results/folder"), chosen);
    setWindowTitle(shownTitle(titleBase()));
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
    pickedRow_ = -1;
    setWindowTitle(shownTitle(titleBase()));
    // A new search lists in search order from the top-left of the grid.
    sortByColumn(-1);
    gridView_->scrollToTop();
    gridView_->horizontalScrollBar()->setValue(0);
    // The focus waits on the grid while the commands are off, rather than jumping
    // into a text box, and goes back to the command that started the search.
    searchStarter_ = focusWidget();
    gridView_->setFocus(Qt::OtherFocusReason);
    setCommandsEnabled(false);

    SearchSettings pages{
        settings_.server.toStdString(),
        resultsFolder_,
        PageClientSettings{settings_.fetchTimeout, kMaxPageBytes, settings_.readAhead},
        settings_.cacheDir,
        windowNumberFormat(),
        windowDecimalPoint()};
    SearchReports reports;
    reports.rows = [this](const GridBatch& batch) { batch.applyTo(store_); };
    reports.progressCaption = [this](const std::string& caption) {
        progressLabel_->setText(QString::fromStdString(caption));
    };
    reports.progressShown = [this](bool visible) { showProgress(visible); };
    reports.progressSteps = [this](int done, int total) {
        progress_->setMaximum(std::max(total, 1));
        progress_->setValue(std::min(done, std::max(total, 1)));
        progress_->setVisible(searching_ && progressLabel_->isVisible());
    };
    reports.message = [this](const std::string& text, const std::string& title) {
        showMessage(text, title);
    };
    reports.failure = [this](const SearchFailure& failure) {
        std::string text = failure.words;
        // A results file that is not there: most likely the wrong folder.
        if (failure.kind == LoadFailure::ResultsNotOpened) {
            text += "\n\nResults files are read from " +
                    QDir::toNativeSeparators(QString::fromStdU16String(resultsFolder_.u16string()))
                        .toStdString() +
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
    runner_->start(SearchRequest{&search, firstWeekBox_->text().toStdString(),
                                 lastWeekBox_->text().toStdString(), termBox_->text().toStdString(),
                                 fetchAgain},
                   store_);
}

void MainWindow::searchEnded(SearchEnd end, const std::string& error,
                             const std::string& stoppedAt) {
    runner_.reset();
    if (!error.empty()) {
        showProgress(false);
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
    model_->flushUpdate();
    // No row is picked after a new search: View Horse waits for the player's pick.
    pickedRow_ = -1;
    {
        QScopedValueRollback<bool> guard(showingCursor_, true);
        gridView_->selectionModel()->clear();
    }
    setCommandsEnabled(true);
    searching_ = false;
    refreshChart();
    if (searchStarter_ && searchStarter_->isEnabled() && !closeRequested_)
        searchStarter_->setFocus(Qt::OtherFocusReason);
    emit searchFinished();
    if (closeRequested_) close();
}

void MainWindow::setCommandsEnabled(bool enabled) {
    for (QPushButton* command : {weekSearchButton_, viewHorseButton_, g1SearchButton_,
                                 raceSearchButton_, trackSearchButton_, horseSearchButton_}) {
        command->setEnabled(enabled);
    }
    for (QAction* entry : std::as_const(searchEntries_)) entry->setEnabled(enabled);
    fetchAgainAction_->setEnabled(enabled && lastSearch_);
    exportAction_->setEnabled(enabled);
    resultsFolderAction_->setEnabled(enabled);
    gridView_->setHeadersClickable(enabled);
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
    if (pickedRow_ < 1 || pickedRow_ >= store_.rowCount()) {
        showMessage("Invalid Selection.  Try again", kProgramTitle);
        return;
    }
    store_.setCurrentColumn(columnIndex(Column::WinningId));
    store_.setCurrentRow(pickedRow_);
    const std::string id = store_.text();
    // Only a horse ID of plain digits goes into the address: a results file may
    // hold "-0", "5.5" or "1e-5" there.
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
        showMessage("Invalid Selection.  Try again", kProgramTitle);
        return;
    }
    // The browser is given the page without the user name and password of the
    // server setting: they are Hoofmark's to send, not the browser's to show.
    const QString address =
        QString::fromStdString(withoutCredentials(settings_.server.toStdString())) +
        QString::fromLatin1(kHorsePagePath) + QString::fromStdString(id);
    if (!QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode))) {
        const QString shown = QString::fromStdString(shownAddress(address.toStdString()));
        QMessageBox box(
            QMessageBox::NoIcon, QString::fromLatin1(kProgramTitle),
            QStringLiteral(
                "No web browser could be opened for the horse's page. Its address is:\n\n") +
                shown,
            QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
    }
}

void MainWindow::showStoreCursor() {
    QScopedValueRollback<bool> guard(showingCursor_, true);
    QItemSelectionModel* selection = gridView_->selectionModel();
    const int row = store_.currentRow();
    if (row < 1) {
        selection->clear();
        return;
    }
    // Moving the view's current cell does not scroll it, as setting the store's
    // row does not.
    const bool autoScroll = gridView_->hasAutoScroll();
    gridView_->setAutoScroll(false);
    selection->setCurrentIndex(model_->index(model_->modelRow(row), store_.currentColumn()),
                               QItemSelectionModel::ClearAndSelect);
    gridView_->setAutoScroll(autoScroll);
}

// The bar under the label shows once the search knows how many weeks it loads.
void MainWindow::showProgress(bool visible) {
    progressLabel_->setVisible(visible);
    if (!visible) progress_->hide();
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

}  // namespace hoofmark
