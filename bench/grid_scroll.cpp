// The window's grid with 30,000 result rows: how long filling the rows takes, and
// how long the grid takes to scroll a page and repaint, from top to bottom, on
// whatever Qt platform is running (QT_QPA_PLATFORM=offscreen without a display).
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "FrozenTableView.h"
#include "MainWindow.h"
#include "ResultRow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 30000;
    hoofmark::MainWindow window;
    window.show();
    QApplication::processEvents();

    // Rows as a week search writes them, in weekly batches of a hundred.
    QElapsedTimer clock;
    clock.start();
    hoofmark::GridStore& grid = window.grid();
    for (int base = 0; base < rows; base += 100) {
        const int n = std::min(100, rows - base);
        hoofmark::sizeGridForBatch(grid, static_cast<float>(base), static_cast<float>(n));
        for (int i = 1; i <= n; ++i) {
            const int row = base + i;
            const std::string name = "Race " + std::to_string(row);
            const hoofmark::JoinedRace values{name,    601.0101f, "Open",   "3YO",   "8.5",
                                              "Dirt",  "G1",      "Winner", "Place", "Show",
                                              5127.0f, "Owner",   "250000", 95.0f,   601};
            hoofmark::writeResultRow(grid, row, values);
        }
        QApplication::processEvents();  // the view follows, as during a search
    }
    const double fillMs = clock.nsecsElapsed() / 1e6;

    auto* view = window.findChild<hoofmark::FrozenTableView*>(QStringLiteral("Grd1"));
    QScrollBar* bar = view->verticalScrollBar();
    std::vector<double> pageMs;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        clock.restart();
        bar->setValue(value);
        view->viewport()->repaint();
        view->frozenColumnView()->viewport()->repaint();
        pageMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(pageMs.begin(), pageMs.end());
    std::printf(
        "rows=%d fill_ms=%.1f pages=%zu page_scroll_median_ms=%.2f page_scroll_max_ms=%.2f\n",
        grid.rowCount(), fillMs, pageMs.size(), pageMs[pageMs.size() / 2], pageMs.back());
    return 0;
}
