// The window's HTTP client: a GET of one address, waited on with a local event
// loop so that the window keeps painting while the page arrives.
#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <chrono>

#include "PageSource.h"

namespace hoofmark {

// The game server's base address: HOOFMARK_SERVER, else the stand-in server's.
QString gameServerAddress();

class Inet1 final : public PageSource {
public:
    explicit Inet1(std::chrono::milliseconds transferTimeout = std::chrono::seconds(60));

    // Follows redirects; any network error, a time-out or a status other than 2xx
    // comes back as an error in words a user understands.
    FetchResult fetch(const std::string& address) override;

private:
    QNetworkAccessManager manager_;
    std::chrono::milliseconds transferTimeout_;
};

}  // namespace hoofmark
