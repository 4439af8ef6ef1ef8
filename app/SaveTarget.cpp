// Files the window writes where the player chose.
#include "SaveTarget.h"

#include <QFileInfo>
#include <QSaveFile>

namespace hoofmark {

QString saveTargetProblem(const QString& path) {
    // QFileInfo looks without opening, and through links: a link to a FIFO is a
    // FIFO here.
    const QFileInfo target(path);
    if (!target.exists() || target.isFile()) return {};
    return QStringLiteral("it is not a regular file: a folder, FIFO, device or socket");
}

QString saveWholeFile(const QString& path, std::string_view bytes) {
    if (QString problem = saveTargetProblem(path); !problem.isEmpty()) return problem;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        return file.errorString();
    }
    return {};
}

}  // namespace hoofmark
