// The results folder.
#include "ResultsFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

namespace hoofmark {

namespace {

const QString kRememberedKey = QStringLiteral("results/folder");

}  // namespace

QSettings windowSettings() {
    return QSettings(QStringLiteral("Hoofmark"), QStringLiteral("Hoofmark"));
}

ResultsFolder::ResultsFolder(std::filesystem::path given) : path_(std::move(given)) {
    if (!path_.empty()) return;
    const QString kept = windowSettings().value(kRememberedKey).toString();
    std::error_code error;
    const std::filesystem::path chosen = kept.toStdU16String();
    if (!kept.isEmpty() && std::filesystem::is_directory(chosen, error)) {
        path_ = chosen;
        return;
    }
    if (!kept.isEmpty()) gone_ = chosen;
    path_ = std::filesystem::current_path(error);
}

namespace {

// In the system's separators, the home folder as "~".
QString shortened(const std::filesystem::path& path) {
    QString folder = QString::fromStdU16String(path.u16string());
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/'))) {
        folder = QLatin1Char('~') + folder.mid(home.size());
    }
    return QDir::toNativeSeparators(folder);
}

}  // namespace

QString ResultsFolder::named() const {
    return QDir::toNativeSeparators(QString::fromStdU16String(path_.u16string()));
}

QString ResultsFolder::shown() const {
    if (gone_.empty()) return shortened(path_);
    return shortened(path_) + QStringLiteral(" (") + shortened(gone_) + QStringLiteral(" is gone)");
}

bool ResultsFolder::choose(QWidget* parent) {
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Results Folder"), QString::fromStdU16String(path_.u16string()));
    if (chosen.isEmpty()) return false;
    path_ = std::filesystem::path(chosen.toStdU16String());
    gone_.clear();
    windowSettings().setValue(kRememberedKey, chosen);
    return true;
}

}  // namespace hoofmark
