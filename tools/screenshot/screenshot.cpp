// Saves a picture of the window as it opens, for checking the layout by eye:
//   QT_QPA_PLATFORM=offscreen hoofmark-screenshot window.png
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "Form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window.png");
    hoofmark::Form1 window;
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
