// The window's controls at their places, its menus, and a grid that takes the
// room of a larger window.
#include "MainWindowLayout.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "FrozenTableView.h"
#include "GridModel.h"
#include "MainWindow.h"
#include "SearchRunner.h"
#include "WrapButton.h"

namespace hoofmark {

QRect twips(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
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

namespace {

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
    // Never read as markup: progressLabel_ shows weeks, and nothing here is rich text.
    result->setTextFormat(Qt::PlainText);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    result->setWordWrap(true);
    if (!caption.isEmpty()) {
        result->setFont(fittedFont(parent->font(), caption, result->contentsRect().size()));
    }
    return result;
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == gridView_ || watched == gridView_->frozenColumnView()) &&
        handleGridKey(event)) {
        return true;
    }
    if (watched == client_ && event->type() == QEvent::Resize) {
        const QRect grid = twips(0, 1800, 10935, 6255);
        gridView_->setGeometry(0, grid.top(), std::max(grid.width(), client_->width()),
                               std::max(grid.height(), client_->height() - grid.top()));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::buildControls(QWidget* client) {
    gridView_ = place(new FrozenTableView(client), "Grd1", twips(0, 1800, 10935, 6255));
    const QFont gridFont = sansSerif(8.25, false);
    gridView_->setFont(gridFont);
    gridView_->horizontalHeader()->setFont(gridFont);
    gridView_->frozenColumnView()->setFont(gridFont);
    gridView_->frozenColumnView()->horizontalHeader()->setFont(gridFont);
    gridView_->setFixedRowHeight(QFontMetrics(gridFont).height() + 4);
    gridView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    model_ = new GridModel(store_, gridFont, this);
    connect(model_, &GridModel::columnWidthSet, gridView_, [this](int column, int twipsWide) {
        gridView_->setColumnWidth(column, twipsWide / kTwipsPerPixel);
    });
    gridView_->setModel(model_);
    for (int col = 0; col < store_.columnCount(); ++col) {
        gridView_->setColumnWidth(col, store_.columnWidth(col) / kTwipsPerPixel);
    }
    // The store's current cell and the view's follow each other: the view shows
    // where the searches and View Horse leave it, and the cell where a click or a
    // drag ends is the store's RowSel.
    gridView_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(model_, &GridModel::cursorMoved, this, &MainWindow::showStoreCursor);
    connect(gridView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!showingCursor_ && current.isValid()) {
                    store_.setSelectionEndRow(model_->storeRow(current.row()));
                    pickedRow_ = model_->storeRow(current.row());
                }
            });

    firstWeekBox_ = place(new QLineEdit(client), "Text1", twips(1080, 120, 615, 375));
    lastWeekBox_ = place(new QLineEdit(client), "Text2", twips(1080, 720, 615, 375));
    firstWeekCaption_ =
        label(client, "Label1", QStringLiteral("First Week"), twips(120, 240, 855, 255));
    lastWeekCaption_ =
        label(client, "Label2", QStringLiteral("Last Week"), twips(120, 840, 855, 255));
    // A search's command, captioned and named as the catalog says.
    auto searchButton = [this, client](SearchKind kind, const QRect& geometry) {
        const SearchEntry& entry = searchEntry(kind);
        auto* button = place(new WrapButton(QString::fromLatin1(entry.buttonCaption), client),
                             entry.buttonName, geometry);
        connect(button, &QPushButton::clicked, this, [this, &entry] { runSearch(entry); });
        return button;
    };
    weekSearchButton_ = searchButton(SearchKind::Week, twips(1200, 1200, 975, 495));
    viewHorseButton_ = place(new WrapButton(QStringLiteral("View Horse"), client), "Command2",
                             twips(8880, 1200, 1335, 495));
    viewHorseCaption_ =
        label(client, "Label5",
              QStringLiteral("Opens SimSports page for winning horse                ---->"),
              twips(7200, 1080, 1455, 615));
    g1SearchButton_ = searchButton(SearchKind::G1Only, twips(240, 1200, 735, 495));
    termBox_ = place(new QLineEdit(client), "Text3", twips(3960, 240, 2295, 375));
    raceSearchButton_ = searchButton(SearchKind::RaceName, twips(4560, 840, 855, 735));
    trackSearchButton_ = searchButton(SearchKind::Track, twips(5760, 840, 855, 735));
    termCaption_ =
        label(client, "Label6", QStringLiteral("Race Name/ Track ID"), twips(2640, 240, 1095, 375));
    progressLabel_ = label(client, "Label7", QString(), twips(8880, 360, 1455, 615));
    progressLabel_->setFont(sansSerif(13.5, true));
    // Weeks loaded of the weeks to load, a thin bar under progressLabel_ while searching.
    progress_ = place(new QProgressBar(client), "Progress",
                      QRect(progressLabel_->x(), progressLabel_->geometry().bottom() + 2,
                            progressLabel_->width(), 6));
    progress_->setTextVisible(false);
    progress_->hide();
    horseSearchButton_ = searchButton(SearchKind::Horse, twips(3360, 840, 855, 735));
    progressCaption_ = label(client, "Label3", QStringLiteral("Week Currently Being Searched:"),
                             twips(7560, 360, 1215, 495));

    for (WrapButton* button : client->findChildren<WrapButton*>()) {
        button->setFont(fittedFont(button->font(), button->text(), button->captionRoom()));
    }

    // Focus order; labels hold a place in it but never take the focus.
    QWidget* order[] = {gridView_,          firstWeekBox_,     lastWeekBox_, weekSearchButton_,
                        viewHorseButton_,   g1SearchButton_,   termBox_,     raceSearchButton_,
                        trackSearchButton_, horseSearchButton_};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    gridView_->setFocus();

    connect(viewHorseButton_, &QPushButton::clicked, this, &MainWindow::viewHorse);

    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] {
        // The page in flight is given up: the search stops at once.
        if (runner_) runner_->abandon();
    });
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
    connect(resultsFolderAction_, &QAction::triggered, this, &MainWindow::chooseResultsFolder);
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

}  // namespace hoofmark
