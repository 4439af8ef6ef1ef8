// The window's week search, clicked and timed to its "Done!" box, on whatever Qt
// platform is running (QT_QPA_PLATFORM=offscreen without a display):
//
//   window_search SERVER DIR FIRST LAST
//
// DIR holds the results files and gets weekpage.txt. Prints the seconds from the
// click to the "Done!" box and the rows listed; bench/window_vs_cli.py runs it
// against hoofmark-cli over the same weeks.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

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
    double seconds = -1;
    QString message;
    // The first box is the end of the search: its time is taken and it is closed.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seconds >= 0) return;
        seconds = clock.nsecsElapsed() / 1e9;
        message = box->windowTitle() + QStringLiteral(": ") + box->text();
        box->buttons().first()->click();
    });
    answer.start(1);
    clock.start();
    // The search runs on its own thread; the window's loop runs until it ends.
    QEventLoop searching;
    QObject::connect(&window, &hoofmark::MainWindow::searchFinished, &searching, &QEventLoop::quit);
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    if (window.searching()) searching.exec();
    int rows = 0;
    for (int row = 1; row < window.grid().rowCount(); ++row) {
        if (!window.grid().cell(row, 0).text.empty()) ++rows;
    }
    std::printf("seconds=%.4f rows=%d message=%s\n", seconds, rows, qPrintable(message));
    return message == QStringLiteral("Done: Done!") ? 0 : 1;
}
