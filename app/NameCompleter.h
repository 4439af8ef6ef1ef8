// Names offered in the term box as the player types: the race names and horse names
// of the weeks in the week index, as many as the list's budget takes (NameList),
// found in any letter case at the start of a name or inside it, a few dozen at
// most, each said to be a race or a horse. Picking one puts its exact spelling in
// the box; what a search matches stays exact.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "NameList.h"

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QThread;

namespace hoofmark {

class NameCompleter final : public QObject {
    Q_OBJECT
  public:
    // The most names offered at once.
    static constexpr int kMostOffered = 30;

    // Offers in `box` the names of the week index in `cacheDir` (none: nothing).
    NameCompleter(QLineEdit* box, std::optional<std::filesystem::path> cacheDir);
    ~NameCompleter() override;

    // Reads the index's names again, on a thread of its own: the box offers the
    // names read so far until they arrive.
    void reload();
    int nameCount() const;
    // Whether the list of offered names is open: Enter there picks a name (the box
    // sees the key first).
    bool listShown() const;
    QCompleter* completer() const { return completer_; }

  signals:
    // The names read by the last reload are offered.
    void namesLoaded();

  private:
    void offer(const QString& typed);
    void takeLoaded();

    QLineEdit* box_;
    std::optional<std::filesystem::path> cacheDir_;
    QCompleter* completer_;
    QStandardItemModel* offered_;
    std::shared_ptr<const NameList> names_;
    // The reading under way, what it read, and whether to read again after it.
    QThread* loading_ = nullptr;
    std::shared_ptr<NameList> loaded_;
    bool reloadAgain_ = false;
};

}  // namespace hoofmark
