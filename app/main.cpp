// Starts Hoofmark: one window, closed to end the program.
#include <malloc.h>

#include <QApplication>

#include "MainWindow.h"

int main(int argc, char* argv[]) {
    // Week pages and files of a few hundred kilobytes come and go every week: kept
    // in the heap rather than given back to the system each time, they cost no
    // page faults the next week.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    QApplication app(argc, argv);
    // Ties the window to its launcher entry, whose icon the desktop then shows.
    QApplication::setDesktopFileName(QStringLiteral("io.github.hoofmark.Hoofmark"));
    hoofmark::MainWindow window;
    window.show();
    return app.exec();
}
