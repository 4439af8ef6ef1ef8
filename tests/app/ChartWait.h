// Waits until the chart of the rows a search listed, worked out aside, is drawn.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include "RowsChart.h"

namespace hoofmark {

inline void waitForChart(QWidget* window) {
    auto* rows = window->findChild<RowsChart*>(QStringLiteral("RowsChart"));
    if (!rows || !rows->pending()) return;
    QSignalSpy settled(rows, &RowsChart::settled);
    EXPECT_TRUE(settled.wait(10000)) << "the chart was not drawn";
}

}  // namespace hoofmark
