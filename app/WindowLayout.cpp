// The window's measures and fonts.
#include "WindowLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace hoofmark {

QRect twips(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/hoofmark.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

QFont sansSerif(qreal points, bool bold) {
    // Where MS Sans Serif is missing, the nearest fonts in width keep the captions
    // close to their boxes.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans Condensed")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void keepInsideScreen(QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // The frame around the window, once the platform has given it one.
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize inside =
        window.size().boundedTo(room.size() - frame).expandedTo(window.minimumSizeHint());
    window.resize(inside);
    const QSize whole = inside + frame;
    window.move(std::clamp(window.pos().x(), room.left(),
                           std::max(room.left(), room.right() + 1 - whole.width())),
                std::clamp(window.pos().y(), room.top(),
                           std::max(room.top(), room.bottom() + 1 - whole.height())));
}

}  // namespace hoofmark
