// The week tables: 1-based, zeroed at creation, and every index checked.
#include <gtest/gtest.h>

#include <memory>

#include "WeekTables.h"

namespace hoofmark {
namespace {

TEST(WeekTablesTest, NewTablesAreZeroedAndIndexedFromOne) {
    auto tables = std::make_unique<WeekTables>();
    EXPECT_EQ(tables->RID.size(), kTableSize);
    EXPECT_EQ(tables->RID(1), 0.0f);
    EXPECT_EQ(tables->RID(10000), 0.0f);
    EXPECT_EQ(tables->rname(1), "");
    EXPECT_EQ(tables->finhorse(20, 10000), "");
    for (Number counter :
         {tables->q, tables->m, tables->shownraces, tables->em, tables->vvv, tables->aqua,
          tables->namecount, tables->g1searching, tables->tracksearching, tables->horsesearching}) {
        EXPECT_EQ(counter, 0.0f);
    }
    // Entries are separate: a 2-D table keeps (j, k) apart from (k, j).
    tables->finid(2, 3) = 7;
    EXPECT_EQ(tables->finid(3, 2), 0.0f);
    EXPECT_EQ(tables->finid(2, 3), 7.0f);
}

TEST(WeekTablesTest, AnIndexPastABoundIsAClearError) {
    auto tables = std::make_unique<WeekTables>();
    EXPECT_THROW(tables->RID(0), TableBoundError);
    EXPECT_THROW(tables->RID(10001), TableBoundError);
    EXPECT_THROW(tables->RID(1.5f), TableBoundError);
    EXPECT_THROW(tables->finhorse(21, 1), TableBoundError);
    EXPECT_THROW(tables->finhorse(1, 10001), TableBoundError);
    try {
        tables->hname(10001) = "x";
        FAIL() << "no error";
    } catch (const TableBoundError& error) {
        EXPECT_STREQ(error.what(),
                     "entry 10001 of table hname does not exist (the table holds entries 1 to "
                     "10000)");
    }
}

TEST(WeekTablesTest, FlagsCountOnlyWhenExactlyOne) {
    EXPECT_TRUE(isSet(1.0f));
    EXPECT_FALSE(isSet(0.0f));
    EXPECT_FALSE(isSet(2.0f));
    EXPECT_FALSE(isSet(0.9999999f));
}

}  // namespace
}  // namespace hoofmark
