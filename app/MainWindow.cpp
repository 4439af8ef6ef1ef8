// The main window: controls at their fixed places, menus, About and Close.
#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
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

MainWindow::MainWindow(MainWindowSettings settings, QWidget* parent)
    : QMainWindow(parent),
      settings_(std::move(settings)),
      tables_(std::make_unique<WeekTables>()),
      store_(kGridStartRows, kGridCols),
      pageClient_(PageClientSettings{settings_.fetchTimeout, kMaxPageBytes, settings_.readAhead,
                                     // The window keeps painting and answering while pages
                                     // arrive.
                                     [] { QCoreApplication::processEvents(); }}),
      pages_(pageClient_, settings_.cacheDir),
      loader_(
          pages_, settings_.server.toStdString(), settings_.workDir,
          [this](const std::string& caption) { setProgressCaption(caption); },
          windowDecimalPoint()) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Hoofmark"));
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
    setUpGrid(*this);
}

// The model watches the grid store, a member that goes before the window's child
// objects: the model goes first.
MainWindow::~MainWindow() { delete model_; }

QString MainWindow::aboutTitle() { return QStringLiteral("Hoofmark Version 3.2.525"); }

void MainWindow::showAbout() {
    showMessage(
        "Hoofmark was written for the players of the racing game by the Hoofmark team."
        "  Visit the Hoofmark home page for more tools.",
        aboutTitle().toStdString());
}

void MainWindow::runSearch(SearchEnd (*search)(SearchScope&), bool fetchAgain) {
    // Clicks reach the window while a week is fetched; one search runs at a time.
    if (searching_) return;
    searching_ = true;
    stopRequested_ = false;
    lastSearch_ = search;
    pages_.setFetchAgain(fetchAgain);
    setWindowTitle(QStringLiteral("Hoofmark"));
    // A new search lists in search order from the top-left of the grid.
    sortByColumn(-1);
    gridView_->scrollToTop();
    gridView_->horizontalScrollBar()->setValue(0);
    // The focus waits on the grid while the commands are off, rather than jumping
    // into a text box, and goes back to the command that started the search.
    QPointer<QWidget> starter = focusWidget();
    gridView_->setFocus(Qt::OtherFocusReason);
    setCommandsEnabled(false);
    SearchScope scope{*this,
                      *tables_,
                      loader_,
                      windowNumberFormat(),
                      [this] { return stopRequested_; },
                      [this] { return closeRequested_; }};
    try {
        // A stop by Esc is told in the title, without a box to close.
        if (search(scope) == SearchEnd::Stopped && !closeRequested_) {
            setWindowTitle(QStringLiteral("Hoofmark - stopped after week ") +
                           progressLabel_->text());
        }
    } catch (const std::exception& error) {
        // Nothing a search meets should end the program; the window stays usable.
        showProgress(false);
        showMessage(std::string("The search stopped: ") + error.what(), kErrorTitle);
    }
    pages_.setFetchAgain(false);
    model_->flushUpdate();
    setCommandsEnabled(true);
    searching_ = false;
    refreshChart();
    if (starter && starter->isEnabled() && !closeRequested_)
        starter->setFocus(Qt::OtherFocusReason);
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
    gridView_->setHeadersClickable(enabled);
    // About would hold the search while it is open.
    aboutAction_->setEnabled(enabled);
    escape_->setEnabled(!enabled);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (searching_) {
        // The search ends after the page being fetched is given up, and the window
        // closes then.
        stopRequested_ = true;
        closeRequested_ = true;
        pageClient_.abort();
        event->ignore();
        return;
    }
    windowSettings().setValue(QStringLiteral("window/geometry"), saveGeometry());
    QMainWindow::closeEvent(event);
}

// View Horse: the winner's page of the row where the selection ends.
void MainWindow::viewHorse() {
    store_.setCurrentColumn(10);
    store_.setCurrentRow(store_.selectionEndRow());
    const std::string id = store_.text();
    // Only a horse ID of plain digits goes into the address: a results file may
    // hold "-0", "5.5" or "1e-5" there.
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
        showMessage("Invalid Selection.  Try again", kProgramTitle);
        return;
    }
    const QString address =
        settings_.server + QString::fromLatin1(kHorsePagePath) + QString::fromStdString(id);
    if (!QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode))) {
        const QString shown = QString::fromStdString(withoutCredentials(address.toStdString()));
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

std::string MainWindow::firstWeek() const { return firstWeekBox_->text().toStdString(); }
std::string MainWindow::lastWeek() const { return lastWeekBox_->text().toStdString(); }
std::string MainWindow::term() const { return termBox_->text().toStdString(); }

void MainWindow::setProgressCaption(const std::string& caption) {
    progressLabel_->setText(QString::fromStdString(caption));
    // Pages from the cache or fetched ahead come without a wait: the window still
    // paints and hears Esc between weeks, a few times a second.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastEvents_ >= 50) {
        lastEvents_ = now;
        QCoreApplication::processEvents();
    }
}

void MainWindow::showProgress(bool visible) {
    progressLabel_->setVisible(visible);
    progress_->setVisible(visible && searching_);
}

void MainWindow::setProgressSteps(int done, int total) {
    progress_->setMaximum(std::max(total, 1));
    progress_->setValue(std::min(done, std::max(total, 1)));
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
