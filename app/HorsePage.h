// The horse page launcher: a winner's page on the game server, opened in the
// browser.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace hoofmark {

// Path and query of a horse's page on the game server; the horse's ID follows.
inline constexpr const char* kHorsePagePath = "/hr/runtime/onehoss.asp?lg=00001&idno=8623&hossnum=";

// Opens the page of horse `id` (plain digits) on `server` in the browser, without
// the user name and password of the server setting. When no browser opens, a box
// over `parent` shows the address for the player to copy.
void openHorsePage(QWidget* parent, const QString& server, const std::string& id);

}  // namespace hoofmark
