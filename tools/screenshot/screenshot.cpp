// Saves a picture of the window, for checking the layout by eye:
//
//   QT_QPA_PLATFORM=offscreen hoofmark-screenshot window.png
//   QT_QPA_PLATFORM=offscreen hoofmark-screenshot window.png 601 615
//
// With two weeks, the picture is taken after a week search of them, against
// HOOFMARK_SERVER with the results files of the current directory.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "MainWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window.png");
    hoofmark::MainWindow window;
    window.show();
    QApplication::processEvents();
    if (argc > 3) {
        window.findChild<QLineEdit*>(QStringLiteral("Text1"))
            ->setText(QString::fromLocal8Bit(argv[2]));
        window.findChild<QLineEdit*>(QStringLiteral("Text2"))
            ->setText(QString::fromLocal8Bit(argv[3]));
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
        window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        if (window.searching()) searching.exec();
        QApplication::processEvents();
    }
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
