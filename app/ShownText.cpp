// Outside text on the window's surfaces.
#include "ShownText.h"

#include <QStringList>

#include "OutsideText.h"

namespace hoofmark {

namespace {

// printable() turns line ends into "?" too; a name never holds one, but the text
// of a chart point does, one line a fact.
QString printableLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = QString::fromStdString(printable(line.toStdString()));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString shownText(const std::string& text) { return QString::fromStdString(printable(text)); }

QString shownText(const QString& text) { return shownText(text.toStdString()); }

QString shownMarkup(const QString& text) {
    const QString escaped = printableLines(text).toHtmlEscaped();
    QString markup;
    markup.reserve(escaped.size());
    QChar before;
    for (const QChar c : escaped) {
        if (c == QLatin1Char('\n')) {
            markup += QStringLiteral("<br>");
        } else if (c == QLatin1Char(' ') && before == QLatin1Char(' ')) {
            // Markup folds a run of blanks into one.
            markup += QStringLiteral("&nbsp;");
        } else {
            markup += c;
        }
        before = c;
    }
    return markup;
}

QString shownLines(const std::string& text) { return printableLines(QString::fromStdString(text)); }

QString shownTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + shownMarkup(text) +
           QStringLiteral("</p>");
}

QString shownTitle(const QString& text) {
    QString title = shownText(text);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

}  // namespace hoofmark
