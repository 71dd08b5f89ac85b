#include "hardware/bluetooth/interface/WirelessSensorIds.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Channel 0 asks for sensor 30, channels 1 and 2 for none.
struct ThreeChannels : WirelessSensorIds {
    ThreeChannels()
    {
        Append(30);
        Append(0);
        Append(0);
    }
};

TEST(WirelessSensorIdsTest, AReportOutsideTheListIsRefused)
{
    ThreeChannels ids;
    EXPECT_FALSE(ids.Report(3, 10));
    EXPECT_FALSE(ids.Report(-1, 10));
    EXPECT_EQ(ids.Count(), 3);
}

TEST(WirelessSensorIdsTest, AZeroWhilePendingIsIgnoredAndTheRequestedIdConfirmsOnce)
{
    ThreeChannels ids;
    ids.Request(2, 11, true);
    EXPECT_TRUE(ids.Report(2, 0));
    EXPECT_EQ(ids.Get(2), 11);
    EXPECT_EQ(ids.TakeConfirmedChannel(), -1);
    EXPECT_TRUE(ids.Report(2, 11));
    EXPECT_EQ(ids.TakeConfirmedChannel(), 2);
    EXPECT_EQ(ids.TakeConfirmedChannel(), -1);
}

TEST(WirelessSensorIdsTest, ADifferentIdReplacesTheRequestWithoutConfirming)
{
    ThreeChannels ids;
    ids.Request(1, 11, true);
    ids.Report(1, 12);
    EXPECT_EQ(ids.Get(1), 12);
    EXPECT_EQ(ids.TakeConfirmedChannel(), -1);
    // No longer pending: a zero is taken.
    ids.Report(1, 0);
    EXPECT_EQ(ids.Get(1), 0);
}

TEST(WirelessSensorIdsTest, TheLowestConfirmedChannelIsTakenAndEveryConfirmationCleared)
{
    ThreeChannels ids;
    ids.Request(1, 11, true);
    ids.Request(2, 12, true);
    ids.Report(2, 12);
    ids.Report(1, 11);
    EXPECT_EQ(ids.TakeConfirmedChannel(), 1);
    EXPECT_EQ(ids.TakeConfirmedChannel(), -1);
}

TEST(WirelessSensorIdsTest, ClearingTakesTheEntryAndItsPendingMark)
{
    ThreeChannels ids;
    ids.Request(1, 11, true);
    ids.Clear(1);
    ids.Report(1, 0);
    ids.Report(1, 11);
    EXPECT_EQ(ids.TakeConfirmedChannel(), -1);
    ids.Set(5, 9);
    EXPECT_EQ(ids.Count(), 6);
    ids.ClearFirst(10);
    EXPECT_EQ(ids.Get(5), 0);
}

TEST(WirelessSensorIdsTest, ReportsFromAnotherThreadMeetThePollsUnderOneLock)
{
    ThreeChannels ids;
    std::thread reporter([&ids] {
        for (int i = 0; i < 2000; ++i)
            ids.Report(i % 3, 10 + i % 3);
    });
    for (int i = 0; i < 2000; ++i) {
        ids.Request(i % 3, 10 + i % 3, true);
        const int channel = ids.TakeConfirmedChannel();
        EXPECT_TRUE(channel == -1 || (channel >= 0 && channel < 3));
    }
    reporter.join();
    ids.TakeConfirmedChannel();
    ids.Request(1, 11, true);
    ids.Report(1, 11);
    EXPECT_EQ(ids.TakeConfirmedChannel(), 1);
}

}  // namespace
