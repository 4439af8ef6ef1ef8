// The window's controls above the grid, at the original's places: the week boxes
// and the search term with their captions, the five search commands, View Horse,
// and the progress label with a thin bar under it.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace hoofmark {

class NameCompleter;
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
    // The term box offers the race and horse names of the week index in
    // `cacheDir` as the player types; reloadNames reads them again after a search.
    void offerNames(std::optional<std::filesystem::path> cacheDir);
    void reloadNames();
    NameCompleter* names() const { return names_; }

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
    NameCompleter* names_ = nullptr;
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
