// Starts Hoofmark: one window, closed to end the program.
#include <QApplication>

#include "Form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Ties the window to its launcher entry, whose icon the desktop then shows.
    QApplication::setDesktopFileName(QStringLiteral("io.github.hoofmark.Hoofmark"));
    hoofmark::Form1 window;
    window.show();
    return app.exec();
}
