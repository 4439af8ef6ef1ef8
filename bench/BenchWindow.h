// The window as the window benchmarks start it: against SERVER, with DIR as its
// results folder, no page cache, shown, with the two week boxes filled in.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QString>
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

}  // namespace hoofmark::bench
