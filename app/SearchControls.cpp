// The window's controls above the grid, at the original's places, and the
// measures and fonts the window's parts share.
#include "SearchControls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "NameCompleter.h"
#include "SearchCatalog.h"
#include "WindowLayout.h"
#include "WrapButton.h"

namespace hoofmark {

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

SearchControls::SearchControls(QWidget* client) : QObject(client) {
    firstWeekBox_ = place(new QLineEdit(client), "Text1", twips(1080, 120, 615, 375));
    lastWeekBox_ = place(new QLineEdit(client), "Text2", twips(1080, 720, 615, 375));
    label(client, "Label1", QStringLiteral("First Week"), twips(120, 240, 855, 255));
    label(client, "Label2", QStringLiteral("Last Week"), twips(120, 840, 855, 255));
    weekSearchButton_ =
        searchButton(client, searchEntry(SearchKind::Week), twips(1200, 1200, 975, 495));
    viewHorseButton_ = place(new WrapButton(QStringLiteral("View Horse"), client), "Command2",
                             twips(8880, 1200, 1335, 495));
    label(client, "Label5",
          QStringLiteral("Opens SimSports page for winning horse                ---->"),
          twips(7200, 1080, 1455, 615));
    g1SearchButton_ =
        searchButton(client, searchEntry(SearchKind::G1Only), twips(240, 1200, 735, 495));
    termBox_ = place(new QLineEdit(client), "Text3", twips(3960, 240, 2295, 375));
    raceSearchButton_ =
        searchButton(client, searchEntry(SearchKind::RaceName), twips(4560, 840, 855, 735));
    trackSearchButton_ =
        searchButton(client, searchEntry(SearchKind::Track), twips(5760, 840, 855, 735));
    label(client, "Label6", QStringLiteral("Race Name/ Track ID"), twips(2640, 240, 1095, 375));
    progressLabel_ = label(client, "Label7", QString(), twips(8880, 360, 1455, 615));
    progressLabel_->setFont(sansSerif(13.5, true));
    // Weeks loaded of the weeks to load, a thin bar under progressLabel_ while searching.
    progress_ = place(new QProgressBar(client), "Progress",
                      QRect(progressLabel_->x(), progressLabel_->geometry().bottom() + 2,
                            progressLabel_->width(), 6));
    progress_->setTextVisible(false);
    progress_->hide();
    horseSearchButton_ =
        searchButton(client, searchEntry(SearchKind::Horse), twips(3360, 840, 855, 735));
    label(client, "Label3", QStringLiteral("Week Currently Being Searched:"),
          twips(7560, 360, 1215, 495));

    for (WrapButton* button : client->findChildren<WrapButton*>()) {
        button->setFont(fittedFont(button->font(), button->text(), button->captionRoom()));
    }
    connect(viewHorseButton_, &QPushButton::clicked, this, &SearchControls::viewHorseClicked);
    for (QLineEdit* box : {firstWeekBox_, lastWeekBox_, termBox_}) {
        connect(box, &QLineEdit::returnPressed, this, [this] {
            // Enter in the list of offered names picks one; it runs no search.
            if (!(names_ && names_->listShown())) emit enterPressed();
        });
    }
}

// A search's command, captioned and named as the catalog says.
QPushButton* SearchControls::searchButton(QWidget* client, const SearchEntry& entry,
                                          const QRect& geometry) {
    auto* button = place(new WrapButton(QString::fromLatin1(entry.buttonCaption), client),
                         entry.buttonName, geometry);
    connect(button, &QPushButton::clicked, this, [this, &entry] { emit searchClicked(&entry); });
    return button;
}

std::string SearchControls::firstWeek() const { return firstWeekBox_->text().toStdString(); }
std::string SearchControls::lastWeek() const { return lastWeekBox_->text().toStdString(); }
void SearchControls::offerNames(std::optional<std::filesystem::path> cacheDir) {
    names_ = new NameCompleter(termBox_, std::move(cacheDir));
    names_->reload();
}

void SearchControls::reloadNames() {
    if (names_) names_->reload();
}

std::string SearchControls::term() const { return termBox_->text().toStdString(); }

void SearchControls::orderFocusBefore(QWidget* grid) {
    // Labels hold a place in it but never take the focus.
    QWidget* order[] = {firstWeekBox_,     lastWeekBox_,
                        termBox_,          g1SearchButton_,
                        weekSearchButton_, horseSearchButton_,
                        raceSearchButton_, trackSearchButton_,
                        viewHorseButton_,  grid};
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void SearchControls::setCommandsEnabled(bool enabled) {
    for (QPushButton* command : {weekSearchButton_, viewHorseButton_, g1SearchButton_,
                                 raceSearchButton_, trackSearchButton_, horseSearchButton_}) {
        command->setEnabled(enabled);
    }
}

bool SearchControls::viewHorseEnabled() const { return viewHorseButton_->isEnabled(); }

// The bar under the label shows once the search knows how many weeks it loads.
void SearchControls::showProgress(bool visible) {
    progressLabel_->setVisible(visible);
    if (!visible) progress_->hide();
}

void SearchControls::setProgressCaption(const QString& caption) {
    progressLabel_->setText(caption);
}

void SearchControls::setProgressSteps(int done, int total, bool searching) {
    progress_->setMaximum(std::max(total, 1));
    progress_->setValue(std::min(done, std::max(total, 1)));
    progress_->setVisible(searching && progressLabel_->isVisible());
}

}  // namespace hoofmark
