// The term box offers the race and horse names of the weeks searched before, as the
// player types, from the week index beside the page cache.
#include <QAbstractItemView>
#include <QCompleter>
#include <thread>

#include "NameCompleter.h"
#include "SearchCatalog.h"
#include "SearchWindowFixture.h"
#include "WeekIndex.h"

namespace hoofmark::windowtest {
namespace {

using testing::TempDir;

class NameCompleterTest : public SearchWindowTest {
  protected:
    // The names the box offers for what is typed, as the list shows them.
    QStringList offeredFor(const char* typed) {
        QLineEdit* box = child<QLineEdit>("Text3");
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(typed));
        QStringList shown;
        const QAbstractItemModel* list = names()->completer()->completionModel();
        for (int row = 0; row < list->rowCount(); ++row) {
            shown << list->index(row, 0).data().toString();
        }
        return shown;
    }
    NameCompleter* names() { return window->findChild<NameCompleter*>(); }

    testing::TempDir cache;
};

TEST_F(NameCompleterTest, TheBoxOffersTheNamesOfWeeksSearchedAndPickingOneFindsIt) {
    window = std::make_unique<MainWindow>(
        MainWindowSettings{QString::fromStdString(server.address()), dir.path(), 30000ms,
                           kDefaultReadAhead, cache.path()});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Results files are indexed once they have settled: a file changed a moment
    // before it was read may change again unseen.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kSettleTime) + 100ms);
    type("601", "615", "");
    QSignalSpy loaded(names(), &NameCompleter::namesLoaded);
    click("Command1");
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_GT(names()->nameCount(), 0);

    // In any letter case, at the start of a name or inside it, races and horses
    // told apart; nothing for what no name holds.
    EXPECT_EQ(offeredFor("rach"), QStringList{QStringLiteral("Rachel  \u2014 horse")});
    EXPECT_EQ(offeredFor("AKS"), QStringList{QStringLiteral("Oaks  \u2014 race")});
    EXPECT_EQ(offeredFor("e"),
              (QStringList{
                  QStringLiteral("Empty Race  \u2014 race"), QStringLiteral("Derby  \u2014 race"),
                  QStringLiteral("Blame  \u2014 horse"), QStringLiteral("Rachel  \u2014 horse"),
                  QStringLiteral("Zenyatta  \u2014 horse")}));
    EXPECT_TRUE(offeredFor("secretariat").isEmpty());

    // Enter in the list picks the name and runs no search.
    offeredFor("rach");
    QAbstractItemView* list = names()->completer()->popup();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>("Text3")->text(), QStringLiteral("Rachel"));
    EXPECT_FALSE(window->searching());
    EXPECT_EQ(rowsWithText(), 5);

    // Picked from the list, the exact name is searched.
    offeredFor("zeny");
    QAbstractItemView* popup = names()->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    const QModelIndex first = popup->model()->index(0, 0);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(first).center());
    EXPECT_EQ(child<QLineEdit>("Text3")->text(), QStringLiteral("Zenyatta"));
    click(searchEntry(SearchKind::Horse).buttonName);
    EXPECT_EQ(rowsWithText(), 3);
    EXPECT_EQ(window->grid().text(1, 7), "Zenyatta");
}

TEST_F(NameCompleterTest, NamesLongerThanAnyRealOneAreLeftOutOfTheList) {
    // Entries of a server that gives a race a name of 10,000 characters: the list
    // takes names of up to 160 bytes (40 characters of up to four bytes each).
    IndexedWeek week;
    for (const std::string& name : {std::string(10'000, 'A'), std::string(160, 'B'),
                                    std::string(161, 'C'), std::string("Derby")}) {
        week.races.emplace_back().name = name;
    }
    IndexedResult result;
    result.finisherCount = 1;
    result.horses[0] = "Rachel";
    week.results.push_back(result);
    TempDir::writeFile(cache.path() / "hoofmark-0123456789abcdef.week",
                       encodeWeekEntry("http://game.test/week=601", {}, week));
    window = std::make_unique<MainWindow>(
        MainWindowSettings{QString::fromStdString(server.address()), dir.path(), 30000ms,
                           kDefaultReadAhead, cache.path()});
    window->show();
    QSignalSpy loaded(names(), &NameCompleter::namesLoaded);
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(names()->nameCount(), 3);
    EXPECT_TRUE(offeredFor("aaaa").isEmpty());
    EXPECT_TRUE(offeredFor("ccc").isEmpty());
    EXPECT_EQ(offeredFor("bbbb"),
              QStringList{QString(160, u'B') + QStringLiteral("  \u2014 race")});
    EXPECT_EQ(offeredFor("der"), QStringList{QStringLiteral("Derby  \u2014 race")});
}

}  // namespace
}  // namespace hoofmark::windowtest
