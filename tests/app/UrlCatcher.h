// Takes the addresses the window asks the desktop to open, in tests:
// QDesktopServices::setUrlHandler("http", &catcher, "open").
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace hoofmark::testing {

class UrlCatcher final : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

}  // namespace hoofmark::testing
