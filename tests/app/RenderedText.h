// What a Qt surface shows a person of the text it is given: a tooltip reads it as
// rich text when it looks like markup.
#pragma once

#include <QString>
#include <QTextDocument>

namespace hoofmark::testing {

inline QString renderedHtml(const QString& text) {
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString renderedTip(const QString& text) {
    return Qt::mightBeRichText(text) ? renderedHtml(text) : text;
}

}  // namespace hoofmark::testing
