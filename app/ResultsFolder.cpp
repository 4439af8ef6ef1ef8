// The results folder.
#include "ResultsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

#include "ShownText.h"

namespace hoofmark {

namespace {

const QString kRememberedKey = QStringLiteral("results/folder");
// Set once the first start has asked for the folder, whatever the answer.
const QString kAskedKey = QStringLiteral("results/asked");
const QString kStartedInGone = QStringLiteral("the folder it was started in is gone");

}  // namespace

QSettings windowSettings() {
    // The system's own store (on Windows the user's registry, since the program
    // folder under Program Files is not the user's to write), unless another
    // format was made the default (the tests keep theirs in a folder of their own).
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Hoofmark"),
                     QStringLiteral("Hoofmark"));
}

ResultsFolder::ResultsFolder(std::filesystem::path given) : path_(std::move(given)) {
    if (!path_.empty()) return;
    const QSettings settings = windowSettings();
    const QString kept = settings.value(kRememberedKey).toString();
    firstStart_ = kept.isEmpty() && !settings.value(kAskedKey).toBool();
    std::error_code error;
    const std::filesystem::path chosen = kept.toStdU16String();
    if (!kept.isEmpty() && std::filesystem::is_directory(chosen, error)) {
        path_ = chosen;
        return;
    }
    if (!kept.isEmpty()) gone_ = chosen;
    path_ = std::filesystem::current_path(error);
    // A folder removed while a shell stood in it has no name any more.
    startedInGone_ = static_cast<bool>(error);
    // Started from a menu, the current folder can be the program's own (on
    // Windows under Program Files, which is not the player's to write): results
    // files are never kept there, and the player's documents folder is offered.
    const QFileInfo here(QString::fromStdU16String(path_.u16string()));
    if (here.canonicalFilePath() ==
        QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir()) documents = QDir::homePath();
        path_ = std::filesystem::path(documents.toStdU16String());
    }
}

namespace {

// In the system's separators, the home folder as "~" (not on Windows, whose
// users know no "~", and whose temporary folder lies in the home folder).
QString shortened(const std::filesystem::path& path) {
    QString folder = QString::fromStdU16String(path.u16string());
#ifndef Q_OS_WIN
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/'))) {
        folder = QLatin1Char('~') + folder.mid(home.size());
    }
#endif
    return QDir::toNativeSeparators(folder);
}

}  // namespace

QString ResultsFolder::named() const {
    return QDir::toNativeSeparators(QString::fromStdU16String(path_.u16string()));
}

QString ResultsFolder::shown() const {
    if (startedInGone_) return kStartedInGone;
    if (gone_.empty()) return shortened(path_);
    return shortened(path_) + QStringLiteral(" (") + shortened(gone_) + QStringLiteral(" is gone)");
}

bool ResultsFolder::choose(QWidget* parent) {
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Results Folder"), QString::fromStdU16String(path_.u16string()));
    if (chosen.isEmpty()) return false;
    path_ = std::filesystem::path(chosen.toStdU16String());
    gone_.clear();
    startedInGone_ = false;
    windowSettings().setValue(kRememberedKey, chosen);
    return true;
}

bool ResultsFolder::firstStartWithoutResults() const {
    if (!firstStart_) return false;
    // A week's results file, as the loader names it: the week's number and ".zip".
    static const QRegularExpression resultsName(QStringLiteral("^[0-9]+\\.zip$"));
    const QDir folder(QString::fromStdU16String(path_.u16string()));
    const QStringList names =
        folder.entryList({QStringLiteral("*.zip")}, QDir::Files | QDir::Readable);
    return std::none_of(names.cbegin(), names.cend(),
                        [](const QString& name) { return resultsName.match(name).hasMatch(); });
}

bool ResultsFolder::askOnFirstStart(QWidget* parent) {
    if (!firstStartWithoutResults()) return false;
    firstStart_ = false;
    windowSettings().setValue(kAskedKey, true);
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Results Folder"),
        QStringLiteral("Hoofmark reads the results files of the game's weeks "
                       "(601.zip, 602.zip, ...) from its results folder, and ") +
            (startedInGone_ ? kStartedInGone : shownText(named()) + QStringLiteral(" holds none")) +
            QStringLiteral(".\n\nChoose the folder that holds them? "
                           "File > Results Folder... changes it at any time."),
        QMessageBox::NoButton, parent);
    // A folder's name is shown as it is, never read as markup.
    question.setTextFormat(Qt::PlainText);
    QPushButton* choose =
        question.addButton(QStringLiteral("&Choose Folder..."), QMessageBox::AcceptRole);
    QPushButton* notNow = question.addButton(QStringLiteral("&Not Now"), QMessageBox::RejectRole);
    question.setDefaultButton(choose);
    question.setEscapeButton(notNow);
    question.exec();
    return question.clickedButton() == choose && this->choose(parent);
}

}  // namespace hoofmark
