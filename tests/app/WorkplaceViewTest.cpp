// The window as a workplace, continued: progress and a stop told in the title,
// whole captions, a window that can grow, a model that keeps its promises, and
// updates that reach the view a few times a second.
#include <QDir>
#include <QLocale>

#include "ResultsFolder.h"
#include "WorkplaceFixture.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {
namespace {

TEST_F(HeldWeekWorkplaceTest, ProgressShowsWeeksDoneAndAStopIsToldInTheTitle) {
    auto* progress = child<QProgressBar>("Progress");
    EXPECT_FALSE(progress->isVisible());
    QList<int> seen;
    bool stopped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!progress->isVisible()) return;
        EXPECT_EQ(progress->maximum(), 8);  // 601 to 650 by the week step
        if (seen.isEmpty() || seen.last() != progress->value()) seen << progress->value();
        // Esc once three weeks are in, then week 636's page let go.
        if (progress->value() >= 3 && !stopped) {
            stopped = true;
            QTest::keyClick(window.get(), Qt::Key_Escape);
            release();
        }
    });
    watch.start(5);
    search("Command1", "601", "650");
    watch.stop();
    EXPECT_FALSE(progress->isVisible());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Stopped at once, at the week not loaded, without a box; the title says
    // where, and how many races are listed.
    EXPECT_TRUE(modals.seen().empty());
    const QString title = window->windowTitle();
    const QString base =
        u"Hoofmark - "_s +
        QDir::toNativeSeparators(QString::fromStdString(window->resultsFolder().string()));
    const QString stop = base + u" - stopped at week "_s;
    ASSERT_TRUE(title.startsWith(stop)) << title.toStdString();
    const QString week = title.mid(stop.size()).section(u' ', 0, 0);
    EXPECT_GE(week.toInt(), 622);
    EXPECT_LE(week.toInt(), 636);
    EXPECT_EQ(title, stop + week + QStringLiteral(" - %1 races").arg(rowsWithText()));
    // The next search puts the stop away.
    search("Command1", "601", "601");
    EXPECT_EQ(window->windowTitle(), base + QStringLiteral(" - %1 races").arg(rowsWithText()));
}

TEST_F(WorkplaceTest, CaptionsFitTheirBoxesAndHeadersStayPlain) {
    // Every caption whole in its box, wrapped at blanks, with the font in use.
    QList<QWidget*> captioned;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->objectName() != u"Label7"_s && !label->text().isEmpty()) captioned << label;
    }
    for (WrapButton* button : window->findChildren<WrapButton*>()) captioned << button;
    ASSERT_EQ(captioned.size(), 5 + 6);
    for (QWidget* widget : captioned) {
        auto* label = qobject_cast<QLabel*>(widget);
        const QString text = label ? label->text() : static_cast<WrapButton*>(widget)->text();
        const QSize room =
            label ? label->contentsRect().size() : static_cast<WrapButton*>(widget)->captionRoom();
        const QFontMetrics metrics(widget->font());
        const QRect needed =
            metrics.boundingRect(QRect(QPoint(0, 0), room), Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), room.width()) << text.toStdString();
        // The last line may lose the bottom of its descenders.
        EXPECT_LE(needed.height(), room.height() + metrics.descent()) << text.toStdString();
    }
    // The header of the current column keeps its font.
    search("Command1", "601", "601");
    grid->setCurrentIndex(model->index(0, 3));
    EXPECT_FALSE(grid->horizontalHeader()->highlightSections());
    EXPECT_FALSE(grid->frozenColumnView()->horizontalHeader()->highlightSections());
    // A picture of the window for the eye, next to the test's build.
    window->grab().save(QStringLiteral("workplace-window.png"));
}

TEST_F(WorkplaceTest, TheWindowGrowsWithItsGridAndComesBackWhereItWas) {
    const QSize original = window->size();
    EXPECT_EQ(window->minimumSizeHint().expandedTo(window->minimumSize()), original);
    const QSize larger = original + QSize(50, 40);  // and still inside the screen
    window->resize(larger);
    QApplication::processEvents();
    EXPECT_EQ(grid->width(), child("MainWindowClient")->width());
    EXPECT_EQ(grid->geometry().bottom(), child("MainWindowClient")->height() - 1);
    EXPECT_EQ(child("Command2")->pos(), QPoint(592, 80));  // the rest keep their places
    window->close();
    openWindow();
    EXPECT_EQ(window->size(), larger);
    // A window smaller than the original is not to be had.
    window->resize(200, 100);
    EXPECT_EQ(window->size(), original);
    windowSettings().remove("window/geometry");
}

TEST_F(WorkplaceTest, TheWindowOpensInsideTheScreenWhateverWasSaved) {
    const QRect room = window->screen()->availableGeometry();
    struct {
        QSize size;
        QPoint at;
    } cases[] = {
        {room.size() + QSize(500, 400), room.topLeft()},            // larger than the screen
        {window->size(), room.bottomRight() + QPoint(2000, 2000)},  // off it
        {window->size(), room.topLeft() - QPoint(3000, 3000)},
    };
    for (const auto& c : cases) {
        window->resize(c.size);
        window->move(c.at);
        window->close();
        openWindow();
        EXPECT_TRUE(room.contains(window->geometry()))
            << window->geometry().x() << "," << window->geometry().y() << " " << window->width()
            << "x" << window->height();
    }
    windowSettings().remove("window/geometry");
}

// The model's own checks of what a view relies on, through searches that grow the
// grid and shrink it again, and a sort between them.
TEST_F(WorkplaceTest, TheModelKeepsItsPromisesToTheViewsWhileTheGridGrowsAndShrinks) {
    static QStringList failures;
    failures.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.contains(QStringLiteral("FAIL!"))) failures << message;
        });
    {
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        search("Command1", "601", "650");
        const int grown = model->rowCount();
        clickHeader(13);
        search("Command6", "601", "608", data.gradedRaces(601).front().win.c_str());
        EXPECT_LT(model->rowCount(), grown);
        EXPECT_GT(rowsWithText(), 0);
        // What the view shows is the store's, role by role.
        const QModelIndex cell = model->index(0, 7);
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString().toStdString(),
                  window->grid().cell(1, 7).text);
        EXPECT_TRUE(cell.data(Qt::TextAlignmentRole).isValid());
        EXPECT_TRUE(cell.data(Qt::FontRole).isValid());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

TEST_F(WorkplaceTest, SearchUpdatesReachTheViewAFewTimesASecondForTheRowsWritten) {
    int updates = 0;
    int widest = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top, const QModelIndex& bottom) {
                         ++updates;
                         widest = std::max(widest, bottom.row() - top.row() + 1);
                     });
    QElapsedTimer clock;
    clock.start();
    search("Command1", "601", "650");
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(updates, 2 + elapsed / GridModel::kUpdateEveryMs) << elapsed << " ms";
    // No update reaches past the rows written.
    EXPECT_LE(widest, rowsWithText() + 1);
}

TEST_F(WorkplaceTest, RaceIdsSortByWeekAndDistancesByFurlongs) {
    // Week 1000's races show their IDs as 0.ttrr: by value they belong between
    // weeks 993 and 1007, never before every other week.
    for (int week : {993, 1000, 1007}) gameserver::writeResultsFiles(data, dir.path(), week, week);
    search("Command5", "993", "1007", "5");
    ASSERT_GT(rowsWithText(), 2);
    clickHeader(1);
    QList<int> weeks;  // the week of each row, in the order shown
    for (const QString& id : column(1)) {
        if (id.isEmpty()) continue;
        const int week = id.section(u'.', 0, 0).toInt();
        weeks << (week == 0 ? 1000 : week);
    }
    EXPECT_TRUE(std::is_sorted(weeks.begin(), weeks.end())) << column(1).join(u' ').toStdString();
    EXPECT_TRUE(weeks.contains(1000));
    EXPECT_EQ(weeks.first(), 993);
    EXPECT_EQ(weeks.last(), 1007);

    // A sorted column's caption stays whole beside the arrow.
    clickHeader(13);
    EXPECT_GE(grid->horizontalHeader()->sectionSize(13),
              grid->horizontalHeader()->sectionSizeHint(13));

    // Distances by their furlongs, whatever follows the number.
    search("Command1", "601", "650");
    clickHeader(4);
    QList<double> furlongs;
    for (const QString& distance : column(4)) {
        if (distance.isEmpty()) continue;
        bool number = false;
        furlongs << QLocale::system().toDouble(distance.section(u'f', 0, 0), &number);
        EXPECT_TRUE(number) << distance.toStdString();
    }
    ASSERT_GT(furlongs.size(), 2);
    EXPECT_TRUE(std::is_sorted(furlongs.begin(), furlongs.end()));
}

}  // namespace
}  // namespace hoofmark::workplacetest
