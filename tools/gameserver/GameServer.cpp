// The stand-in game server.
#include "GameServer.h"

#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <charconv>
#include <memory>
#include <stdexcept>
#include <thread>

namespace hoofmark::gameserver {

namespace {

constexpr const char* kHtml = "text/html; charset=us-ascii";

// The week of a week page address: plain digits of a game week, as the loader
// writes them.
std::optional<int> weekOfQuery(const std::string& text) {
    if (text.empty() || text.size() > 4 || text.front() == '0') return std::nullopt;
    int week = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), week);
    if (ec != std::errc{} || end != text.data() + text.size() || !isGameWeek(week)) {
        return std::nullopt;
    }
    return week;
}

void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// Sends a page as it is, even to a client that accepts gzip: on a loopback
// connection compressing a week page takes several times longer than making it,
// and a body of known length goes out uncompressed. With `gzip` the library
// compresses it for a client that accepts it.
void sendPage(httplib::Response& res, std::string page, bool gzip) {
    if (gzip) return res.set_content(std::move(page), kHtml);
    auto body = std::make_shared<const std::string>(std::move(page));
    const std::size_t length = body->size();
    res.set_content_provider(length, kHtml,
                             [body](std::size_t offset, std::size_t size, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, size);
                             });
}

void notFound(httplib::Response& res, const std::string& what) {
    res.status = 404;
    std::string page = "<html><head><title>Not found</title></head><body><p>";
    appendEscaped(page, what);
    page += "</p></body></html>\n";
    res.set_content(page, kHtml);
}

}  // namespace

std::optional<std::string> horsePage(const GameData& data, const std::string& hossnum) {
    if (hossnum.empty() || hossnum.size() > 9 || hossnum.front() < '1' || hossnum.front() > '9') {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    auto [end, ec] = std::from_chars(hossnum.data(), hossnum.data() + hossnum.size(), id);
    if (ec != std::errc{} || end != hossnum.data() + hossnum.size()) return std::nullopt;

    const Horse* horse = data.findHorse(id);
    std::string title = horse ? horse->name : "Horse " + hossnum;
    std::string page = "<html><head><title>";
    appendEscaped(page, title);
    page += "</title></head><body>\n<h1>";
    appendEscaped(page, title);
    page += "</h1>\n<table>\n<tr><th>ID</th><td>" + hossnum + "</td></tr>\n";
    if (horse) {
        page += "<tr><th>Sex</th><td>";
        page += horse->filly ? "Filly" : "Colt";
        page += "</td></tr>\n<tr><th>Class</th><td>";
        page += horse->stakes ? "Stakes" : "Allowance";
        page += "</td></tr>\n<tr><th>Owner</th><td>";
        appendEscaped(page, data.ownerName(horse->owner));
        page += "</td></tr>\n</table>\n";
    } else {
        page += "</table>\n<p>This horse does not race in this game.</p>\n";
    }
    page += "</body></html>\n";
    return page;
}

GameServer::GameServer(const GameData& data, ServeOptions options) : data_(data) {
#ifndef _WIN32
    // Only SO_REUSEADDR: a server started again takes its port at once, while one
    // started on a port in use fails rather than sharing the port with the other
    // (the library's SO_REUSEPORT would split the requests between the two). On
    // Windows, where the tests' own server serves it, SO_REUSEADDR would let
    // another server take a port in use: there the default stays.
    http_.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
#endif
    http_.set_tcp_nodelay(true);
    http_.set_keep_alive_timeout(1);  // keeps a stop short while a client holds on
    if (options.delay.count() > 0) {
        http_.set_pre_routing_handler(
            [delay = options.delay](const httplib::Request&, httplib::Response&) {
                std::this_thread::sleep_for(delay);
                return httplib::Server::HandlerResponse::Unhandled;
            });
    }

    http_.Get(kWeekPath,
              [this, gzip = options.gzip](const httplib::Request& req, httplib::Response& res) {
                  const std::optional<int> week = weekOfQuery(req.get_param_value("week"));
                  if (!week) return notFound(res, "There is no such week in this game.");
                  sendPage(res, data_.weekPage(*week), gzip);
              });
    http_.Get(kHorsePath, [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> page = horsePage(data_, req.get_param_value("hossnum"));
        if (!page) return notFound(res, "There is no such horse.");
        res.set_content(*page, kHtml);
    });
}

int GameServer::bind(const std::string& host, int port) {
    if (port == 0) {
        port = http_.bind_to_any_port(host);
        if (port > 0) return port;
    } else if (http_.bind_to_port(host, port)) {
        return port;
    }
    throw std::runtime_error("could not listen on " + host + " port " +
                             (port > 0 ? std::to_string(port) : std::string("(any)")));
}

bool GameServer::listen() { return http_.listen_after_bind(); }

void GameServer::stop() { http_.stop(); }

}  // namespace hoofmark::gameserver
