// Text from outside (a race or horse name from the server or a results file, a
// folder's name) as the window's surfaces show it: never read as markup, and
// with control characters as "?", as the command line's CSV shows them.
#pragma once

#include <QString>
#include <string>

namespace hoofmark {

// For a surface that shows plain text: a grid cell, a window's title.
QString shownText(const std::string& text);
QString shownText(const QString& text);

// For a plain text surface of several lines (a chart mark's hover label): each
// line as shownText shows it.
QString shownLines(const std::string& text);

// For a surface that reads markup (a tooltip): the same text escaped, its line
// breaks and runs of blanks kept.
QString shownMarkup(const QString& text);

// A tooltip that shows `text` as it is, on one line a line of the text.
QString shownTip(const QString& text);

// A window title that shows `text` as it is: also Qt's "[*]" placeholder for an
// unsaved change, which would otherwise vanish from a folder's name.
QString shownTitle(const QString& text);

}  // namespace hoofmark
