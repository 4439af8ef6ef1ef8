// A close of the window during a search whose page never comes, for timing how
// soon the process ends (bench/window_close.py), on whatever Qt platform is
// running (QT_QPA_PLATFORM=offscreen without a display):
//
//   window_close SERVER DIR
//
// Starts a week search of 601 to 615 against SERVER, waits until the first page
// has been asked for (a quarter of a second), prints "closing=SECONDS" on the
// steady clock and closes the window, which ends the program as the player's
// close does.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "BenchWindow.h"
#include "PlatformFiles.h"

int main(int argc, char* argv[]) {
    hoofmark::keepFreedMemoryInHeap();
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_close SERVER DIR\n");
        return 64;
    }
    const auto opened = hoofmark::bench::openBenchWindow(argv[1], argv[2], QStringLiteral("601"),
                                                         QStringLiteral("615"));
    hoofmark::MainWindow& window = *opened;
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QTimer::singleShot(250, &window, [&window] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("closing=%.6f searching=%d\n", std::chrono::duration<double>(now).count(),
                    window.searching() ? 1 : 0);
        std::fflush(stdout);
        window.close();
    });
    return app.exec();
}
