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
#include "FrozenTableView.h"
#include "GridModel.h"
#include "SystemLocale.h"
#include "WrapButton.h"

namespace hoofmark {

namespace {

constexpr int kClientWidthTwips = 10935;
constexpr int kClientHeightTwips = 8055;

QRect twips(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

// Where the window's place and size are kept between runs.
QSettings windowSettings() { return QSettings(QStringLiteral("Hoofmark"), QStringLiteral("Hoofmark")); }

// The program's icon (a horseshoe on turf), drawn at each size the desktop uses.
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/hoofmark.png").arg(size), QSize(size, size));
    }
    return icon;
}

QFont sansSerif(qreal points, bool bold) {
    // Where MS Sans Serif is missing, the nearest fonts in width keep the captions
    // close to their boxes.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans Condensed")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

template <class Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// Narrows a font, if need be, until `caption` wrapped at its blanks fits `room`
// as the original draws it: the fonts that stand in for the original's are wider.
// A last line may lose the bottom of its descenders, as the original's did.
QFont fittedFont(QFont font, const QString& caption, const QSize& room) {
    for (int stretch = 100; stretch >= 70; stretch -= 2) {
        font.setStretch(stretch);
        const QFontMetrics metrics(font);
        const QRect needed =
            metrics.boundingRect(QRect(QPoint(0, 0), room), Qt::TextWordWrap, caption);
        // The first line's height and each further line's, as wrapped text is laid out.
        const QRect big(0, 0, 10000, 10000);
        const int first = metrics.boundingRect(big, Qt::TextWordWrap, QStringLiteral("X")).height();
        const int next =
            metrics.boundingRect(big, Qt::TextWordWrap, QStringLiteral("X\nX")).height() - first;
        const int lines = 1 + std::max(0, room.height() + metrics.descent() - first) / next;
        if (needed.width() <= room.width() && needed.height() <= first + (lines - 1) * next) {
            return font;
        }
    }
    font.setStretch(100);  // nothing fits: the font as it is
    return font;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* result = place(new QLabel(caption, parent), name, geometry);
    // Never read as markup: Label7 shows weeks, and nothing here is rich text.
    result->setTextFormat(Qt::PlainText);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    result->setWordWrap(true);
    if (!caption.isEmpty()) {
        result->setFont(fittedFont(parent->font(), caption, result->contentsRect().size()));
    }
    return result;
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
    client_->setMinimumSize(kClientWidthTwips / kTwipsPerPixel, kClientHeightTwips / kTwipsPerPixel);
    setCentralWidget(client_);
    buildControls(client_);
    buildMenus();
    buildGridCommands();
    client_->installEventFilter(this);
    resize(sizeHint());
    restoreGeometry(windowSettings().value(QStringLiteral("window/geometry")).toByteArray());
    Form_Load();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        const QRect grid = twips(0, 1800, 10935, 6255);
        Grd1->setGeometry(0, grid.top(), std::max(grid.width(), client_->width()),
                          std::max(grid.height(), client_->height() - grid.top()));
    }
    return QMainWindow::eventFilter(watched, event);
}

// The model watches the grid store, a member that goes before the window's child
// objects: the model goes first.
Form1::~Form1() { delete model_; }

void Form1::buildControls(QWidget* client) {
    Grd1 = place(new FrozenTableView(client), "Grd1", twips(0, 1800, 10935, 6255));
    const QFont gridFont = sansSerif(8.25, false);
    Grd1->setFont(gridFont);
    Grd1->horizontalHeader()->setFont(gridFont);
    Grd1->frozenColumnView()->setFont(gridFont);
    Grd1->frozenColumnView()->horizontalHeader()->setFont(gridFont);
    Grd1->setFixedRowHeight(QFontMetrics(gridFont).height() + 4);
    Grd1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    model_ = new GridModel(store_, gridFont, this);
    connect(model_, &GridModel::columnWidthSet, Grd1, [this](int column, int twipsWide) {
        Grd1->setColumnWidth(column, twipsWide / kTwipsPerPixel);
    });
    Grd1->setModel(model_);
    for (int col = 0; col < store_.Cols(); ++col) {
        Grd1->setColumnWidth(col, store_.ColWidth(col) / kTwipsPerPixel);
    }
    // The store's current cell and the view's follow each other: the view shows
    // where the searches and View Horse leave it, and the cell where a click or a
    // drag ends is the store's RowSel.
    Grd1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(model_, &GridModel::cursorMoved, this, &Form1::showStoreCursor);
    connect(Grd1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!showingCursor_ && current.isValid()) {
                    store_.setRowSel(model_->storeRow(current.row()));
                }
            });

    Text1 = place(new QLineEdit(client), "Text1", twips(1080, 120, 615, 375));
    Text2 = place(new QLineEdit(client), "Text2", twips(1080, 720, 615, 375));
    Label1 = label(client, "Label1", QStringLiteral("First Week"), twips(120, 240, 855, 255));
    Label2 = label(client, "Label2", QStringLiteral("Last Week"), twips(120, 840, 855, 255));
    Command1 =
        place(new WrapButton(QStringLiteral("Search By Week(s)"), client), "Command1", twips(1200, 1200, 975, 495));
    Command2 =
        place(new WrapButton(QStringLiteral("View Horse"), client), "Command2", twips(8880, 1200, 1335, 495));
    Label5 = label(client, "Label5", QStringLiteral("Opens SimSports page for winning horse                ---->"),
                   twips(7200, 1080, 1455, 615));
    Command3 = place(new WrapButton(QStringLiteral("G1 Only"), client), "Command3", twips(240, 1200, 735, 495));
    Text3 = place(new QLineEdit(client), "Text3", twips(3960, 240, 2295, 375));
    Command4 =
        place(new WrapButton(QStringLiteral("Search By Race"), client), "Command4", twips(4560, 840, 855, 735));
    Command5 =
        place(new WrapButton(QStringLiteral("Search By Track"), client), "Command5", twips(5760, 840, 855, 735));
    Label6 = label(client, "Label6", QStringLiteral("Race Name/ Track ID"), twips(2640, 240, 1095, 375));
    Label7 = label(client, "Label7", QString(), twips(8880, 360, 1455, 615));
    Label7->setFont(sansSerif(13.5, true));
    // Weeks loaded of the weeks to load, a thin bar under Label7 while searching.
    progress_ = place(new QProgressBar(client), "Progress", QRect(Label7->x(), Label7->geometry().bottom() + 2, Label7->width(), 6));
    progress_->setTextVisible(false);
    progress_->hide();
    Command6 =
        place(new WrapButton(QStringLiteral("Search By Horse"), client), "Command6", twips(3360, 840, 855, 735));
    Label3 = label(client, "Label3", QStringLiteral("Week Currently Being Searched:"), twips(7560, 360, 1215, 495));

    for (WrapButton* button : client->findChildren<WrapButton*>()) {
        button->setFont(fittedFont(button->font(), button->text(), button->captionRoom()));
    }

    // Focus order; labels hold a place in it but never take the focus.
    QWidget* order[] = {Grd1,     Text1, Text2,    Command1, Command2,
                        Command3, Text3, Command4, Command5, Command6};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    Grd1->setFocus();

    connect(Command1, &QPushButton::clicked, this, [this] { runSearch(searchByWeek); });
    connect(Command3, &QPushButton::clicked, this, [this] { runSearch(searchG1Only); });
    connect(Command4, &QPushButton::clicked, this, [this] { runSearch(searchByRaceName); });
    connect(Command5, &QPushButton::clicked, this, [this] { runSearch(searchByTrack); });
    connect(Command6, &QPushButton::clicked, this, [this] { runSearch(searchByHorse); });
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);

    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { stopRequested_ = true; });
}

void Form1::buildMenus() {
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
    mnuFileWrite_ = addEntry(mnuFile, "mnuFileWrite", QStringLiteral("&Export Data"));
    connect(mnuFileWrite_, &QAction::triggered, this, &Form1::exportData);
    connect(addEntry(mnuFile, "mnuFileClose", QStringLiteral("&Close")), &QAction::triggered, this,
            &QWidget::close);

    QMenu* mnuSearch = addMenu("mnuSearch", QStringLiteral("&Search"));
    auto addSearch = [&](const char* name, const QString& caption,
                         SearchEnd (*search)(SearchScope&)) {
        QAction* entry = addEntry(mnuSearch, name, caption);
        connect(entry, &QAction::triggered, this, [this, search] { runSearch(search); });
        searchEntries_ << entry;
    };
    addSearch("mnuSearchWeek", QStringLiteral("Search By &Week"), searchByWeek);
    addSearch("mnuSearchG1", QStringLiteral("Search For &G1s Only"), searchG1Only);
    addSearch("mnuSearchName", QStringLiteral("Search By Race &Name"), searchByRaceName);
    addSearch("mnuSearchHorse", QStringLiteral("Search by &Horse"), searchByHorse);
    addSearch("mnuSearchTrack", QStringLiteral("Search By &Track"), searchByTrack);
    // The last search again, with every page fetched from the server rather than
    // the page cache.
    mnuSearch->addSeparator();
    mnuSearchFetchAgain_ = addEntry(mnuSearch, "mnuSearchFetchAgain", QStringLiteral("Fetch Pages &Again"));
    mnuSearchFetchAgain_->setEnabled(false);
    connect(mnuSearchFetchAgain_, &QAction::triggered, this, [this] {
        if (lastSearch_) runSearch(lastSearch_, true);
    });

    QMenu* mnuHelp = addMenu("mnuHelp", QStringLiteral("&Help"));
    mnuHelpAbout_ = addEntry(mnuHelp, "mnuHelpAbout", QStringLiteral("&About"));
    connect(mnuHelpAbout_, &QAction::triggered, this, &Form1::mnuHelpAbout_Click);
}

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
            setWindowTitle(QStringLiteral("Hoofmark - stopped after week ") + lastCaption_);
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
    if (starter && starter->isEnabled() && !closeRequested_) starter->setFocus(Qt::OtherFocusReason);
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
    const QString address = settings_.server + QString::fromLatin1(kHorsePagePath) + QString::fromStdString(id);
    if (!QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode))) {
        const QString shown = QString::fromStdString(withoutCredentials(address.toStdString()));
        QMessageBox box(
            QMessageBox::NoIcon, QString::fromLatin1(kProgramTitle),
            QStringLiteral("No web browser could be opened for the horse's page. Its address is:\n\n") +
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
    lastCaption_ = QString::fromStdString(caption);
    Label7->setText(lastCaption_);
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
