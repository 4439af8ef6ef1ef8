// Names from the server or a results file on every surface of the window: the
// grid, its tooltips, the chart's titles, legend and hover labels, a saved SVG
// and the window's title show them as typed, never as markup, with control
// characters as "?" as the CSV shows them.
#include <QToolTip>
#include <QWindow>

#include "ChartPlot.h"
#include "ChartWait.h"
#include "ChartWindow.h"
#include "RenderedText.h"
#include "SearchWindowFixture.h"
#include "XmlCheck.h"

using namespace Qt::StringLiterals;

namespace hoofmark::windowtest {
namespace {

// The tooltip a help event at `at` of `widget` shows, as it reads on screen.
QString tipAt(QWidget* widget, QPoint at) {
    QToolTip::hideText();
    QHelpEvent tip(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &tip);
    return testing::renderedTip(QToolTip::text());
}

TEST_F(SearchWindowTest, NamesThatAreMarkupShowAsTypedOnEverySurface) {
    // Each a race's name and its winner's: an image Qt would load if it read the
    // name as rich text, tags, an entity, an end of the SVG's title, controls.
    struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"Magnolia <img src=missing.png> Stakes", ""},
        {"<b>Bold</b>  Cup", ""},
        {"R&amp;D Stakes", ""},
        {"Magnolia </title><script>alert(1)</script><title> Stakes", ""},
        {"Caf\xc3\xa9 \xc2\x9b"
         "Cup\xe2\x80\xae"
         "x\xe2\x81\xa6",
         "Caf\xc3\xa9 ?Cup?x?"},
    };
    int saved = 0;
    for (auto& c : cases) {
        if (c.shown.empty()) c.shown = c.name;
        SCOPED_TRACE(c.name);
        const QString shown = QString::fromStdString(c.shown);
        testing::WeekFiles files =
            testing::makeWeek(629, {race(1, c.name, placed(c.name, "812", "Rachel", "Blame"))});
        servePage("629", files.page);
        dir.write("629.zip", files.results);

        // The grid, and a cut-off cell's tooltip.
        type("629", "629", "");
        click("Command1");
        auto* grid = child<FrozenTableView>("Grd1");
        const QAbstractItemModel* model = grid->model();
        ASSERT_EQ(rowsWithText(), 1);
        EXPECT_EQ(model->index(0, 0).data().toString(), shown);
        grid->setColumnWidth(11, 25);
        QApplication::processEvents();
        const QRect owner = grid->visualRect(model->index(0, 11));
        EXPECT_EQ(tipAt(grid->viewport(), owner.center()), u"Owner of "_s + shown);

        // The chart of a horse search: its title, and a point's hover label.
        type("629", "629", c.name.c_str());
        click("Command6");
        ASSERT_EQ(rowsWithText(), 1);
        window->findChild<QAction*>(u"mnuSearchChart"_s)->trigger();
        auto* chart = window->findChild<ChartWindow*>(u"ChartWindow"_s);
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
        ChartPlot* plot = chart->plot();
        auto paintedTitle = [&] {
            plot->repaint();
            return plot->painted().title;
        };
        EXPECT_TRUE(paintedTitle().startsWith(shown)) << paintedTitle().toStdString();
        ASSERT_EQ(chart->chartData().series.size(), 1u);
        const ChartPoint& point = chart->chartData().series[0].points.at(0);
        const QPointF at = plot->positionOf(point);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        QLabel* hover = plot->hoverLabel();
        EXPECT_EQ(hover->textFormat(), Qt::PlainText);
        EXPECT_TRUE(hover->text().startsWith(shown + u"\n"_s)) << hover->text().toStdString();

        // A race-name search's chart, saved as SVG: XML, no script, the title whole.
        type("629", "629", c.name.c_str());
        click("Command4");
        ASSERT_EQ(rowsWithText(), 1);
        waitForChart(window.get());
        EXPECT_TRUE(paintedTitle().startsWith(shown)) << paintedTitle().toStdString();
        const std::filesystem::path svg = dir.path() / ("chart" + std::to_string(++saved) + ".svg");
        modals.fileNames.push_back(QString::fromStdString(svg.string()));
        QTest::mouseClick(chart->findChild<QPushButton*>(u"SaveImage"_s), Qt::LeftButton);
        const std::string written = testing::TempDir::readFile(svg);
        const testing::XmlCheck check = testing::checkXml(written);
        EXPECT_TRUE(check.wellFormed()) << check.error;
        EXPECT_EQ(check.tags.count("script"), 0u);
        EXPECT_NE(
            written.find("<title>" + QString::fromStdString(c.shown).toHtmlEscaped().toStdString()),
            std::string::npos);
        chart->close();
    }

#ifndef _WIN32
    // A results folder whose name holds markup, a control and Qt's mark of an
    // unsaved change (Windows allows none of < > * in a file name).
    const std::filesystem::path odd = dir.path() / "Hoof\xc2\x9bmark [*] <b>x";
    std::filesystem::create_directory(odd);
    window = std::make_unique<MainWindow>(
        MainWindowSettings{QString::fromStdString(server.address()), odd, 30000ms, 1});
    window->show();
    // The title as the desktop is given it.
    const QString title = window->windowHandle()->title();
    EXPECT_TRUE(title.endsWith(u"Hoof?mark [*] <b>x"_s)) << title.toStdString();
#endif
}

}  // namespace
}  // namespace hoofmark::windowtest
