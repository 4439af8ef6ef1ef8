// The week tables: 1-based, read as zeroed until written, grown as they are used,
// and every index checked.
#include <gtest/gtest.h>

#include <memory>

#include "WeekTables.h"

namespace hoofmark {
namespace {

TEST(WeekTablesTest, TablesReadAsZeroedUntilWrittenAndKeepEntriesAsTheyGrow) {
    auto tables = std::make_unique<WeekTables>();
    const WeekTables& shown = *tables;
    // Never written: zero and empty everywhere, read or written through.
    EXPECT_EQ(shown.RID(10000), 0.0f);
    EXPECT_EQ(shown.finhorse(20, 10000), "");
    EXPECT_EQ(tables->rname(1), "");
    EXPECT_EQ(tables->keptRaces, 0);
    EXPECT_EQ(tables->joinedRaces, 0);
    // Entries written early stay as the table grows past them, and the entries
    // between read as zero.
    tables->RID(3) = 601.0101f;
    tables->winhorse(2) = "Zenyatta";
    tables->finid(2, 3) = 7;
    tables->RID(9999) = 1.5f;
    tables->winhorse(10000) = "Rachel";
    tables->finid(20, 9000) = 9;
    EXPECT_EQ(shown.RID(3), 601.0101f);
    EXPECT_EQ(shown.RID(5000), 0.0f);
    EXPECT_EQ(shown.RID(9999), 1.5f);
    EXPECT_EQ(shown.winhorse(2), "Zenyatta");
    EXPECT_EQ(shown.winhorse(10000), "Rachel");
    // A 2-D table keeps (j, k) apart from (k, j).
    EXPECT_EQ(shown.finid(2, 3), 7.0f);
    EXPECT_EQ(shown.finid(3, 2), 0.0f);
    EXPECT_EQ(shown.finid(20, 9000), 9.0f);
    // Made ready for two threads, the results tables hold the week's races at once.
    tables->prepareResults(1290);
    EXPECT_EQ(tables->finhorse.column(1290)(20), "");
    EXPECT_EQ(shown.finid(2, 3), 7.0f);
}

TEST(WeekTablesTest, AnIndexPastABoundIsAClearError) {
    auto tables = std::make_unique<WeekTables>();
    EXPECT_THROW(tables->RID(0), TableBoundError);
    EXPECT_THROW(tables->RID(10001), TableBoundError);
    EXPECT_THROW(tables->RID(1.5f), TableBoundError);
    EXPECT_THROW(tables->finhorse(21, 1), TableBoundError);
    EXPECT_THROW(tables->finhorse(1, 10001), TableBoundError);
    try {
        tables->winhorse(10001) = "x";
        FAIL() << "no error";
    } catch (const TableBoundError& error) {
        EXPECT_STREQ(error.what(),
                     "entry 10001 of table winhorse does not exist (the table holds entries 1 to "
                     "10000)");
    }
}

}  // namespace
}  // namespace hoofmark
