#include <gtest/gtest.h>

#include "core/numerics/SavitzkyGolaySmoother.h"

namespace {

TEST(SavitzkyGolaySmoother, ConfigureWidensEvenWindowsAndRefusesSmallOnes)
{
    SavitzkyGolaySmoother smoother;
    EXPECT_FALSE(smoother.Configure(4));
    EXPECT_EQ(smoother.Points(), 0);

    ASSERT_TRUE(smoother.Configure(6));
    EXPECT_EQ(smoother.Points(), 7);
    EXPECT_EQ(smoother.HalfWidth(), 3);

    // A refused window leaves the last one in place.
    EXPECT_FALSE(smoother.Configure(3));
    EXPECT_EQ(smoother.Points(), 7);

    ASSERT_TRUE(smoother.Configure(5));
    EXPECT_EQ(smoother.Points(), 5);
    EXPECT_EQ(smoother.HalfWidth(), 2);
}

TEST(SavitzkyGolaySmoother, ClipWindowKeepsTheWindowInsideTheData)
{
    SavitzkyGolaySmoother smoother;
    int left = -1;
    int right = -1;
    EXPECT_FALSE(smoother.ClipWindow(0, 100, left, right));  // not configured
    ASSERT_TRUE(smoother.Configure(7));

    const struct {
        int index, count, left, right;
    } windows[] = {
        {0, 100, 0, 6}, {1, 100, 1, 5}, {3, 100, 3, 3}, {50, 100, 3, 3},
        {96, 100, 3, 3}, {97, 100, 4, 2}, {99, 100, 6, 0}, {3, 7, 3, 3},
    };
    for (const auto& expected : windows) {
        SCOPED_TRACE(testing::Message() << expected.index << " of " << expected.count);
        ASSERT_TRUE(smoother.ClipWindow(expected.index, expected.count, left, right));
        EXPECT_EQ(left, expected.left);
        EXPECT_EQ(right, expected.right);
    }

    EXPECT_FALSE(smoother.ClipWindow(2, 5, left, right));
    EXPECT_FALSE(smoother.ClipWindow(-1, 100, left, right));
    EXPECT_FALSE(smoother.ClipWindow(100, 100, left, right));
}

TEST(SavitzkyGolaySmoother, KeepsQuarticsUnchangedUpToBothEnds)
{
    // Order 4 reproduces any quartic exactly, centred or clipped.
    QVector<double> values;
    for (int i = 0; i < 40; ++i) {
        const double x = i * 0.25 - 3;
        values.append(0.5 * x * x * x * x - x * x * x + 2 * x - 7);
    }
    for (int window : {5, 8, 11}) {
        SavitzkyGolaySmoother smoother;
        ASSERT_TRUE(smoother.Configure(window));
        for (int index = 0; index < values.size(); ++index) {
            int left = 0;
            int right = 0;
            ASSERT_TRUE(smoother.ClipWindow(index, values.size(), left, right));
            EXPECT_NEAR(smoother.SmoothAt(index, left, right, values), values[index], 1e-9)
                << "window " << window << " index " << index;
        }
    }
}

TEST(SavitzkyGolaySmoother, CentredWindowUsesThePublishedWeights)
{
    SavitzkyGolaySmoother smoother;
    ASSERT_TRUE(smoother.Configure(7));
    const QVector<double> values{0, 0, 0, 1, 0, 0, 0, 2};
    // A spike spreads by the weights (5, -30, 75, 131, 75, -30, 5) / 231.
    EXPECT_NEAR(smoother.SmoothAt(3, 3, 3, values), 131.0 / 231, 1e-12);
    EXPECT_NEAR(smoother.SmoothAt(4, 3, 3, values), 75.0 / 231 + 2 * 5.0 / 231, 1e-12);
}

TEST(SavitzkyGolaySmoother, WindowsOutsideTheDataGiveZero)
{
    SavitzkyGolaySmoother smoother;
    const QVector<double> values(20, 1.0);
    EXPECT_EQ(smoother.SmoothAt(5, 2, 2, values), 0.0);  // not configured
    ASSERT_TRUE(smoother.Configure(5));
    ASSERT_NEAR(smoother.SmoothAt(5, 2, 2, values), 1.0, 1e-12);

    const struct {
        int index, left, right;
    } outside[] = {
        {1, 2, 2}, {18, 2, 2}, {19, 4, 1}, {5, -1, 2}, {5, 2, -1}, {10, 3, 3}, {-1, 0, 4},
    };
    for (const auto& window : outside)
        EXPECT_EQ(smoother.SmoothAt(window.index, window.left, window.right, values), 0.0)
            << window.index << " " << window.left << "/" << window.right;
    EXPECT_EQ(smoother.SmoothAt(2, 2, 2, QVector<double>(4, 1.0)), 0.0);
}

}  // namespace
