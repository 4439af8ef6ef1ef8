// The main window: controls at their fixed places, menus, About and Close.
#include "Form1.h"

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

#include "Columns.h"
#include "Form1Layout.h"
#include "FrozenTableView.h"
#include "GridModel.h"
#include "SystemLocale.h"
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

Form1::Form1(Form1Settings settings, QWidget* parent)
    : QMainWindow(parent),
      settings_(std::move(settings)),
      tables_(std::make_unique<WeekTables>()),
      store_(kGridStartRows, kGridCols),
      Inet1(PageClientSettings{settings_.fetchTimeout, kMaxPageBytes, settings_.readAhead,
                               // The window keeps painting and answering while pages
                               // arrive.
                               [] { QCoreApplication::processEvents(); }}),
      pages_(Inet1, settings_.cacheDir),
      loader_(
          pages_, settings_.server.toStdString(), settings_.workDir,
          [this](const std::string& caption) { setProgressCaption(caption); },
          systemDecimalPoint()) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Hoofmark"));
    setWindowIcon(programIcon());
    // The window's font, which every control but Label7 keeps.
    setFont(sansSerif(8.25, false));
    client_ = new QWidget(this);
    client_->setObjectName("Form1Client");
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
    Form_Load();
}

// The model watches the grid store, a member that goes before the window's child
// objects: the model goes first.
Form1::~Form1() { delete model_; }

void Form1::Form_Load() { Columns(*this); }

QString Form1::aboutTitle() { return QStringLiteral("Hoofmark Version 3.2.525"); }

void Form1::mnuHelpAbout_Click() {
    showMessage(
        "Hoofmark was written for the players of the racing game by the Hoofmark team."
        "  Visit the Hoofmark home page for more tools.",
        aboutTitle().toStdString());
}

void Form1::runSearch(SearchEnd (*search)(SearchScope&), bool fetchAgain) {
    // Clicks reach the window while a week is fetched; one search runs at a time.
    if (searching_) return;
    searching_ = true;
    stopRequested_ = false;
    lastSearch_ = search;
    pages_.setFetchAgain(fetchAgain);
    setWindowTitle(QStringLiteral("Hoofmark"));
    // A new search lists in search order from the top-left of the grid.
    sortByColumn(-1);
    Grd1->scrollToTop();
    Grd1->horizontalScrollBar()->setValue(0);
    // The focus waits on the grid while the commands are off, rather than jumping
    // into a text box, and goes back to the command that started the search.
    QPointer<QWidget> starter = focusWidget();
    Grd1->setFocus(Qt::OtherFocusReason);
    setCommandsEnabled(false);
    SearchScope scope{*this,
                      *tables_,
                      loader_,
                      systemNumberFormat(),
                      [this] { return stopRequested_; },
                      [this] { return closeRequested_; }};
    try {
        // A stop by Esc is told in the title, without a box to close.
        if (search(scope) == SearchEnd::Stopped && !closeRequested_) {
            setWindowTitle(QStringLiteral("Hoofmark - stopped after week ") + Label7->text());
        }
    } catch (const std::exception& error) {
        // Nothing a search meets should end the program; the window stays usable.
        setProgressVisible(false);
        showMessage(std::string("The search stopped: ") + error.what(), kErrorTitle);
    }
    pages_.setFetchAgain(false);
    model_->flushUpdate();
    setCommandsEnabled(true);
    searching_ = false;
    if (starter && starter->isEnabled() && !closeRequested_)
        starter->setFocus(Qt::OtherFocusReason);
    if (closeRequested_) close();
}

void Form1::setCommandsEnabled(bool enabled) {
    for (QPushButton* command : {Command1, Command2, Command3, Command4, Command5, Command6}) {
        command->setEnabled(enabled);
    }
    for (QAction* entry : std::as_const(searchEntries_)) entry->setEnabled(enabled);
    mnuSearchFetchAgain_->setEnabled(enabled && lastSearch_);
    mnuFileWrite_->setEnabled(enabled);
    Grd1->setHeadersClickable(enabled);
    // About would hold the search while it is open.
    mnuHelpAbout_->setEnabled(enabled);
    escape_->setEnabled(!enabled);
}

void Form1::closeEvent(QCloseEvent* event) {
    if (searching_) {
        // The search ends after the page being fetched is given up, and the window
        // closes then.
        stopRequested_ = true;
        closeRequested_ = true;
        Inet1.abort();
        event->ignore();
        return;
    }
    windowSettings().setValue(QStringLiteral("window/geometry"), saveGeometry());
    QMainWindow::closeEvent(event);
}

// View Horse: the winner's page of the row where the selection ends.
void Form1::Command2_Click() {
    store_.setCol(10);
    store_.setRow(store_.RowSel());
    const std::string id = store_.Text();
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

void Form1::showStoreCursor() {
    QScopedValueRollback<bool> guard(showingCursor_, true);
    QItemSelectionModel* selection = Grd1->selectionModel();
    const int row = store_.Row();
    if (row < 1) {
        selection->clear();
        return;
    }
    // Moving the view's current cell does not scroll it, as setting the store's
    // row does not.
    const bool autoScroll = Grd1->hasAutoScroll();
    Grd1->setAutoScroll(false);
    selection->setCurrentIndex(model_->index(model_->modelRow(row), store_.Col()),
                               QItemSelectionModel::ClearAndSelect);
    Grd1->setAutoScroll(autoScroll);
}

std::string Form1::text1() const { return Text1->text().toStdString(); }
std::string Form1::text2() const { return Text2->text().toStdString(); }
std::string Form1::text3() const { return Text3->text().toStdString(); }

void Form1::setProgressCaption(const std::string& caption) {
    Label7->setText(QString::fromStdString(caption));
    // Pages from the cache or fetched ahead come without a wait: the window still
    // paints and hears Esc between weeks, a few times a second.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastEvents_ >= 50) {
        lastEvents_ = now;
        QCoreApplication::processEvents();
    }
}

void Form1::setProgressVisible(bool visible) {
    Label7->setVisible(visible);
    progress_->setVisible(visible && searching_);
}

void Form1::setProgressSteps(int done, int total) {
    progress_->setMaximum(std::max(total, 1));
    progress_->setValue(std::min(done, std::max(total, 1)));
}

void Form1::showMessage(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    // A reason phrase or a field of a file may hold markup ("<img src=...>"), which
    // is shown as it is, never rendered, loaded or clickable.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<std::string> Form1::askText(const std::string& message, const std::string& title) {
    QInputDialog prompt(this);
    prompt.setWindowTitle(QString::fromStdString(title));
    prompt.setLabelText(QString::fromStdString(message));
    prompt.setInputMode(QInputDialog::TextInput);
    for (QLabel* label : prompt.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    if (prompt.exec() != QDialog::Accepted) return std::nullopt;
    return prompt.textValue().toStdString();
}

}  // namespace hoofmark
