// The stand-in game server: the game's week pages and horse pages over HTTP.
#pragma once

#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>

#include "GameData.h"

namespace hoofmark::gameserver {

inline constexpr const char* kWeekPath = "/hr/runtime/week.asp";
inline constexpr const char* kHorsePath = "/hr/runtime/onehoss.asp";

// The small HTML page about horse ID hossnum; nothing when hossnum is no horse ID.
std::optional<std::string> horsePage(const GameData& data, const std::string& hossnum);

// How pages are served.
struct ServeOptions final {
    bool gzip = false;                   // week pages compressed for a client that accepts gzip
    std::chrono::milliseconds delay{0};  // waited before each answer, as a far server would
};

class GameServer final {
  public:
    // data must outlive the server.
    explicit GameServer(const GameData& data, ServeOptions options = {});
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds to host and port (0: any free port) and returns the port; throws
    // std::runtime_error when it cannot.
    int bind(const std::string& host, int port);

    // Answers requests until stop() is called; false when it could not listen.
    bool listen();
    void stop();

  private:
    const GameData& data_;
    httplib::Server http_;
};

}  // namespace hoofmark::gameserver
