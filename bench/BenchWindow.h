// The window as the window benchmarks start it: against SERVER, with DIR as its
// results folder, no page cache, shown, with the two week boxes filled in.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <memory>

#include "MainWindow.h"

namespace hoofmark::bench {

inline std::unique_ptr<MainWindow> openBenchWindow(const char* server, const char* dir,
                                                   const QString& firstWeek,
                                                   const QString& lastWeek) {
    MainWindowSettings settings;
    settings.server = QString::fromLocal8Bit(server);
    settings.workDir = dir;
    settings.cacheDir = std::nullopt;
    auto window = std::make_unique<MainWindow>(settings);
    window->show();
    QApplication::processEvents();
    window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(firstWeek);
    window->findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(lastWeek);
    return window;
}

// The end of a search on `clock`: the first message box (Done! or a failure), its
// time taken and its words kept, and the box closed.
class SearchEndWatch final {
  public:
    explicit SearchEndWatch(const QElapsedTimer& clock) {
        QObject::connect(&answer_, &QTimer::timeout, [this, &clock] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seconds >= 0) return;
            seconds = clock.nsecsElapsed() / 1e9;
            message = box->windowTitle() + QStringLiteral(": ") + box->text();
            box->buttons().first()->click();
        });
        answer_.start(1);
    }
    bool done() const { return message == QStringLiteral("Done: Done!"); }

    double seconds = -1;
    QString message;

  private:
    QTimer answer_;
};

}  // namespace hoofmark::bench
