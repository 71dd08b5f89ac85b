/*
 * Drives ZHistogramBins through SetWidth and Bin and compares the bins, counts, remembered range
 * and statistics with hand-worked numbers. Two helpers turn plain numbers into data values and
 * read the left edges back, so expectations stay plain lists. A bins object carries state from one
 * Bin call to the next: at an unchanged width its range only widens, and an accepted new width
 * discards it. Several tests therefore bin twice on one object, and the order of those calls is
 * part of what they check.
 */
#include "data/bundles/kinds/ZHistogramBins.h"

#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ZHistogramBinsTests {

namespace {

QVector<ZDataValue> Values(std::initializer_list<double> numbers)
{
    QVector<ZDataValue> values;
    for (double v : numbers)
        values.append(ZDataValue(v));
    return values;
}

// Returns left edges alone. The end of the last bin is not among them, so the table test compares
// GetRangeEnd separately.
std::vector<double> Edges(const ZHistogramBins& bins)
{
    std::vector<double> edges;
    for (unsigned j = 0; j < bins.GetBinCount(); ++j)
        edges.push_back(bins.GetLeftEdge(j));
    return edges;
}

struct BinningCase {
    const char* name;
    double width;
    // The list refers to an array that lives as long as the table initialised in place; a copy of
    // a case must not outlive that table.
    std::initializer_list<double> values;
    std::vector<double> edges;
    std::vector<int> counts;
    // The last left edge plus the width: 2.5 + 1.0 = 3.5 in the first case.
    double rangeEnd;
};

// A bin holds its left edge but not its right one. With width 2.0 the edges are -5, -3 and -1:
// -3.5 falls into the first bin, nothing into the second, and -1.0 and 0.5 into the third, which
// gives 1, 0, 2.
TEST(ZHistogramBinsTest, ValuesFallIntoBinsCentredOnMultiplesOfTheWidth)
{
    const BinningCase cases[] = {
        {"spread", 1.0, {0.2, 0.7, 1.4, 2.6}, {-0.5, 0.5, 1.5, 2.5}, {1, 2, 0, 1}, 3.5},
        // The maximum on an edge: that value lies beyond the last bin.
        {"maximum on an edge", 1.0, {0.0, 2.5}, {-0.5, 0.5, 1.5}, {1, 0, 0}, 2.5},
        // A minimum exactly on a natural edge starts its bin.
        {"minimum 0.5", 1.0, {0.5, 1.2}, {0.5}, {2}, 1.5},
        {"minimum -0.5", 1.0, {-0.5, 0.2}, {-0.5}, {2}, 0.5},
        {"negative values", 2.0, {-3.5, -1.0, 0.5}, {-5.0, -3.0, -1.0}, {1, 0, 2}, 1.0},
        // One value gives one bin.
        {"single value", 1.0, {0.0}, {-0.5}, {1}, 0.5},
    };
    for (const BinningCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZHistogramBins bins;
        ASSERT_TRUE(bins.SetWidth(c.width));
        const ZHistogramBins::Outcome outcome = bins.Bin(Values(c.values), {}, false);
        // The object is new in each case, so any data both lower the minimum and raise the
        // maximum.
        EXPECT_TRUE(outcome.minimumLowered);
        EXPECT_TRUE(outcome.maximumRaised);
        // Exact comparison works here because these edges are multiples of one half, which doubles
        // hold exactly.
        EXPECT_EQ(Edges(bins), c.edges);
        EXPECT_EQ(bins.GetCounts(), c.counts);
        EXPECT_DOUBLE_EQ(bins.GetRangeEnd(), c.rangeEnd);
    }
}

// The first binning sets the range from -0.5 to 2.6. Binning 1.4 and 1.6 afterwards still yields
// four bins, with the outer two empty.
TEST(ZHistogramBinsTest, TheRangeOnlyWidensUntilTheWidthChanges)
{
    ZHistogramBins bins;
    bins.Bin(Values({0.2, 0.7, 1.4, 2.6}), {}, false);
    // The smallest value grew and the largest shrank: the range stays.
    ZHistogramBins::Outcome outcome = bins.Bin(Values({1.4, 1.6}), {}, false);
    EXPECT_FALSE(outcome.minimumLowered);
    EXPECT_FALSE(outcome.maximumRaised);
    EXPECT_EQ(bins.GetMinimum(), -0.5);
    EXPECT_EQ(bins.GetMaximum(), 2.6);
    EXPECT_EQ(bins.GetCounts(), (std::vector<int>{0, 1, 1, 0}));
    // The natural edge follows the data even where the range does not.
    EXPECT_EQ(bins.GetNaturalFirstEdge(), 0.5);
    // The data reach further down: the left edge moves down.
    outcome = bins.Bin(Values({-1.2, 1.0}), {}, false);
    EXPECT_TRUE(outcome.minimumLowered);
    EXPECT_FALSE(outcome.maximumRaised);
    EXPECT_EQ(bins.GetMinimum(), -1.5);
    // A new width forgets the range: both are derived afresh.
    ASSERT_TRUE(bins.SetWidth(2.0));
    // SetWidth itself clears the range; the next Bin call is not needed for that.
    EXPECT_FALSE(bins.IsMaximumSet());
    EXPECT_FALSE(bins.IsNaturalFirstEdgeValid());
    outcome = bins.Bin(Values({1.4, 1.6}), {}, false);
    EXPECT_TRUE(outcome.minimumLowered);
    EXPECT_TRUE(outcome.maximumRaised);
    // Width 2.0 centres the bins on even numbers, so 1.4 lies in the bin from 1.0 to 3.0 and the
    // first edge is 1.0.
    EXPECT_EQ(bins.GetMinimum(), 1.0);
    EXPECT_EQ(bins.GetMaximum(), 1.6);
    // The same width again keeps the range.
    ASSERT_TRUE(bins.SetWidth(2.0));
    EXPECT_TRUE(bins.IsMaximumSet());
}

// Modes are reported by left edge, and ties are all kept: three values around 2 and three around 3
// give the edges 1.5 and 2.5.
TEST(ZHistogramBinsTest, ModesAreTheBinsWithTheLargestCount)
{
    ZHistogramBins bins;
    bins.Bin(Values({2.0, 2.1, 2.2, 3.0, 3.1, 3.2, -0.4}), {}, false);
    ASSERT_EQ(bins.GetCounts(), (std::vector<int>{1, 0, 3, 3}));
    EXPECT_EQ(bins.GetStatistics().modalEdges, QVector<double>({1.5, 2.5}));
    EXPECT_EQ(bins.GetStatistics().modeCount, 2);
    EXPECT_EQ(bins.GetStatistics().total, 7.0);

    ZHistogramBins spread;
    spread.Bin(Values({0.2, 0.7, 1.4, 2.6}), {}, false);
    EXPECT_EQ(spread.GetStatistics().modalEdges, QVector<double>({0.5}));
    EXPECT_EQ(spread.GetStatistics().modeCount, 1);
}

// While only empty bins have been seen, the largest count is zero and they all tie. The first
// filled bin must replace them, or -2.5 and -1.5 would be listed as modes too.
TEST(ZHistogramBinsTest, LeadingEmptyBinsGiveWayToTheFirstFullOnes)
{
    ZHistogramBins bins;
    // The range reaches down to -2.5 from an earlier binning.
    bins.Bin(Values({-2.2}), {}, false);
    bins.Bin(Values({0.0, 0.1, 0.2, 1.0, 1.1, 1.2}), {}, false);
    ASSERT_EQ(bins.GetCounts(), (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(bins.GetStatistics().modalEdges, QVector<double>({-0.5, 0.5}));
    EXPECT_EQ(bins.GetStatistics().modeCount, 2);
}

// The squares add up to 30, and 30 / 4 = 7.5 under the root. The squared distances from 2.5 add up
// to 5 and are divided by 3, one less than the number of values.
TEST(ZHistogramBinsTest, MeanRootMeanSquareAndSampleDeviation)
{
    ZHistogramBins bins;
    bins.Bin(Values({1.0, 2.0, 3.0, 4.0}), {}, false);
    const ZHistogramBins::Statistics& statistics = bins.GetStatistics();
    EXPECT_EQ(statistics.valueCount, 4);
    EXPECT_DOUBLE_EQ(statistics.mean, 2.5);
    EXPECT_DOUBLE_EQ(statistics.rootMeanSquare, std::sqrt(7.5));
    EXPECT_TRUE(statistics.deviationDefined);
    EXPECT_DOUBLE_EQ(statistics.standardDeviation, std::sqrt(5.0 / 3.0));
}

TEST(ZHistogramBinsTest, TheDeviationKeepsItsPrecisionForValuesWithALargeOffset)
{
    ZHistogramBins bins;
    ASSERT_TRUE(bins.SetWidth(1.0));
    // 1e8 - 1, 1e8, 1e8 + 1: Q - S²/N cancels to nothing in doubles.
    bins.Bin(Values({1e8 - 1.0, 1e8, 1e8 + 1.0}), {}, false);
    EXPECT_TRUE(bins.GetStatistics().deviationDefined);
    EXPECT_DOUBLE_EQ(bins.GetStatistics().standardDeviation, 1.0);
}

// The two cases differ: one value leaves a divisor of zero, equal values leave a spread of zero.
// Both are reported as undefined, while the mean stays usable.
TEST(ZHistogramBinsTest, OneValueOrEqualValuesHaveNoDeviation)
{
    ZHistogramBins one;
    one.Bin(Values({4.0}), {}, false);
    EXPECT_FALSE(one.GetStatistics().deviationDefined);
    ZHistogramBins equal;
    equal.Bin(Values({4.0, 4.0, 4.0}), {}, false);
    EXPECT_FALSE(equal.GetStatistics().deviationDefined);
    EXPECT_DOUBLE_EQ(equal.GetStatistics().mean, 4.0);
}

TEST(ZHistogramBinsTest, ExcludedAndNonNumericValuesAreNotCounted)
{
    QVector<ZDataValue> values = Values({0.2, 0.7, 5.0});
    // The flag is added to the existing attributes, so whatever else the value carries survives.
    values[2].SetAttributes(values[2].GetAttributes() | ZDataValue::Excluded);
    values.append(ZDataValue(std::numeric_limits<double>::quiet_NaN()));
    values.append(ZDataValue(std::numeric_limits<double>::infinity()));
    ZHistogramBins bins;
    bins.Bin(values, {}, false);
    // Had 5.0 counted, the maximum would be 5.0 and more bins would follow.
    EXPECT_EQ(bins.GetDataMaximum(), 0.7);
    EXPECT_EQ(bins.GetCounts(), (std::vector<int>{1, 1}));
    EXPECT_EQ(bins.GetStatistics().total, 2.0);
}

TEST(ZHistogramBinsTest, NoValuesGiveNoBinsAndKeepTheRange)
{
    ZHistogramBins bins;
    bins.Bin(Values({0.2, 2.6}), {}, false);
    QVector<ZDataValue> excluded = Values({1.0});
    excluded[0].SetAttributes(excluded[0].GetAttributes() | ZDataValue::Excluded);
    // An empty list and a list with nothing but excluded values must behave alike. Both run on the
    // same object, so the range must survive twice.
    for (const QVector<ZDataValue>& none : {QVector<ZDataValue>(), excluded}) {
        bins.Bin(none, {}, false);
        EXPECT_EQ(bins.GetBinCount(), 0u);
        EXPECT_TRUE(bins.GetCounts().empty());
        EXPECT_EQ(bins.GetMinimum(), -0.5);
        EXPECT_EQ(bins.GetMaximum(), 2.6);
        EXPECT_EQ(bins.GetStatistics().total, 0.0);
        EXPECT_EQ(bins.GetStatistics().modeCount, 0);
    }
}

// A refused width leaves the width of a new object, 1.0, in place.
TEST(ZHistogramBinsTest, WidthsThatCannotBinAreRefused)
{
    for (const double width : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
        ZHistogramBins bins;
        EXPECT_FALSE(bins.SetWidth(width)) << width;
        EXPECT_EQ(bins.GetWidth(), 1.0);
    }
}

// SetWidth accepts 1e-300 because it is positive and finite; whether it needs too many bins shows
// only against the data, in Bin. Bin then falls back to 0.5, whose six bins start at -0.25 and end
// at 2.75.
TEST(ZHistogramBinsTest, AWidthNeedingTooManyBinsGivesWayToThePreviousOne)
{
    ZHistogramBins bins;
    ASSERT_TRUE(bins.SetWidth(0.5));
    ASSERT_TRUE(bins.SetWidth(1e-300));
    const ZHistogramBins::Outcome outcome = bins.Bin(Values({0.2, 0.7, 1.4, 2.6}), {}, false);
    EXPECT_FALSE(outcome.tooManyBins);
    EXPECT_EQ(bins.GetWidth(), 0.5);
    EXPECT_EQ(bins.GetBinCount(), 6u);
    EXPECT_EQ(bins.GetStatistics().total, 4.0);
}

// No other width was set before, so there is nothing usable to fall back to and the outcome
// reports the failure.
TEST(ZHistogramBinsTest, DataNeedingTooManyBinsAtAnyWidthGiveNoBins)
{
    ZHistogramBins bins;
    const ZHistogramBins::Outcome outcome = bins.Bin(Values({0.0, 1e12}), {}, false);
    EXPECT_TRUE(outcome.tooManyBins);
    EXPECT_EQ(bins.GetBinCount(), 0u);
    EXPECT_TRUE(bins.GetCounts().empty());
}

// The counts are 1 and 2. Stacked on the base 10 and 0 they reach 11 and 2, so the largest height
// is in the bin with the smaller count.
TEST(ZHistogramBinsTest, TheLargestStackedHeightCountsTheBase)
{
    const QVector<ZDataValue> base = Values({10.0, 0.0});
    ZHistogramBins stacked;
    stacked.Bin(Values({0.0, 1.0, 1.1}), base, true);
    EXPECT_EQ(stacked.GetLargestCount(), 11.0);
    ZHistogramBins plain;
    plain.Bin(Values({0.0, 1.0, 1.1}), base, false);
    EXPECT_EQ(plain.GetLargestCount(), 2.0);
    // Fewer base counts than bins: the counts alone.
    ZHistogramBins shortBase;
    // Three bins against two base values: the base is ignored as a whole, otherwise the first bin
    // would still reach 11.
    shortBase.Bin(Values({0.0, 1.0, 1.1, 2.0}), base, true);
    EXPECT_EQ(shortBase.GetLargestCount(), 2.0);
}

}  // namespace

}  // namespace ZHistogramBinsTests
