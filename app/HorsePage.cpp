// The horse page launcher.
#include "HorsePage.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "OutsideText.h"
#include "Searches.h"

namespace hoofmark {

void openHorsePage(QWidget* parent, const QString& server, const std::string& id) {
    // The browser is given the page without the user name and password of the
    // server setting: they are Hoofmark's to send, not the browser's to show.
    const QString address = QString::fromStdString(withoutCredentials(server.toStdString())) +
                            QString::fromLatin1(kHorsePagePath) + QString::fromStdString(id);
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode))) return;
    const QString shown = QString::fromStdString(shownAddress(address.toStdString()));
    QMessageBox box(
        QMessageBox::NoIcon, QString::fromLatin1(kProgramTitle),
        QStringLiteral("No web browser could be opened for the horse's page. Its address is:\n\n") +
            shown,
        QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

}  // namespace hoofmark
