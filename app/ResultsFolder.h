// The results folder: where the window reads results files and writes
// weekpage.txt. Chosen with File > Results Folder... (or when a first start finds
// no results file) and remembered between runs.
#pragma once

#include <QString>
#include <filesystem>

class QSettings;
class QWidget;

namespace hoofmark {

// Where the window keeps its place, its size and the results folder between runs.
QSettings windowSettings();

class ResultsFolder final {
  public:
    // `given`, else the folder chosen last time while it is there, else the
    // current directory, unless that is the program's own folder: then the
    // user's documents folder (or home folder).
    explicit ResultsFolder(std::filesystem::path given);

    const std::filesystem::path& path() const { return path_; }
    // As the title shows it: in the system's separators, the home folder as "~";
    // and a remembered folder that is gone, or the folder the window was started
    // in when that is gone, until another is chosen.
    QString shown() const;
    // As a message names it: the whole path in the system's separators.
    QString named() const;
    // Asks for another folder; false when the player cancels.
    bool choose(QWidget* parent);

    // A first start: no folder given, none remembered, the question never asked
    // before, and no results file in the folder the window starts with.
    bool firstStartWithoutResults() const;
    // Asks the player, on a first start, whether to choose the folder that holds
    // the results files, then lets them choose it. Asked once: the answer, or a
    // Cancel, is remembered. True when another folder was chosen.
    bool askOnFirstStart(QWidget* parent);

  private:
    std::filesystem::path path_;
    std::filesystem::path gone_;  // the remembered folder, no longer there
    bool firstStart_ = false;     // nothing given, remembered or asked before
    bool startedInGone_ = false;  // started in a folder that is gone: path_ is empty
};

}  // namespace hoofmark
