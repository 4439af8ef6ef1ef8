// Export Data, driven through the window's real widgets on the offscreen platform
// against the stand-in game server on 127.0.0.1: the kind of file its name says,
// and only regular files written.
#include <string>

#include "TestFiles.h"
#include "WorkplaceFixture.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {
namespace {

const QString kCommas = u"CSV, comma-separated (*.csv)"_s;
const QString kSemicolons = u"CSV, semicolon-separated (*.csv)"_s;
const QString kTabs = u"Tab-separated text (*.tsv *.txt)"_s;

TEST_F(WorkplaceTest, ExportDataWritesTheKindTheNamesSuffixSays) {
    search("Command1", "601", "615");
    struct {
        QString filter;
        const char* name;
        const char* format;  // what the file holds, as the command line prints it
    } cases[] = {
        // A suffix that names a kind wins over the kind chosen.
        {kTabs, "tabs-chosen.csv", "csv"},
        {kCommas, "commas-chosen.tsv", "tsv"},
        {kSemicolons, "semicolons-chosen.TSV", "tsv"},
        // .csv keeps the kind of CSV chosen.
        {kSemicolons, "semicolons.csv", "csv-semicolon"},
        // Any other suffix, or none, keeps the kind chosen.
        {kTabs, "tabs.txt", "tsv"},
        {kCommas, "commas.dat", "csv"},
        {kSemicolons, "semicolons", "csv-semicolon"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = dir.path() / c.name;
        exportTo(file, c.filter);
        EXPECT_EQ(testing::TempDir::readFile(file),
                  cli({"--format", c.format, "week", "601", "615"}))
            << c.name;
        EXPECT_EQ(modals.shown().size(), 1) << modals.shown().join(u'\n').toStdString();
    }
}

TEST_F(WorkplaceTest, ExportDataRefusesWhatIsNoRegularFileBeforeOpeningIt) {
    // A FIFO and a device, each replaced after the dialog's question. The FIFO's
    // reading end is held open, so that a window that opened it would write into
    // it rather than wait for good. (The dialog itself opens a folder chosen.)
    std::vector<std::filesystem::path> targets;
    const std::filesystem::path fifo = dir.path() / "fifo.csv";
    std::unique_ptr<testing::FifoReader> reader;
    if (testing::fileSystemHasFifos() && testing::makeFifo(fifo)) {
        reader = std::make_unique<testing::FifoReader>(fifo);
        ASSERT_TRUE(reader->isOpen());
        targets.push_back(fifo);
    }
    if (const auto device = testing::endlessDevice()) targets.push_back(*device);
    if (targets.empty()) GTEST_SKIP() << "no FIFO or device to be had here";
    for (const std::filesystem::path& target : targets) {
        exportTo(target);
        // The file dialog, its question whether to replace the file, then the refusal.
        ASSERT_EQ(modals.seen().size(), 3u) << modals.shown().join(u'\n').toStdString();
        EXPECT_TRUE(modals.seen()[1].text.contains(u"already exists"_s))
            << modals.seen()[1].text.toStdString();
        EXPECT_EQ(modals.seen()[2].title, u"ERROR!!"_s) << target;
        EXPECT_TRUE(modals.seen()[2].text.contains(u"not a regular file"_s))
            << modals.seen()[2].text.toStdString();
    }
    if (reader) {
        EXPECT_EQ(reader->readWaiting(), "");
    }
    // The window writes on: a regular file beside them.
    exportTo(dir.path() / "rows.csv");
    EXPECT_EQ(testing::TempDir::readFile(dir.path() / "rows.csv").substr(0, 10), "Race Name,");
}

}  // namespace
}  // namespace hoofmark::workplacetest
