/*
 * Runs a histogram bundle against small columns with known values and checks the bins, bar
 * positions, statistics, events, snapshots and saved form that come out. The fixture builds a
 * histogram and a watcher that is subscribed before anything is bound, so the events of the first
 * binning are recorded too. Data goes from a column in the repository through the histogram's
 * source bundle into two outputs: output 0 holds the left bin edges and output 1 the counts.
 * Changes to a bound data set reach the outputs once the source bundle processes its pending
 * changes, while a new bin width is followed by Rebin before the outputs are read.
 */
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/kinds/ZDataBundleHistogram.h"

#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/video/ISnapshotMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ZDataBundleHistogramTests {

namespace {

using namespace BundleTests;

// The histogram's read methods return plain int codes, so the enum value is cast once here and
// compared as a number below.
constexpr int InvalidIndex = static_cast<int>(ZDataResultCode::InvalidIndex);

// Turns values into doubles so that whole lists can be compared with one EXPECT_EQ. The comparison
// is exact, which works because the expected edges and counts are mostly multiples of powers of
// two.
std::vector<double> Numbers(const QVector<ZDataValue>& values)
{
    std::vector<double> numbers;
    for (const ZDataValue& value : values)
        numbers.push_back(value.ToDouble());
    return numbers;
}

// Records the histogram's range, statistics and data-changed events.
class HistogramWatcher final : public ZEventHandlerHost {
public:
    explicit HistogramWatcher(ZData::IDataBundleHistogram& histogram)
    {
        using Range = ZTwoArgDelegate<HistogramWatcher, HistogramWatcher, ZData::IDataBundleHistogram&,
                                      ZData::ZHistogramRangeEventArgs&>;
        // The two range events belong to the histogram interface. Statistics and data changes are
        // declared with IDataBundle as the sender, so those are subscribed through a base
        // reference and need a different delegate type.
        histogram.MinimumBinValueChanged.AddHandler(Range(this, &HistogramWatcher::OnMinimum));
        histogram.MaximumBinValueChanged.AddHandler(Range(this, &HistogramWatcher::OnMaximum));
        ZData::IDataBundle& face = histogram;
        face.Statistics.AddHandler(ZTwoArgDelegate<HistogramWatcher, HistogramWatcher, ZData::IDataBundle&,
                                                   ZData::ZDataStatsEventArgs&>(this, &HistogramWatcher::OnStats));
        face.DataChanged.AddHandler(ZTwoArgDelegate<HistogramWatcher, HistogramWatcher, ZData::IDataBundle&,
                                                     ZData::ZBundleDataChangedEventArgs&>(
            this, &HistogramWatcher::OnChanged));
    }
    void OnMinimum(ZData::IDataBundleHistogram&, ZData::ZHistogramRangeEventArgs& args)
    {
        minimums.push_back(args.value);
    }
    void OnMaximum(ZData::IDataBundleHistogram&, ZData::ZHistogramRangeEventArgs& args)
    {
        maximums.push_back(args.value);
    }
    void OnStats(ZData::IDataBundle&, ZData::ZDataStatsEventArgs& args) { stats.push_back(args.result); }
    void OnChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args) { changes.push_back(args); }

    // Each list grows by one entry per event in the order raised, so a test that cares about later
    // events must clear it after binding.
    std::vector<double> minimums;
    std::vector<double> maximums;
    std::vector<ZDataStatsResult> stats;
    std::vector<ZData::ZBundleDataChangedEventArgs> changes;
};

class HistogramTest : public BundleTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it supplies the owner that the histogram is
        // constructed with. The watcher comes last because it needs a live histogram to subscribe
        // to.
        BundleTest::SetUp();
        histogram = std::make_unique<ZDataBundleHistogram>(&owner);
        watcher = std::make_unique<HistogramWatcher>(*histogram);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the watcher holds handlers on the
        // histogram, and the histogram was built on the base fixture's owner.
        watcher.reset();
        histogram.reset();
        BundleTest::TearDown();
    }
    // A column with one data set of the values (independent: the row).
    InputTests::FakeMeasurement* ColumnOf(const std::vector<double>& values)
    {
        // The new column is handed to the repository and the test keeps a plain pointer, which it
        // uses but does not delete. An empty value list still gives a column with a data set, just
        // one without rows.
        auto* column = new InputTests::FakeMeasurement();
        TestSupport::SegmentPoints points;
        for (std::size_t i = 0; i < values.size(); ++i) {
            points.independent.push_back(static_cast<double>(i));
            points.dependent.push_back(values[i]);
        }
        // currentDataSet has to be set here because Bind reads it to build the token that names
        // the data set.
        column->currentDataSet = column->AdoptDataSet(TestSupport::MakeDataSet({points}));
        repository->AddDataSource(column);
        return column;
    }
    void Bind(InputTests::FakeMeasurement& column)
    {
        // Binding goes through input 0 alone; output 1 is derived from the same column and is not
        // bound separately.
        histogram->SetInputSource(0, ZDataToken(column.GetEUID(), column.currentDataSet,
                                                column.GetDataSourceType(), -1));
    }
    void BindValues(const std::vector<double>& values) { Bind(*ColumnOf(values)); }
    // The concrete source bundle, to run its alignment at once.
    ZDataBundle* Source() const
    {
        // The interface pointer does not offer ProcessPendingChanges to the tests, so the concrete
        // bundle is looked up through the repository. The result is null if the source is not
        // registered there or is of another type.
        return dynamic_cast<ZDataBundle*>(repository->GetBundleDetail(histogram->GetSourceBundle()));
    }
    std::vector<double> OutputValues(int output) const
    {
        // Reads one output through its input object. With no samples the read is skipped and the
        // empty list is returned, so a histogram without bins compares equal to an empty vector.
        ZDataInput* input = histogram->GetInput(output);
        unsigned count = input->GetSampleCount();
        QVector<ZDataValue> values;
        if (count > 0)
            input->GetDependentValues(0, count, values);
        return Numbers(values);
    }

    std::unique_ptr<ZDataBundleHistogram> histogram;
    std::unique_ptr<HistogramWatcher> watcher;
};

TEST_F(HistogramTest, ANewHistogramHasTwoEmptyOutputsAndAPrivateSourceBundle)
{
    // The numbers in this test pin the defaults of an unbound histogram: width 1, mode 1, no bins,
    // and exactly two inputs, which serve as its outputs.
    EXPECT_EQ(static_cast<ZData::IDataBundle&>(*histogram).GetBundleKind(), 5);
    EXPECT_EQ(histogram->GetInputCount(), 2);
    ASSERT_NE(histogram->GetSourceBundle(), nullptr);
    EXPECT_NE(Source(), nullptr);
    EXPECT_EQ(histogram->GetOwnerName(), QStringLiteral("ZDataBundleHistorgram"));
    EXPECT_FALSE(histogram->OwnerOptionA());
    EXPECT_TRUE(histogram->OwnerOptionB(QUuid()));
    EXPECT_EQ(histogram->GetBinWidth(), 1.0);
    EXPECT_EQ(histogram->GetBinMode(), 1);
    EXPECT_EQ(histogram->GetPointCount(), 0u);
    EXPECT_EQ(histogram->GetAlignedCount(), 0);
    EXPECT_TRUE(OutputValues(0).empty());
    EXPECT_EQ(histogram->GetInputUnitID(1), 256);
    // The two outputs are fixed, so adding an input is refused with -1 rather than given index 2.
    EXPECT_EQ(histogram->AddInput(ZDataToken()), -1);
    EXPECT_EQ(histogram->GetAlignmentMode(), 0);
    // Neither the outputs nor the binned values follow the data sets of their columns.
    EXPECT_TRUE(histogram->AreInputEventsDetached());
    auto* source = dynamic_cast<ZDataBundle*>(histogram->GetSourceBundle());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->AreInputEventsDetached());
}

TEST_F(HistogramTest, TheRepositoryMakesAndKeepsHistograms)
{
    ZData::IDataBundleHistogram* made = repository->CreateBundleHistogram(&owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetBundleKind(), 5);
    EXPECT_NE(repository->GetBundleDetail(made), nullptr);
    // A histogram made by the repository is removed through the repository as well, not deleted
    // through the pointer.
    repository->DeleteBundle(made);
}

TEST_F(HistogramTest, BindingACountsItsValuesIntoBothOutputs)
{
    // Bins are centred on multiples of the width, so with width 1 the first edge is -0.5. The bin
    // from -0.5 to 0.5 takes 0.2, the next takes 0.7 and 1.4, the one from 1.5 to 2.5 stays empty,
    // and the last takes 2.6. The empty bin is kept with count 0, so edges and counts stay
    // parallel.
    BindValues({0.2, 0.7, 1.4, 2.6});
    EXPECT_EQ(OutputValues(0), (std::vector<double>{-0.5, 0.5, 1.5, 2.5}));
    EXPECT_EQ(OutputValues(1), (std::vector<double>{1, 2, 0, 1}));
    EXPECT_EQ(histogram->GetPointCount(), 4u);
    EXPECT_EQ(histogram->GetInputSampleCount(0), 4);
    // The range ends at the right edge of the last bin, 2.5 + 1 = 3.5, and not at the largest
    // value.
    EXPECT_EQ(histogram->GetRangeEnd(), 3.5);
    EXPECT_EQ(histogram->GetNaturalFirstEdge(), -0.5);
    EXPECT_TRUE(histogram->IsNaturalFirstEdgeValid());
    // The two events are not symmetrical: the minimum is the first bin edge, -0.5, while the
    // maximum is the largest value, 2.6.
    EXPECT_EQ(watcher->minimums, std::vector<double>{-0.5});
    EXPECT_EQ(watcher->maximums, std::vector<double>{2.6});
    // Inputs 0 and 1 both answer for the column.
    EXPECT_TRUE(histogram->InputHasSource(0));
    EXPECT_TRUE(histogram->InputHasSource(1));
    // Index 2 lies past the two outputs and has no source, although the column itself is bound.
    EXPECT_FALSE(histogram->InputHasSource(2));
    EXPECT_EQ(histogram->GetInputSourceType(1), 1003);
    EXPECT_EQ(histogram->GetInputDataSource(1), histogram->GetInputDataSource(0));
}

TEST_F(HistogramTest, TheBarsHaveNoExtentAndNoSelectionNarrowsThem)
{
    BindValues({0.2, 0.7, 1.4, 2.6});
    ZData::IDataBundle& face = *histogram;
    face.SetSelectionScope(QUuid::createUuid());
    for (int i : {0, 1, 5}) {
        SCOPED_TRACE(i);
        // Low is deliberately greater than high and the flag starts out true, so any write by the
        // call would show. The queries must return 0 and leave all three arguments as they were,
        // even for index 5, which names no output.
        ZDataValue low(-3.0);
        ZDataValue high(-4.0);
        bool flag = true;
        EXPECT_EQ(face.GetInputDataExtent(i, low, high, flag), 0);
        EXPECT_EQ(low.ToDouble(), -3.0);
        EXPECT_EQ(high.ToDouble(), -4.0);
        EXPECT_TRUE(flag);
        EXPECT_EQ(face.GetInputSelectionCount(i), 0);
        // A random scope id counts as active for each index tried, including 5, in spite of the
        // selection scope set above.
        EXPECT_TRUE(face.IsInputSelectionActive(QUuid::createUuid(), i));
    }
}

TEST_F(HistogramTest, TheStatisticsOfABinningAreRaisedAndRead)
{
    BindValues({0.2, 0.7, 1.4, 2.6});
    ASSERT_FALSE(watcher->stats.empty());
    // The last raised record is the one that describes the finished binning. Quantity 4 is the
    // number of values, 4, and quantity 2 is their mean: (0.2 + 0.7 + 1.4 + 2.6) / 4 = 1.225. The
    // entry in Values, 0.5, is the left edge of the fullest bin.
    const ZDataStatsResult& raised = watcher->stats.back();
    EXPECT_EQ(raised.State, 1);
    EXPECT_EQ(raised.Values, QVector<double>({0.5}));
    EXPECT_EQ(raised.Quantities[4].ToDouble(), 4.0);
    EXPECT_EQ(raised.Quantities[5].ToDouble(), 1.0);
    EXPECT_DOUBLE_EQ(raised.Quantities[2].ToDouble(), 1.225);
    EXPECT_TRUE(raised.Quantities[3].IsDefined());

    // Reading input 0 gives statistics of the column's values and not of the bin edges: quantity 7
    // is the root mean square of the four values, the square root of 9.25 / 4.
    const ZDataStatsResult bins = histogram->GetInputStatistics(0);
    EXPECT_EQ(bins.State, 1);
    EXPECT_EQ(bins.Values, QVector<double>({0.5}));
    EXPECT_DOUBLE_EQ(bins.Quantities[7].ToDouble(), std::sqrt((0.04 + 0.49 + 1.96 + 6.76) / 4));
    // Entries 0 and 1 stay the defaults on input 0.
    EXPECT_FALSE(bins.Quantities[0].IsDefined());
    // On input 1, quantities 0 and 1 are the smallest and largest count, here 0 from the empty bin
    // and 2.
    const ZDataStatsResult counts = histogram->GetInputStatistics(1);
    EXPECT_EQ(counts.Quantities[0].ToDouble(), 0.0);
    EXPECT_EQ(counts.Quantities[1].ToDouble(), 2.0);
    histogram->SetNormalization(true);
    // Normalised counts are divided by the total, so the largest becomes 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(histogram->GetInputStatistics(1).Quantities[1].ToDouble(), 0.5);
    // An index past the outputs still gets a record with state 1, but its quantities are left
    // undefined, so a caller has to check IsDefined before using one.
    const ZDataStatsResult other = histogram->GetInputStatistics(5);
    EXPECT_EQ(other.State, 1);
    EXPECT_FALSE(other.Quantities[4].IsDefined());
}

TEST_F(HistogramTest, TheRangeIsStickyAcrossDataChanges)
{
    auto* column = ColumnOf({0.2, 0.7, 1.4, 2.6});
    Bind(*column);
    // Binding has already raised both events once. Clearing the lists leaves just what the append
    // causes.
    watcher->minimums.clear();
    watcher->maximums.clear();
    ZDataSet* dataSet = column->DataSet(column->currentDataSet);
    ASSERT_NE(dataSet, nullptr);
    // A larger value raises the maximum only.
    ASSERT_EQ(dataSet->AppendPoint(ZDataValue(4.0), ZDataValue(4.2)), ZDataResultCode::NoError);
    // The append alone does not reach the bins here; the source bundle has to process its pending
    // changes first. The value 4.2 then falls in a fifth bin, from 3.5 to 4.5, and the first edge
    // stays put, so no minimum event is raised.
    Source()->ProcessPendingChanges();
    EXPECT_TRUE(watcher->minimums.empty());
    EXPECT_EQ(watcher->maximums, std::vector<double>{4.2});
    EXPECT_EQ(OutputValues(1), (std::vector<double>{1, 2, 0, 1, 1}));
    ASSERT_FALSE(watcher->changes.empty());
    // A width of 2 forgets the range: both events again.
    histogram->SetBinWidth(2.0);
    // With width 2 the first bin is again centred on 0, so the edges are -1, 1 and 3. The maximum
    // is raised a second time with the same 4.2, because after the range was forgotten it counts
    // as new.
    histogram->Rebin();
    EXPECT_EQ(watcher->minimums, std::vector<double>{-1.0});
    EXPECT_EQ(watcher->maximums, (std::vector<double>{4.2, 4.2}));
    EXPECT_EQ(OutputValues(0), (std::vector<double>{-1.0, 1.0, 3.0}));
}

TEST_F(HistogramTest, FreezingKeepsTheOutputs)
{
    BindValues({0.2, 0.7});
    // At width 1 the values 0.2 and 0.7 sit in neighbouring bins, which gives counts 1 and 1. They
    // are two widths of 0.25 apart, so a real rebin would put an empty bin between them; unchanged
    // counts therefore prove that Rebin did nothing.
    histogram->SetDoNotBinData(true);
    histogram->SetBinWidth(0.25);
    histogram->Rebin();
    EXPECT_EQ(OutputValues(1), (std::vector<double>{1, 1}));
    EXPECT_TRUE(histogram->GetDoNotBinData());
}

// Values 0.2, 0.7, 1.4, 2.6 with width 1: counts 1, 2, 0, 1 at -0.5 .. 2.5.
struct BarReadCase {
    // Shown through SCOPED_TRACE, so a failing expectation names its case.
    const char* name;
    int mode;
    bool normalized;
    // Heights already stacked below this histogram, one per bin. The list may be shorter than the
    // bins: with 10 and 20 given, bins 2 and 3 stand on zero.
    std::vector<double> base;
    // Expected results of GetPoints: left edges, and heights including the base when stacked.
    std::vector<double> pointXs;
    std::vector<double> pointYs;
    // Expected results of GetBarPoints: x is the middle of the drawn bar. In a group of two each
    // bar is half a bin wide, so the second bar of the first bin is centred at -0.5 + 0.5 + 0.25 =
    // 0.25.
    std::vector<double> barXs;
    // When stacked, y is the middle of the histogram's own segment: base 10 plus half of count 1
    // is 10.5, and 20 plus half of 2 is 21.
    std::vector<double> barYs;
    // Expected heights when GetBarPoints is called with true: the top of the segment, so 10 + 1 =
    // 11. Outside the stacked mode both calls agree.
    std::vector<double> topYs;
};

TEST_F(HistogramTest, BarReadsFollowTheModeAndTheNormalization)
{
    const BarReadCase cases[] = {
        {"plain", 1, false, {}, {-0.5, 0.5, 1.5, 2.5}, {1, 2, 0, 1}, {0, 1, 2, 3}, {1, 2, 0, 1}, {1, 2, 0, 1}},
        {"plain normalised", 1, true, {}, {-0.5, 0.5, 1.5, 2.5}, {0.25, 0.5, 0, 0.25}, {0, 1, 2, 3},
         {0.25, 0.5, 0, 0.25}, {0.25, 0.5, 0, 0.25}},
        // Two histograms side by side, this one second: x shifted by half.
        {"grouped", 0, false, {}, {0, 1, 2, 3}, {1, 2, 0, 1}, {0.25, 1.25, 2.25, 3.25}, {1, 2, 0, 1},
         {1, 2, 0, 1}},
        {"stacked", 2, false, {10, 20}, {-0.5, 0.5, 1.5, 2.5}, {11, 22, 0, 1}, {0, 1, 2, 3}, {10.5, 21, 0, 0.5},
         {11, 22, 0, 1}},
        // Divisor 2.
        {"stacked normalised", 2, true, {10, 20}, {-0.5, 0.5, 1.5, 2.5}, {5.5, 11, 0, 0.5}, {0, 1, 2, 3},
         {5.25, 10.5, 0, 0.25}, {5.5, 11, 0, 0.5}},
    };
    BindValues({0.2, 0.7, 1.4, 2.6});
    for (const BarReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        histogram->SetBinMode(c.mode);
        QVector<ZDataValue> base;
        for (double b : c.base)
            base.append(ZDataValue(b));
        // Base, group and divisor are set in each case, whatever its mode. This also shows that a
        // mode ignores settings that are not its own: plain normalised bars divide by the total 4
        // and not by the divisor 2, and only the grouped case is shifted.
        histogram->SetBaseCounts(base);
        histogram->SetBarGroup(2, 1);
        histogram->SetNormalizationDivisor(2.0);
        histogram->SetNormalization(c.normalized);
        QVector<ZDataValue> xs;
        QVector<ZDataValue> ys;
        // The count is both request and result. Asking for 10 points when there are four bins
        // succeeds and writes back 4.
        unsigned count = 10;
        ASSERT_EQ(histogram->GetPoints(0, count, xs, ys), 0);
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(Numbers(xs), c.pointXs);
        EXPECT_EQ(Numbers(ys), c.pointYs);
        // The count is set again before each read because the previous call may have changed it.
        count = 4;
        ASSERT_EQ(histogram->GetBarPoints(0, count, xs, ys, false), 0);
        EXPECT_EQ(Numbers(xs), c.barXs);
        EXPECT_EQ(Numbers(ys), c.barYs);
        count = 4;
        ASSERT_EQ(histogram->GetBarPoints(0, count, xs, ys, true), 0);
        EXPECT_EQ(Numbers(ys), c.topYs);
    }
}

TEST_F(HistogramTest, PointAndBinReads)
{
    BindValues({0.2, 0.7, 1.4, 2.6});
    ZDataValue x;
    ZDataValue y;
    // GetPoint gives the middle of the bar, so bin 1, from 0.5 to 1.5, answers x = 1.
    ASSERT_EQ(histogram->GetPoint(1, x, y), 0);
    EXPECT_EQ(x.ToDouble(), 1.0);
    EXPECT_EQ(y.ToDouble(), 2.0);
    ASSERT_EQ(histogram->GetLastPoint(x, y), 0);
    EXPECT_EQ(x.ToDouble(), 3.0);
    // The bin point is the left edge plus one, not the middle.
    ASSERT_EQ(histogram->GetBinPoint(1, x, y), 0);
    // Bin 1 starts at 0.5, which gives 1.5. With a width of 1 this is also the right edge of the
    // bin.
    EXPECT_EQ(x.ToDouble(), 1.5);
    EXPECT_EQ(y.ToDouble(), 2.0);
    QString xText;
    QString yText;
    EXPECT_EQ(histogram->GetPointText(0, xText, yText), 0);
    EXPECT_FALSE(xText.isEmpty());
    EXPECT_FALSE(yText.isEmpty());
    // Past the bins: 2 and empty results.
    EXPECT_EQ(histogram->GetPoint(4, x, y), InvalidIndex);
    EXPECT_FALSE(x.IsPresent());
    EXPECT_EQ(histogram->GetBinPoint(4, x, y), InvalidIndex);
    EXPECT_FALSE(y.IsPresent());
    // The lists start with one stale entry each, so the emptiness checks prove that a failed read
    // clears its results instead of leaving old points behind.
    QVector<ZDataValue> xs{ZDataValue(1.0)};
    QVector<ZDataValue> ys{ZDataValue(1.0)};
    unsigned count = 1;
    EXPECT_EQ(histogram->GetPoints(4, count, xs, ys), InvalidIndex);
    EXPECT_TRUE(xs.isEmpty());
    EXPECT_TRUE(ys.isEmpty());
    EXPECT_EQ(histogram->GetPointText(4, xText, yText), InvalidIndex);
    // Both calls answer 10 although bins are present: a histogram derives its points from the
    // column, so it neither reports a latest point nor takes an appended one.
    EXPECT_EQ(histogram->GetLatestPoint(x, y), 10);
    EXPECT_EQ(histogram->AppendPoint(x, y), 10);
}

TEST_F(HistogramTest, HeightsStayUnnormalisedWithoutADivisor)
{
    BindValues({0.2, 0.7, 1.4, 2.6});
    histogram->SetBinMode(2);
    // Stacked heights are normalised by the divisor. A divisor of 0 must leave the counts as they
    // are, so bin 1 still reads 2 rather than infinity. No base is set here, so the bar tops equal
    // the plain counts.
    histogram->SetNormalizationDivisor(0.0);
    histogram->SetNormalization(true);
    ZDataValue x;
    ZDataValue y;
    ASSERT_EQ(histogram->GetPoint(1, x, y), 0);
    EXPECT_EQ(y.ToDouble(), 2.0);
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    unsigned count = 4;
    histogram->GetBarPoints(0, count, xs, ys, true);
    EXPECT_EQ(Numbers(ys), (std::vector<double>{1, 2, 0, 1}));
}

TEST_F(HistogramTest, AColumnWithoutValuesGivesNoBinsAndATotalOfZero)
{
    BindValues({});
    // The column is bound and its data set exists but has no rows. This differs from an unbound
    // histogram in that statistics are still raised.
    EXPECT_EQ(histogram->GetPointCount(), 0u);
    ASSERT_FALSE(watcher->stats.empty());
    // A total of zero is a known value, so quantity 4 is defined as 0, while quantity 5 has no
    // meaning without bins and stays undefined.
    EXPECT_TRUE(watcher->stats.back().Quantities[4].IsDefined());
    EXPECT_EQ(watcher->stats.back().Quantities[4].ToDouble(), 0.0);
    EXPECT_FALSE(watcher->stats.back().Quantities[5].IsDefined());
    // Normalised heights of no bins read nothing and divide by nothing.
    histogram->SetNormalization(true);
    ZDataValue x;
    ZDataValue y;
    // With no bins there is no last index. The call has to report an invalid index instead of
    // reading at -1.
    EXPECT_EQ(histogram->GetLastPoint(x, y), InvalidIndex);
}

TEST_F(HistogramTest, NormalizationRaisesADataChange)
{
    BindValues({0.2, 0.7, 1.4, 2.6});
    // Binding raises changes of its own; after clearing, the one record left must come from the
    // normalization switch.
    watcher->changes.clear();
    histogram->SetNormalization(true);
    ASSERT_EQ(watcher->changes.size(), 1u);
    // The heights of all four bins change at once, so a single event covers bins 0 to 3. The codes
    // below are pinned as numbers because listeners tell the kinds of change apart by them.
    EXPECT_EQ(watcher->changes[0].FirstIndex, 0);
    EXPECT_EQ(watcher->changes[0].LastIndex, 3);
    EXPECT_EQ(watcher->changes[0].Reason, 1);
    EXPECT_EQ(watcher->changes[0].ChangeKind, 8);
    EXPECT_EQ(watcher->changes[0].ChangeSubKind, 3);
}

TEST_F(HistogramTest, ASnapshotCopiesTheBinMiddlesAndTheCounts)
{
    QUuid id;
    // Without a bound column there is nothing to attach snapshot columns to, so the call fails
    // with a code, and the prepared request carries a null source.
    EXPECT_EQ(histogram->TakeSnapshot(id, 1, QStringLiteral("x")), static_cast<int>(ZDataResultCode::NoDataConnection));
    EXPECT_EQ(histogram->PrepareSnapshot().source, nullptr);
    BindValues({0.2, 0.7, 1.4, 2.6});
    // The shift follows the width as soon as it is set, without a Rebin: half of 2 is 1. Adding it
    // to a left edge gives the bin middle.
    histogram->SetBinWidth(2.0);
    const ZHistogramSnapshotRequest request = histogram->PrepareSnapshot();
    EXPECT_EQ(request.source, histogram->GetInputDataSource(0));
    EXPECT_EQ(request.xOutput, histogram->GetInput(0));
    EXPECT_EQ(request.yOutput, histogram->GetInput(1));
    EXPECT_EQ(request.xShift, 1.0);
    EXPECT_EQ(request.xToUnit, histogram->GetInputUnitID(0));
}

// The dependent values of one data set of a snapshot column.
std::vector<double> SnapshotValues(ZDataMeasurement& column, const QUuid& id)
{
    // Looks the data set up by the snapshot's id. An unknown id gives an empty list, so a failed
    // snapshot shows up as a failed comparison and not as a crash.
    ZDataSet* dataSet = column.GetDataSetByID(id);
    std::vector<double> values;
    if (dataSet == nullptr)
        return values;
    for (unsigned row = 0; row < dataSet->GetSampleCount(); ++row) {
        ZDataValue value;
        dataSet->GetDependentValue(row, value);
        values.push_back(value.ToDouble());
    }
    return values;
}

TEST_F(HistogramTest, ASnapshotMakesBinAndCountColumnsAndASecondOneReusesThem)
{
    InputTests::FakeMeasurement* column = ColumnOf({0.2, 0.7, 1.4, 2.6});
    // The long name has to be set before the snapshot, because the names of the new columns are
    // built from it.
    column->SetLongName(QStringLiteral("Pressure"));
    Bind(*column);
    QUuid first;
    // The snapshot number replaces %1 in the name pattern, so number 3 gives the data set name
    // "Snap 3". The id of the new data set is written to the first argument and names the matching
    // rows in both columns.
    ASSERT_EQ(histogram->TakeSnapshot(first, 3, QStringLiteral("Snap %1")), 0);
    ASSERT_FALSE(first.isNull());
    // The second argument tells the related columns apart: 0 finds the bin columns and 1 the count
    // columns.
    const QList<QUuid> binColumns = column->GetRelatedSourceIDs(0, 0);
    const QList<QUuid> countColumns = column->GetRelatedSourceIDs(0, 1);
    ASSERT_EQ(binColumns.size(), 1);
    ASSERT_EQ(countColumns.size(), 1);
    auto* bins = dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(binColumns[0]));
    auto* counts = dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(countColumns[0]));
    ASSERT_NE(bins, nullptr);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(bins->GetLongName(), QStringLiteral("!Pressure Bins!"));
    EXPECT_EQ(counts->GetLongName(), QStringLiteral("!Pressure Counts!"));
    EXPECT_EQ(dynamic_cast<ZData::ISnapshotMeasurement*>(bins)->GetSnapshotType(), 1);
    // The left edges -0.5 .. 2.5 become the bin middles.
    EXPECT_EQ(SnapshotValues(*bins, first), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(SnapshotValues(*counts, first), (std::vector<double>{1, 2, 0, 1}));
    EXPECT_EQ(bins->GetDataSetByID(first)->GetName(), QStringLiteral("Snap 3"));

    histogram->SetBinWidth(2.0);
    histogram->Rebin();
    QUuid second;
    ASSERT_EQ(histogram->TakeSnapshot(second, 4, QStringLiteral("Snap %1")), 0);
    // A second snapshot must add a data set under a new id to the columns made by the first.
    // Unchanged id lists show that no further columns were created.
    EXPECT_NE(second, first);
    EXPECT_EQ(column->GetRelatedSourceIDs(0, 0), binColumns);
    EXPECT_EQ(column->GetRelatedSourceIDs(0, 1), countColumns);
    // Edges -1 and 1, shifted by half the new width.
    EXPECT_EQ(SnapshotValues(*bins, second), (std::vector<double>{0, 2}));
    // At width 2 the bin from -1 to 1 takes 0.2 and 0.7, and the bin from 1 to 3 takes 1.4 and
    // 2.6.
    EXPECT_EQ(SnapshotValues(*counts, second), (std::vector<double>{2, 2}));
    // The first snapshot is a copy, so the rebin in between must not alter it.
    EXPECT_EQ(SnapshotValues(*bins, first), (std::vector<double>{0, 1, 2, 3}));
}

// Saved through the base, as a holder of any bundle kind saves it.
QDomElement SavedHistogram(ZDataBundle& histogram, QDomDocument& document)
{
    // The caller supplies the document so that it outlives the returned element, which is a node
    // inside it.
    QDomElement element = document.createElement(QStringLiteral("Bundle"));
    document.appendChild(element);
    histogram.SaveToXml(element);
    return element;
}

TEST_F(HistogramTest, PropertiesRoundTripWithoutTheRange)
{
    BindValues({0.2, 0.7, 1.4, 2.6});
    histogram->SetBinWidth(0.5);
    histogram->SetBinMode(2);
    histogram->SetNormalization(true);
    histogram->Rebin();
    QDomDocument document;
    const QDomElement element = SavedHistogram(*histogram, document);
    const QDomElement properties = element.firstChildElement(QStringLiteral("BundleHistogramProperties"));
    ASSERT_FALSE(properties.isNull());
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleHistogramBinWidth")), QStringLiteral("0.5"));
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleHistogramBinMode")), QStringLiteral("2"));
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleHistogramNormalization")), QStringLiteral("TRUE"));
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleHistogramDoNOTBinData")), QStringLiteral("FALSE"));
    // With width 0.5 the first bin is centred on 0 and starts at -0.25. The minimum is written
    // out, but the load below does not depend on it.
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleHistogramMinimumBinValue")), QStringLiteral("-0.25"));
    EXPECT_FALSE(properties.firstChildElement(QStringLiteral("BundleInput")).isNull());

    ZDataBundleHistogram loaded(&owner);
    // A range set by hand is not what the saved attributes would give: the
    // load must rebuild it from the data instead.
    loaded.SetMinimumBinValue(-100.0);
    // Nothing binds the loaded histogram by hand; the saved BundleInput child connects it to the
    // column. Loading goes through the base class, so the histogram's own properties must be
    // picked up by virtual dispatch.
    static_cast<ZDataBundle&>(loaded).LoadFromXml(element);
    EXPECT_EQ(loaded.GetBinWidth(), 0.5);
    EXPECT_EQ(loaded.GetBinMode(), 2);
    EXPECT_TRUE(loaded.GetNormalization());
    EXPECT_EQ(loaded.GetMinimumBinValue(), -0.25);
    EXPECT_EQ(loaded.GetMaximumBinValue(), 2.6);
    // Equal counts show that the loaded histogram has binned the column again with the restored
    // width.
    EXPECT_EQ(loaded.GetBinCounts(), histogram->GetBinCounts());
}

TEST_F(HistogramTest, MissingAttributesSwitchNormalizationOffAndKeepFreezing)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Bundle"));
    // The properties element is present but has no attributes, so each setting meets its own rule
    // for an absent value: normalization falls back to off, freezing keeps its current state, and
    // the width stays at 1.
    element.appendChild(document.createElement(QStringLiteral("BundleHistogramProperties")));
    histogram->SetNormalization(true);
    histogram->SetDoNotBinData(true);
    histogram->LoadFromXml(element);
    EXPECT_FALSE(histogram->GetNormalization());
    EXPECT_TRUE(histogram->GetDoNotBinData());
    EXPECT_EQ(histogram->GetBinWidth(), 1.0);
}

TEST_F(HistogramTest, HostileWidthsLoadWithoutHarm)
{
    BindValues({0.2, 0.7, 1.4, 2.6});
    // Zero, negative, not-a-number in two spellings, far too small, infinite, not numeric and
    // huge. The same histogram takes them one after another, so each load starts from the width
    // the previous one kept.
    const char* widths[] = {"0", "-1", "NaN", "nan", "1e-300", "inf", "abc", "1e308"};
    for (const char* width : widths) {
        SCOPED_TRACE(width);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Bundle"));
        QDomElement properties = document.createElement(QStringLiteral("BundleHistogramProperties"));
        properties.setAttribute(QStringLiteral("BundleHistogramBinWidth"), QString::fromLatin1(width));
        properties.setAttribute(QStringLiteral("BundleHistogramBinMode"), QStringLiteral("x9"));
        element.appendChild(properties);
        histogram->LoadFromXml(element);
        const double kept = histogram->GetBinWidth();
        // Whatever the text says, the width kept must be finite and positive, since bin positions
        // are computed from it.
        EXPECT_TRUE(std::isfinite(kept) && kept > 0.0);
        // The values span 2.4, so a width of 1e-300 taken literally would ask for far more bins
        // than memory can hold. The bin count has to stay within this limit.
        EXPECT_LE(histogram->GetPointCount(), 50000000u);
        // The text "x9" is not a usable mode, so the mode stays 1.
        EXPECT_EQ(histogram->GetBinMode(), 1);
        // The element carries no saved input, so a total of 4 also shows that loading leaves the
        // existing binding in place.
        unsigned total = 0;
        for (int count : histogram->GetBinCounts())
            total += static_cast<unsigned>(count);
        // Either all four values are counted or, at 1e308, they share one bin.
        EXPECT_EQ(total, 4u);
    }
}

TEST_F(HistogramTest, ForwardedQueriesAnswerForTheColumn)
{
    auto* column = ColumnOf({1.0});
    Bind(*column);
    EXPECT_EQ(histogram->GetInputToken(1).GetEUID(), column->GetEUID());
    // Index 2 names no output and yields an empty token, whereas 0 and 1 both yield the column's.
    EXPECT_TRUE(histogram->GetInputToken(2).GetEUID().isNull());
    // Locking ignores the index it is given: 5 names no output, yet the source bundle's single
    // input 0 is locked and unlocked.
    histogram->LockInput(5);
    EXPECT_TRUE(histogram->GetSourceBundle()->IsInputLocked(0));
    histogram->UnlockInput(5);
    EXPECT_FALSE(histogram->GetSourceBundle()->IsInputLocked(0));
    EXPECT_EQ(histogram->SetInputDisplayUnit(0, 0), 0);
    // The two outputs differ here: input 0 reports nothing upstream, while input 1 does.
    EXPECT_EQ(histogram->GetInputUpstream(0), nullptr);
    EXPECT_NE(histogram->GetInputUpstream(1), nullptr);
    EXPECT_TRUE(histogram->InputHasActiveSelection(0));
}

// Records which input the histogram names in the source events it raises again.
class InputEventWatcher final : public ZEventHandlerHost {
public:
    explicit InputEventWatcher(ZData::IDataBundle& face)
    {
        face.InputDataSetChanged.AddHandler(
            ZTwoArgDelegate<InputEventWatcher, InputEventWatcher, ZData::IDataBundle&,
                            ZData::ZInputDataSetChangedEventArgs&>(this, &InputEventWatcher::OnDataSetChanged));
        face.InputDataSourceChanged.AddHandler(
            ZTwoArgDelegate<InputEventWatcher, InputEventWatcher, ZData::IDataBundle&,
                            ZData::ZInputDataSourceChangedEventArgs&>(this, &InputEventWatcher::OnSourceChanged));
        face.InputDataSourceDeleted.AddHandler(
            ZTwoArgDelegate<InputEventWatcher, InputEventWatcher, ZData::IDataBundle&,
                            ZData::ZInputDataSourceDeletedEventArgs&>(this, &InputEventWatcher::OnSourceDeleted));
    }
    void OnDataSetChanged(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
    {
        // The event record belongs to whoever raised it, so just the index is copied out for later
        // comparison.
        dataSetChanged.push_back(args.inputIndex);
    }
    void OnSourceChanged(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args)
    {
        sourceChanged.push_back(args.inputIndex);
    }
    void OnSourceDeleted(ZData::IDataBundle&, ZData::ZInputDataSourceDeletedEventArgs& args)
    {
        sourceDeleted.push_back(args.inputIndex);
    }

    std::vector<int> dataSetChanged;
    std::vector<int> sourceChanged;
    std::vector<int> sourceDeleted;
};

TEST_F(HistogramTest, SourceEventsArePassedOnAsTheyCameOrNamingTheCounts)
{
    auto* column = ColumnOf({1.0, 2.0});
    Bind(*column);
    // A second binding subscribes nothing twice.
    Bind(*column);
    // Subscribed after both bindings, so the events of binding itself do not appear in the lists.
    // Had the second binding subscribed again, the entries below would be doubled.
    InputEventWatcher events(*histogram);
    ZData::IDataBundle& source = *histogram->GetSourceBundle();

    // The events are raised by hand on the source bundle, always for its input 0. Null pointers
    // are enough because the test looks at nothing but the index.
    ZData::ZInputDataSetChangedEventArgs dataSet(0, QUuid(), nullptr, nullptr);
    source.InputDataSetChanged.Raise(source, dataSet);
    ZData::ZInputDataSourceChangedEventArgs changed(0, nullptr, nullptr);
    source.InputDataSourceChanged.Raise(source, changed);
    ZData::ZInputDataSourceDeletedEventArgs deleted(0, nullptr, false);
    source.InputDataSourceDeleted.Raise(source, deleted);

    // Each event has its own rule: a data set change is renamed to input 1, the counts; a source
    // change keeps index 0; a deletion is raised twice, first for 0 and then for 1.
    EXPECT_EQ(events.dataSetChanged, std::vector<int>({1}));
    EXPECT_EQ(events.sourceChanged, std::vector<int>({0}));
    EXPECT_EQ(events.sourceDeleted, std::vector<int>({0, 1}));
    // The source's own records are left as they were.
    EXPECT_EQ(dataSet.inputIndex, 0);
    // Renaming must not write into the record that was raised, because later handlers of the
    // source bundle receive the same object.
    EXPECT_EQ(deleted.inputIndex, 0);
}

}  // namespace

}  // namespace ZDataBundleHistogramTests
