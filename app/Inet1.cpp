// The window's HTTP client.
#include "Inet1.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace hoofmark {

QString gameServerAddress() {
    QString server = qEnvironmentVariable("HOOFMARK_SERVER").trimmed();
    if (server.isEmpty()) server = QStringLiteral("http://127.0.0.1:8080");
    while (server.endsWith('/')) server.chop(1);
    return server;
}

Inet1::Inet1(std::chrono::milliseconds timeout, qint64 maxPageBytes)
    : timeout_(timeout), maxPageBytes_(maxPageBytes) {
    manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

FetchResult Inet1::fetch(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return FetchResult{{}, fetchfailure::kInvalidAddress};
    }
    QNetworkRequest request(url);
    // A week page is plain text of a few hundred kilobytes: compressing it costs a
    // server far more time than sending it (50 ms against well under 1 ms on the
    // loopback with a server that compresses by default).
    request.setRawHeader("Accept-Encoding", "identity");

    // The reply is deleted here once the wait is over, not left for the event loop.
    std::unique_ptr<QNetworkReply> reply(manager_.get(request));
    bool tooLarge = false;
    bool timedOut = false;
    aborted_ = false;
    current_ = reply.get();
    if (!reply->isFinished()) {
        QEventLoop wait;
        QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
        // The whole page must arrive in time, also from a server that sends a byte
        // now and then.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &wait, [&] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(timeout_);
        // A server that never stops sending must not fill the memory.
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &wait,
                         [&](qint64 received, qint64) {
                             if (received > maxPageBytes_ && !tooLarge) {
                                 tooLarge = true;
                                 reply->abort();
                             }
                         });
        wait.exec();
    }
    current_ = nullptr;
    if (aborted_) return FetchResult{{}, "the page was given up because the search was stopped"};
    if (timedOut) return FetchResult{{}, fetchfailure::timedOut(timeout_)};
    if (tooLarge) return FetchResult{{}, fetchfailure::tooLarge(maxPageBytes_)};

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return FetchResult{{}, fetchfailure::httpStatus(status.toInt(), reason.toStdString())};
    }
    switch (reply->error()) {
        case QNetworkReply::NoError: {
            const QByteArray body = reply->readAll();
            return FetchResult{std::string(body.constData(), static_cast<std::size_t>(body.size())),
                               {}};
        }
        case QNetworkReply::ConnectionRefusedError:
            return FetchResult{{}, fetchfailure::kRefused};
        case QNetworkReply::HostNotFoundError:
            return FetchResult{{}, fetchfailure::kHostNotFound};
        case QNetworkReply::RemoteHostClosedError:
            return FetchResult{{}, fetchfailure::kCutShort};
        default:
            return FetchResult{{}, reply->errorString().toStdString()};
    }
}

void Inet1::abort() {
    if (!current_) return;
    aborted_ = true;
    current_->abort();
}

}  // namespace hoofmark
