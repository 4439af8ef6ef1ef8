// The window against a server that sends answers nobody asked for, and against a
// server address that holds a user name and password, driven through its real
// widgets on the offscreen platform: a stray answer never reaches the rows or the
// page cache, and View Horse hands the browser the address without credentials,
// however they are spelled.
#include "PageCache.h"
#include "StrayServer.h"
#include "WeekLoader.h"
#include "WorkplaceFixture.h"

namespace hoofmark::workplacetest {
namespace {

using namespace Qt::StringLiterals;
using testing::StrayServer;
using testing::UrlCatcher;

constexpr int kWeeks[] = {601, 608, 615, 622, 629, 636, 643, 650};

TEST_F(WorkplaceTest, AStrayAnswerOnAnIdleConnectionBetweenSearchesNeverReachesRowsOrCache) {
#ifdef _WIN32
    GTEST_SKIP() << "WinHTTP opens a connection of its own for each page: none is kept idle";
#endif
    // The rows of the stand-in server itself, as the command line lists them.
    const std::string firstRows = cli({"week", "601", "622"});
    const std::string secondRows = cli({"week", "629", "650"});
    auto pageOf = [this](const std::string& target) {
        const std::size_t week = target.find("week=");
        return week == std::string::npos ? std::string()
                                         : data.weekPage(std::stoi(target.substr(week + 5)));
    };
    for (int readAhead : {1, 4, 8}) {
        for (bool cached : {false, true}) {
            const std::string what =
                "read-ahead " + std::to_string(readAhead) + (cached ? ", cached" : "");
            StrayServer strays(pageOf, StrayServer::Stray::WhenIdle);
            testing::TempDir cacheRoot;
            const std::filesystem::path cacheDir = cacheRoot.path() / "pages";
            openWindow(strays.address(), readAhead,
                       cached ? std::optional(cacheDir) : std::nullopt);
            modals.clear();
            // While "Done!" of the first search is shown its connections sit idle,
            // kept alive: a copy of the last answer goes out on each of them then
            // (sendStrays returns once they are sent), before the next search.
            int sent = 0;
            modals.whileShown = [&](const testing::ModalScript::Seen& box) {
                if (box.text == u"Done!"_s && sent == 0) sent = strays.sendStrays();
            };
            search("Command1", "601", "622");
            EXPECT_TRUE(window->exportText() == firstRows) << what;
            EXPECT_GT(sent, 0) << what;
            search("Command1", "629", "650");
            EXPECT_TRUE(window->exportText() == secondRows) << what;
            EXPECT_EQ(modals.shown(), (QStringList{u"Done: Done!"_s, u"Done: Done!"_s})) << what;
            if (cached) {
                const PageCache cache(cacheDir);
                for (int week : kWeeks) {
                    const std::optional<std::string> kept =
                        cache.read(strays.address() + kWeekPagePath + std::to_string(week));
                    ASSERT_TRUE(kept) << what << ", week " << week;
                    EXPECT_TRUE(*kept == data.weekPage(week)) << what << ", week " << week;
                }
            }
            modals.whileShown = nullptr;
            window.reset();  // before its server goes
        }
    }
}

TEST_F(WorkplaceTest, ViewHorseGivesTheBrowserTheAddressWithoutCredentialsInEverySpelling) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    const std::string host = "127.0.0.1:" + std::to_string(port);
    // The pages are kept first, through the plain address: a spelling that no web
    // library reads as this server (a password with an unencoded "/", "?" or "#")
    // still finds them, kept under the address without credentials.
    testing::TempDir cacheRoot;
    const std::filesystem::path cacheDir = cacheRoot.path() / "pages";
    openWindow(address(), 4, cacheDir);
    search("Command1", "601", "622");
    for (const std::string& spelling :
         {"http://alice:S3cret@" + host, "http:///alice:S3cret@" + host,
          "HTTP://alice:S3cret@" + host + "/.", "http://alice:S3%2Fcret@" + host,
          "http://alice:S3/cret@" + host, "http://alice:S3#cret@" + host,
          "http://alice:S3?cret@" + host, "http://alice@" + host, "http://:S3cret@" + host}) {
        openWindow(spelling, 4, cacheDir);
        modals.clear();
        search("Command1", "601", "622");
        ASSERT_EQ(modals.shown(), QStringList{u"Done: Done!"_s}) << spelling;
        // The first row whose winner has an ID, picked by a click on its race name.
        int row = 0;
        while (row < model->rowCount() && model->index(row, 10).data().toString().isEmpty()) ++row;
        ASSERT_LT(row, model->rowCount()) << spelling;
        const QString id = model->index(row, 10).data().toString();
        QTableView* names = grid->frozenColumnView();
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                          names->visualRect(names->model()->index(row, 0)).center());
        catcher.opened.clear();
        modals.clear();
        QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
        EXPECT_TRUE(modals.shown().isEmpty()) << spelling;
        ASSERT_EQ(catcher.opened.size(), 1) << spelling;
        const QUrl opened = catcher.opened.front();
        EXPECT_EQ(opened.userInfo(), QString()) << spelling;
        for (const char* secret : {"alice", "S3", "cret"}) {
            EXPECT_FALSE(opened.toString().contains(QLatin1String(secret))) << spelling;
            EXPECT_FALSE(opened.toEncoded().contains(secret)) << spelling;
        }
        // The horse's page on the same server.
        EXPECT_EQ(opened.scheme(), u"http"_s) << spelling;
        EXPECT_EQ(opened.host(), u"127.0.0.1"_s) << spelling;
        EXPECT_EQ(opened.port(), port) << spelling;
        EXPECT_EQ(opened.adjusted(QUrl::NormalizePathSegments).path(), u"/hr/runtime/onehoss.asp"_s)
            << spelling;
        EXPECT_EQ(opened.query(), u"lg=00001&idno=8623&hossnum="_s + id) << spelling;
    }
    QDesktopServices::unsetUrlHandler(u"http"_s);
}

}  // namespace
}  // namespace hoofmark::workplacetest
