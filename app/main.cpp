// Starts Hoofmark: one window, closed to end the program.
#include <QApplication>

#include "MainWindow.h"
#include "PlatformFiles.h"

int main(int argc, char* argv[]) {
    hoofmark::keepFreedMemoryInHeap();
    QApplication app(argc, argv);
    // Ties the window to its launcher entry, whose icon the desktop then shows.
    QApplication::setDesktopFileName(QStringLiteral("io.github.hoofmark.Hoofmark"));
    hoofmark::MainWindowSettings settings;
    settings.askForFolderOnFirstStart = true;
    hoofmark::MainWindow window(settings);
    window.show();
    return app.exec();
}
