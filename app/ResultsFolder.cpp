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
    path_ = !kept.isEmpty() && std::filesystem::is_directory(chosen, error)
                ? chosen
                : std::filesystem::current_path(error);
}

QString ResultsFolder::named() const {
    return QDir::toNativeSeparators(QString::fromStdU16String(path_.u16string()));
}

QString ResultsFolder::shown() const {
    QString folder = QString::fromStdU16String(path_.u16string());
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/'))) {
        folder = QLatin1Char('~') + folder.mid(home.size());
    }
    return QDir::toNativeSeparators(folder);
}

bool ResultsFolder::choose(QWidget* parent) {
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Results Folder"), QString::fromStdU16String(path_.u16string()));
    if (chosen.isEmpty()) return false;
    path_ = std::filesystem::path(chosen.toStdU16String());
    windowSettings().setValue(kRememberedKey, chosen);
    return true;
}

}  // namespace hoofmark
