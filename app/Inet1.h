// The window's HTTP client: a GET of one address, waited on with a local event
// loop so that the window keeps painting while the page arrives.
#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <chrono>

class QNetworkReply;

#include "PageSource.h"

namespace hoofmark {

// The game server's base address: HOOFMARK_SERVER, else the stand-in server's.
QString gameServerAddress();

class Inet1 final : public PageSource {
  public:
    // timeout: the longest a page may take to arrive; maxPageBytes: the most a
    // page may hold (the largest week page holds a few hundred kilobytes).
    explicit Inet1(std::chrono::milliseconds timeout = kPageTimeout,
                   qint64 maxPageBytes = kMaxPageBytes);

    // Follows redirects; any network error, a time-out, a page past the size limit
    // or a status other than 2xx comes back as an error in words a user understands.
    FetchResult fetch(const std::string& address) override;

    // Gives up the page being fetched, if any: its fetch comes back with an error
    // that says so. Used when the window closes during a search.
    void abort();

  private:
    QNetworkAccessManager manager_;
    QNetworkReply* current_ = nullptr;
    bool aborted_ = false;
    std::chrono::milliseconds timeout_;
    qint64 maxPageBytes_;
};

}  // namespace hoofmark
