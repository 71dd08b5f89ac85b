/*
 * Checks a statistics record from three sides: the state it starts in, the independence of a copy,
 * and the bounds check of the static setter. That setter works on whatever list it is handed, so
 * the tests call it both on a record's own entries and on free-standing lists.
 */
#include "data/bundles/base/ZDataStatsResult.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ZDataStatsResultTest, ANewRecordStartsRunningExtremesWithNothingDefined)
{
    const ZDataStatsResult result;
    ASSERT_EQ(result.Quantities.size(), 9);
    // Entries 0 and 1 start inverted, at the largest finite double and its negative. A first value
    // of 5.0 lies below the one and above the other, so it can replace both.
    EXPECT_EQ(result.Quantities[0].ToDouble(), 1.7976931348623157e308);
    EXPECT_EQ(result.Quantities[1].ToDouble(), -1.7976931348623157e308);
    EXPECT_GT(result.Quantities[0].ToDouble(), result.Quantities[1].ToDouble());
    for (int i = 0; i < 9; ++i) {
        if (i >= 2) {
            EXPECT_EQ(result.Quantities[i].ToDouble(), 0.0) << i;
        }
        EXPECT_EQ(result.Quantities[i].GetUnit(), 0) << i;
        EXPECT_FALSE(result.Quantities[i].IsDefined()) << i;
        EXPECT_FALSE(result.Quantities[i].IsValid()) << i;
    }
    EXPECT_EQ(result.State, 0);
    EXPECT_EQ(result.Updating, 0);
    EXPECT_TRUE(result.Id.isNull());
    EXPECT_TRUE(result.Values.isEmpty());
}

TEST(ZDataStatsResultTest, ACopyStaysAsItWasWhenTheOriginalChanges)
{
    ZDataStatsResult original;
    original.Values = {1.0, 2.0};
    // Qt containers share their buffer until one side writes, so the copy has to come before the
    // writes below, which change an element in place and also grow the vector.
    const ZDataStatsResult copy = original;
    ZDataStatsResult::SetStatisticsEntry(original.Quantities, 4, 12.0);
    original.Values[0] = 5.0;
    original.Values.append(3.0);

    EXPECT_FALSE(copy.Quantities[4].IsDefined());
    EXPECT_EQ(copy.Quantities[4].ToDouble(), 0.0);
    EXPECT_EQ(copy.Values, QVector<double>({1.0, 2.0}));
    EXPECT_TRUE(original.Quantities[4].IsDefined());
    EXPECT_TRUE(original.Quantities[4].IsValid());
    EXPECT_EQ(original.Quantities[4].ToDouble(), 12.0);
}

TEST(ZDataStatsResultTest, SettingAnEntryOutsideTheListChangesNothing)
{
    QList<ZPhysicalQuantity> empty;
    ZDataStatsResult::SetStatisticsEntry(empty, 0, 1.0);
    EXPECT_TRUE(empty.isEmpty());
    QList<ZPhysicalQuantity> list = ZDataStatsResult::DefaultQuantities();
    // With nine entries the last index is 8, so 9 and -1 are the nearest misses on either side.
    ZDataStatsResult::SetStatisticsEntry(list, 9, 1.0);
    ZDataStatsResult::SetStatisticsEntry(list, -1, 1.0);
    for (const ZPhysicalQuantity& entry : list)
        EXPECT_FALSE(entry.IsDefined());
}

}  // namespace
