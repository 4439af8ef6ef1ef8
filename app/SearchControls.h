// The window's controls above the grid, at the original's places: the week boxes
// and the search term with their captions, the five search commands, View Horse,
// and the progress label with a thin bar under it.
#pragma once

#include <QObject>
#include <QString>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace hoofmark {

struct SearchEntry;

class SearchControls final : public QObject {
    Q_OBJECT
  public:
    explicit SearchControls(QWidget* client);

    std::string firstWeek() const;
    std::string lastWeek() const;
    std::string term() const;

    // Tab follows the layout: the week boxes, the term box, the search commands
    // left to right, View Horse, then `grid`.
    void orderFocusBefore(QWidget* grid);
    // The commands are off while a search runs.
    void setCommandsEnabled(bool enabled);
    bool viewHorseEnabled() const;

    // The progress label: the week being loaded, and the weeks done of the weeks
    // to load under it while a search runs.
    void showProgress(bool visible);
    void setProgressCaption(const QString& caption);
    void setProgressSteps(int done, int total, bool searching);

  signals:
    void searchClicked(const hoofmark::SearchEntry* search);
    // Enter in a box: the search whose command was used last runs.
    void enterPressed();
    void viewHorseClicked();

  private:
    QPushButton* searchButton(QWidget* client, const SearchEntry& search, const QRect& geometry);

    QLineEdit* firstWeekBox_ = nullptr;
    QLineEdit* lastWeekBox_ = nullptr;
    QLineEdit* termBox_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* weekSearchButton_ = nullptr;
    QPushButton* viewHorseButton_ = nullptr;
    QPushButton* g1SearchButton_ = nullptr;
    QPushButton* raceSearchButton_ = nullptr;
    QPushButton* trackSearchButton_ = nullptr;
    QPushButton* horseSearchButton_ = nullptr;
};

}  // namespace hoofmark
