/*
 * Exercises the window that decides how many rows go into a spectrum and when one is due. The size
 * tests cover requests, targets, limits and values restored from a workbook; the mode tests feed
 * growing row counts to Advance and look at the action it answers. A Spectrum answer is followed
 * by FinishSpectrum before the next count goes in. Much rests on the state of a new window: size
 * 512, update mode 3.
 */
#include "data/bundles/kinds/FFTWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Second argument of Advance: with Aligned the row count is taken as it comes, while Dropped makes
// the window empty itself.
constexpr int Aligned = 1;
constexpr int Dropped = 4;

struct IdealCase {
    unsigned request;
    bool accepted;
    unsigned size;
};

TEST(FFTWindowSize, TheIdealSizeIsTheLargestPowerOfTwoNotAboveTheRequest)
{
    // 1000 lies between 512 and 1024 and gives 512, while 5 and 0 are raised to the smallest size,
    // 16. 9000 is above the largest size, 8192, and is refused, so the window keeps the 512 it
    // started with.
    const IdealCase cases[] = {{5, true, 16},     {16, true, 16},      {1000, true, 512}, {1024, true, 1024},
                               {8191, true, 4096}, {8192, true, 8192}, {9000, false, 512}, {0, true, 16}};
    for (const IdealCase& c : cases) {
        FFTWindow window;
        EXPECT_EQ(window.SetIdealSize(c.request), c.accepted) << c.request;
        EXPECT_EQ(window.GetSize(), c.size) << c.request;
    }
}

TEST(FFTWindowSize, ANearTargetKeepsTheSize)
{
    unsigned target = 0;
    // 10 Hz across a span of 5 Hz at 220 bins.
    ASSERT_TRUE(FFTWindow::TargetSize(10.0, 5.0, target));
    EXPECT_EQ(target, 440u);
    FFTWindow window;
    // Halving stops at 256, a quarter away from 440: back to 512.
    EXPECT_TRUE(window.ChooseSize(target, false));
    EXPECT_EQ(window.GetSize(), 512u);
    // The size ends where it began, yet a restart is pending, because the target differed from 512
    // when the search started.
    EXPECT_TRUE(window.IsRestartPending());
}

TEST(FFTWindowSize, TargetsAreChosenByDoublingAndHalving)
{
    // The nearer power of two wins: 3000 is 952 away from 2048 but 1096 from 4096, and 100 is 28
    // from 128 but 36 from 64. The bounds cut the search off, so 1 gives 16 and 100000 gives 8192.
    struct Case {
        unsigned target;
        bool force;
        unsigned size;
    } const cases[] = {{4000, false, 4096}, {3000, false, 2048}, {100000, false, 8192}, {100, false, 128},
                       {20, false, 16},     {700, true, 512},    {1, false, 16}};
    for (const Case& c : cases) {
        // The search moves from the current size, so each case gets a new window and starts at
        // 512.
        FFTWindow window;
        window.ChooseSize(c.target, c.force);
        EXPECT_EQ(window.GetSize(), c.size) << c.target;
    }
}

TEST(FFTWindowSize, AnEqualTargetWithoutForceOnlyStoresTheRange)
{
    FFTWindow window;
    // 512 is already the size of a new window, so there is nothing to search for and no restart is
    // asked for.
    EXPECT_FALSE(window.ChooseSize(512, false));
    EXPECT_EQ(window.GetSize(), 512u);
    EXPECT_FALSE(window.IsRestartPending());
}

TEST(FFTWindowSize, FrequenciesThatGiveNoSizeAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A marker value: finding 7 again after the refusals shows that a refused call leaves the
    // output alone.
    unsigned target = 7;
    EXPECT_FALSE(FFTWindow::TargetSize(inf, 5.0, target));
    EXPECT_FALSE(FFTWindow::TargetSize(nan, 5.0, target));
    EXPECT_FALSE(FFTWindow::TargetSize(0.0, 5.0, target));
    EXPECT_FALSE(FFTWindow::TargetSize(-3.0, 5.0, target));
    EXPECT_FALSE(FFTWindow::TargetSize(10.0, 0.0, target));
    EXPECT_EQ(target, 7u);
    // Far beyond 32 bits: the largest target, never a wrapped one.
    ASSERT_TRUE(FFTWindow::TargetSize(1e300, 1.0, target));
    EXPECT_EQ(target, std::numeric_limits<unsigned>::max());
}

TEST(FFTWindowSize, IncreaseAndDecreaseStopAtTheBounds)
{
    FFTWindow window;
    ASSERT_TRUE(window.SetIdealSize(8192));
    // A step past either bound answers false and leaves the size as it was; inside the bounds one
    // step doubles it, as 16 to 32 shows.
    EXPECT_FALSE(window.Increase());
    EXPECT_EQ(window.GetSize(), 8192u);
    ASSERT_TRUE(window.SetIdealSize(16));
    EXPECT_FALSE(window.Decrease());
    EXPECT_EQ(window.GetSize(), 16u);
    EXPECT_TRUE(window.Increase());
    EXPECT_EQ(window.GetSize(), 32u);
}

TEST(FFTWindowSize, TheMaximumIsAPowerOfTwoTheBufferHolds)
{
    FFTWindow window;
    EXPECT_TRUE(window.SetMaximumSize(1000, 0, false));
    EXPECT_EQ(window.GetMaximumSize(), 512u);
    EXPECT_TRUE(window.SetMaximumSize(65536, 0, false));
    EXPECT_EQ(window.GetMaximumSize(), 8192u);
    EXPECT_FALSE(window.SetMaximumSize(9000, 0, false));
    // Lowering the maximum below the current size pulls the size down with it, here from 512 to
    // 256.
    EXPECT_TRUE(window.SetMaximumSize(256, 0, false));
    EXPECT_EQ(window.GetSize(), 256u);
}

struct RestoreCase {
    long long maximum;
    long long size;
    long long threshold;
    long long position;
    long long last;
    unsigned expectedMaximum;
    unsigned expectedSize;
    unsigned expectedThreshold;
    unsigned expectedPosition;
    unsigned expectedLast;
};

TEST(FFTWindowRestore, SizesFromAWorkbookAreBroughtIntoBounds)
{
    // Sizes of 0, 3 or more than the maximum fall back to 512, or to the maximum if that is
    // smaller, as in the last row. Unusable thresholds become 16, negative rows become 0, and a
    // position beyond the size is cut to it, so 70000 becomes 512. The last row is not tied to the
    // size: 9000 stays.
    const RestoreCase cases[] = {
        {8192, 1024, 64, 100, 5000, 8192, 1024, 64, 100, 5000},
        {8192, 0, 0, 0, 0, 8192, 512, 16, 0, 0},
        {8192, 3, 16, -5, -1, 8192, 512, 16, 0, 0},
        {8192, 65536, 16, 70000, 3, 8192, 512, 16, 512, 3},
        {65536, 16384, 32768, 9000, 9000, 8192, 512, 16, 512, 9000},
        {0, 1024, 16, 0, 0, 8192, 1024, 16, 0, 0},
        {256, 1024, 16, 0, 0, 256, 256, 16, 0, 0},
    };
    for (const RestoreCase& c : cases) {
        FFTWindow window;
        // The maximum goes in before the size it limits, and the size before the position it
        // limits.
        window.RestoreMaximumSize(c.maximum);
        window.RestoreSize(c.size);
        window.RestoreThreshold(c.threshold);
        window.RestorePosition(c.position);
        window.RestoreLastRow(c.last);
        EXPECT_EQ(window.GetMaximumSize(), c.expectedMaximum) << c.size;
        EXPECT_EQ(window.GetSize(), c.expectedSize) << c.size;
        EXPECT_EQ(window.GetThreshold(), c.expectedThreshold) << c.size;
        EXPECT_EQ(window.GetPosition(), c.expectedPosition) << c.size;
        EXPECT_EQ(window.GetLastRow(), c.expectedLast) << c.size;
        EXPECT_TRUE(FFTWindow::IsPowerOfTwo(window.GetSize()));
    }
}

TEST(FFTWindowModes, TheModeCyclesThroughBlockModesToEveryChange)
{
    FFTWindow window;
    EXPECT_EQ(window.GetUpdateMode(), 3);
    const int expected[] = {0, 1, 2, 3, 0};
    for (int mode : expected) {
        window.CycleUpdateMode();
        EXPECT_EQ(window.GetUpdateMode(), mode);
    }
    // A mode outside 0 to 3 does not get stuck: the next step leads to 0.
    window.SetUpdateMode(7);
    window.CycleUpdateMode();
    EXPECT_EQ(window.GetUpdateMode(), 0);
}

// Feeds the window row counts as a source would and notes where spectra come.
std::vector<unsigned> SpectraAt(FFTWindow& window, const std::vector<unsigned>& lasts)
{
    std::vector<unsigned> spectra;
    for (unsigned last : lasts) {
        // Each entry in lasts is the total number of rows so far, not the number added since the
        // call before.
        if (window.Advance(last, Aligned, false) == FFTWindow::Action::Spectrum) {
            spectra.push_back(last);
            window.FinishSpectrum();
        }
    }
    return spectra;
}

TEST(FFTWindowModes, EveryChangeGivesASpectrumOfTheNewestRows)
{
    FFTWindow window;
    ASSERT_EQ(window.Advance(10, Aligned, false), FFTWindow::Action::Spectrum);
    EXPECT_EQ(window.GetPosition(), 10u);
    EXPECT_EQ(window.GetLastRow(), 10u);
    window.FinishSpectrum();
    ASSERT_EQ(window.Advance(700, Aligned, false), FFTWindow::Action::Spectrum);
    // The position counts the rows in the window and stops at its size, so 700 rows fill it to
    // 512, whereas the 10 rows above were counted in full.
    EXPECT_EQ(window.GetPosition(), 512u);
}

TEST(FFTWindowModes, BlockModesBuildUpWithDoublingThresholds)
{
    FFTWindow window;
    window.SetUpdateMode(1);
    ASSERT_TRUE(window.SetIdealSize(64));
    std::vector<unsigned> lasts;
    // Steps of four land exactly on the thresholds, which shows that reaching one is not enough:
    // 16 rows give nothing and 20 give the first spectrum. After 68, the count 132 adds exactly 64
    // rows and is passed over, so the next comes at 136. The one after 340 would need 408, beyond
    // the end of the list.
    for (unsigned last = 4; last <= 400; last += 4)
        lasts.push_back(last);
    const std::vector<unsigned> spectra = SpectraAt(window, lasts);
    // More than 16, 32, 64 rows, then each block of more than 64 new rows.
    const std::vector<unsigned> expected = {20, 36, 68, 136, 204, 272, 340};
    EXPECT_EQ(spectra, expected);
    EXPECT_FALSE(window.IsBuildingUp());
}

TEST(FFTWindowModes, DroppedRowsEmptyTheWindow)
{
    FFTWindow window;
    window.Advance(100, Aligned, false);
    window.FinishSpectrum();
    // The drop is reported as Clear, and both counters return to zero, although 40 rows remain in
    // the source.
    EXPECT_EQ(window.Advance(40, Dropped, false), FFTWindow::Action::Clear);
    EXPECT_EQ(window.GetPosition(), 0u);
    EXPECT_EQ(window.GetLastRow(), 0u);
    // Fewer rows than seen without dropping: the window starts again.
    window.Advance(100, Aligned, false);
    window.FinishSpectrum();
    window.SetUpdateMode(1);
    // Here the last row becomes 50 rather than 0, so in this block mode only rows after the 50th
    // count towards the next spectrum.
    EXPECT_EQ(window.Advance(50, Aligned, false), FFTWindow::Action::None);
    EXPECT_EQ(window.GetPosition(), 0u);
    EXPECT_EQ(window.GetLastRow(), 50u);
}

}  // namespace
