// The window's week search, clicked and timed to its "Done!" box, on whatever Qt
// platform is running (QT_QPA_PLATFORM=offscreen without a display):
//
//   window_search SERVER DIR FIRST LAST
//
// DIR holds the results files and gets weekpage.txt. Prints the seconds from the
// click to the "Done!" box, the rows listed, and the memory the process holds
// once the rows are shown and its peak (Linux); bench/window_vs_cli.py runs it
// against hoofmark-cli over the same weeks.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "BenchWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: window_search SERVER DIR FIRST LAST\n");
        return 64;
    }
    const auto opened = hoofmark::bench::openBenchWindow(
        argv[1], argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    hoofmark::MainWindow& window = *opened;

    QElapsedTimer clock;
    hoofmark::bench::SearchEndWatch end(clock);
    clock.start();
    // The search runs on its own thread; the window's loop runs until it ends.
    QEventLoop searching;
    QObject::connect(&window, &hoofmark::MainWindow::searchFinished, &searching, &QEventLoop::quit);
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    if (window.searching()) searching.exec();
    int rows = 0;
    for (int row = 1; row < window.grid().rowCount(); ++row) {
        if (window.grid().rowHoldsText(row)) ++rows;
    }
    // What the window holds with the rows listed, painted once more.
    QApplication::processEvents();
    std::printf("seconds=%.4f rows=%d rss_mib=%.1f peak_mib=%.1f message=%s\n", end.seconds, rows,
                hoofmark::bench::statusMiB("VmRSS"), hoofmark::bench::statusMiB("VmHWM"),
                qPrintable(end.message));
    return end.done() ? 0 : 1;
}
