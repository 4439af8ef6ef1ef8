// Saves a picture of the window, or of its chart window, for checking the layout
// by eye:
//
//   QT_QPA_PLATFORM=offscreen hoofmark-screenshot window.png
//   QT_QPA_PLATFORM=offscreen hoofmark-screenshot window.png 601 615
//   QT_QPA_PLATFORM=offscreen hoofmark-screenshot --sort 4 --select 2 0 5 3 window.png 601 615
//   QT_QPA_PLATFORM=offscreen hoofmark-screenshot --chart chart.png SEARCH FIRST LAST [TERM]
//
// With two weeks, the picture is taken after a week search of them, against
// HOOFMARK_SERVER with the results files of the current directory; --sort sorts
// the grid by a column and --select selects the block of cells between two
// (row, column) corners, counted from 0. With --chart, after the search named
// (week, g1, track, horse or race), of "Search > Chart".
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <map>

#include "ChartWindow.h"
#include "FrozenTableView.h"
#include "MainWindow.h"

namespace {

// The window's command of each search.
const std::map<QString, const char*> kCommands{
    {QStringLiteral("week"), "Command1"},  {QStringLiteral("g1"), "Command3"},
    {QStringLiteral("race"), "Command4"},  {QStringLiteral("track"), "Command5"},
    {QStringLiteral("horse"), "Command6"},
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool chart = false;
    int sortColumn = -1;
    QList<int> corners;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--chart")) {
            chart = true;
        } else if (option == QStringLiteral("--sort") && !args.isEmpty()) {
            sortColumn = args.takeFirst().toInt();
        } else if (option == QStringLiteral("--select") && args.size() >= 4) {
            for (int i = 0; i < 4; ++i) corners << args.takeFirst().toInt();
        } else {
            args.prepend(QStringLiteral("--unknown"));  // shows the usage below
            break;
        }
    }
    const QString path = args.value(0, QStringLiteral("window.png"));
    // The search, its weeks and its term.
    QString search = QStringLiteral("week");
    if (chart) search = args.value(1);
    const QStringList boxes = args.mid(chart ? 2 : 1);
    const auto command = kCommands.find(search);
    if (command == kCommands.end() || (chart && boxes.size() < 2) ||
        path.startsWith(QStringLiteral("--"))) {
        std::fprintf(stderr,
                     "usage: hoofmark-screenshot [--sort COLUMN] [--select ROW COLUMN ROW COLUMN] "
                     "[FILE.png [FIRST LAST]]\n"
                     "       hoofmark-screenshot --chart FILE.png week|g1|track|horse|race FIRST "
                     "LAST [TERM]\n");
        return 64;
    }

    hoofmark::MainWindow window;
    window.show();
    QApplication::processEvents();
    if (boxes.size() >= 2) {
        window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(boxes[0]);
        window.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(boxes[1]);
        window.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(boxes.value(2));
        // The box at the end of the search is closed.
        QTimer closeBox;
        QObject::connect(&closeBox, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->buttons().first()->click();
            }
        });
        closeBox.start(10);
        QEventLoop searching;
        QObject::connect(&window, &hoofmark::MainWindow::searchFinished, &searching,
                         &QEventLoop::quit);
        window.findChild<QPushButton*>(QString::fromLatin1(command->second))->click();
        if (window.searching()) searching.exec();
        QApplication::processEvents();
    }
    auto* grid = window.findChild<hoofmark::FrozenTableView*>(QStringLiteral("Grd1"));
    // As a click on the column's header.
    if (sortColumn >= 0) emit grid->headerClicked(sortColumn);
    if (corners.size() == 4) {
        const QModelIndex from = grid->model()->index(corners[0], corners[1]);
        const QModelIndex to = grid->model()->index(corners[2], corners[3]);
        grid->selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
        grid->selectionModel()->select(QItemSelection(from, to),
                                       QItemSelectionModel::ClearAndSelect);
        grid->setFocus();
    }
    QApplication::processEvents();
    QWidget* shown = &window;
    if (chart) {
        window.findChild<QAction*>(QStringLiteral("mnuSearchChart"))->trigger();
        shown = window.findChild<hoofmark::ChartWindow*>(QStringLiteral("ChartWindow"));
        QApplication::processEvents();
    }
    if (!shown->grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
