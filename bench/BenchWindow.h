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
#include <fstream>
#include <memory>
#include <string>

#include "MainWindow.h"

namespace hoofmark::bench {

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM"); -1 where there is none.
inline double statusMiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024;
    }
    return -1;
}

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
