/*
 * Checks the adapter that replaces each dependent value with one smoothed over a window of
 * neighbouring rows. Expected values come from running SmoothingFilter directly over the same
 * column, so the tests cover which rows are read, held and combined, not the filter's arithmetic.
 * The fake source records its block reads, which shows that each row is fetched once. Further
 * tests cover dropping held values on a change, widening change ranges by half the window,
 * settings and XML, and a destructor that must wait for a running read.
 */
#include "data/adapters/ChangeRecorder.h"
#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/calculator/evaluation/SmoothingFilter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace ZSmoothAdapterTests {

namespace {

using namespace AdapterTests;
using Code = ZDataResultCode;

// Gives the same uneven values on every run: a sine wave plus a step that repeats every 13 rows.
// For row 1 the step is 7919 % 13 = 2, times 0.5, which adds 1.0. A smooth or constant column
// would hardly differ from its smoothed form.
QVector<double> Noisy(int count)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(std::sin(i * 0.3) * 10.0 + ((i * 7919) % 13) * 0.5);
    return values;
}

// The smoothed value of row by the filter itself, over the column's values.
double Expected(const QVector<double>& column, unsigned points, unsigned row)
{
    SmoothingFilter filter;
    filter.Configure(points, SmoothingFilter::SavitzkyGolay);
    const unsigned count = static_cast<unsigned>(column.size());
    filter.FitToCount(count);
    int left = 0;
    int right = 0;
    // Without a window for the row the raw value is expected, as the adapter does for columns that
    // are too short.
    if (!filter.GetWindowAt(row, count, left, right))
        return column[static_cast<int>(row)];
    QVector<ZDataValue> window;
    for (int i = static_cast<int>(row) - left; i <= static_cast<int>(row) + right; ++i)
        window.append(ZDataValue(column[i]));
    // The window is passed with the numbers of rows left and right of the row, which differ near
    // the ends of the column.
    return filter.SmoothAt(row, left, right, window).ToDouble();
}

class SmoothTest : public ::testing::Test {
protected:
    // The 49 is the adapter's rank, not its number of points; that starts at 5.
    explicit SmoothTest(const QVector<double>& values = Noisy(50)) : column(values), source(values), smooth(49)
    {
        smooth.SetUpstream(&source);
    }
    ~SmoothTest() override { smooth.RemoveFromChain(); }

    QVector<double> column;
    FakeSourceAdapter source;
    ZSmoothAdapter smooth;
};

TEST_F(SmoothTest, SmoothsEachValueOverItsWindow)
{
    smooth.SetSmoothPoints(7);
    // The rows include both ends, where the window cannot lie evenly around the row, and the
    // middle, where it can.
    for (unsigned row : {0u, 1u, 3u, 25u, 47u, 49u}) {
        ZDataValue value;
        ASSERT_EQ(smooth.GetDependentValue(row, value), Code::NoError);
        EXPECT_NEAR(value.ToDouble(), Expected(column, 7, row), 1e-9) << row;
        // Makes sure that the raw value was not simply passed through, which a comparison with the
        // filter alone would not tell apart.
        EXPECT_NE(value.ToDouble(), column[static_cast<int>(row)]) << row;
    }
}

TEST_F(SmoothTest, TheFirstValueIsSmoothedOverTheFirstWindow)
{
    ZDataValue value;
    ASSERT_EQ(smooth.GetDependentValue(0, value), Code::NoError);
    ASSERT_EQ(source.blockReads.size(), 1);
    // The entries are first row and count: with the default 5 points, row 0 needs rows 0 to 4,
    // fetched in one read.
    EXPECT_EQ(source.blockReads[0], qMakePair(0u, 5u));
}

TEST_F(SmoothTest, ABlockReadGivesThePerIndexValuesReadingEachRowOnce)
{
    smooth.SetSmoothPoints(11);
    QVector<ZDataValue> values;
    unsigned count = 50;
    ASSERT_EQ(smooth.GetDependentValues(0, count, values), Code::NoError);
    ASSERT_EQ(values.size(), 50);
    EXPECT_EQ(source.blockReads, (QVector<QPair<unsigned, unsigned>>{{0, 50}}));
    for (unsigned row = 0; row < 50; ++row)
        EXPECT_NEAR(values[static_cast<int>(row)].ToDouble(), Expected(column, 11, row), 1e-9) << row;

    // A part of the column also reads the rows its windows reach beyond it, once.
    source.blockReads.clear();
    unsigned part = 4;
    ASSERT_EQ(smooth.GetDependentValues(20, part, values), Code::NoError);
    // With 11 points each window reaches 5 rows to either side. The asked rows 20 to 23 are read
    // first, then 15 to 19 before them and 24 to 28 after them, so no row is read twice.
    EXPECT_EQ(source.blockReads, (QVector<QPair<unsigned, unsigned>>{{20, 4}, {15, 5}, {24, 5}}));
    ASSERT_EQ(values.size(), 4);
    for (unsigned row = 20; row < 24; ++row)
        EXPECT_NEAR(values[static_cast<int>(row - 20)].ToDouble(), Expected(column, 11, row), 1e-9) << row;
    // These are the last three rows, so there is nothing to read after them and the windows must
    // stay inside the column.
    part = 3;
    ASSERT_EQ(smooth.GetDependentValues(47, part, values), Code::NoError);
    ASSERT_EQ(values.size(), 3);
    EXPECT_NEAR(values[2].ToDouble(), Expected(column, 11, 49), 1e-9);
}

TEST_F(SmoothTest, SearchesAndLastValuesAreSmoothed)
{
    smooth.SetSmoothPoints(7);
    ZDataValue value;
    unsigned index = 0;
    // The search runs on the independent value, which smoothing leaves alone; only the value
    // returned with the index is smoothed.
    ASSERT_EQ(smooth.FindIndexForValue(Number(10.0), index, value), Code::NoError);
    EXPECT_EQ(index, 10u);
    EXPECT_NEAR(value.ToDouble(), Expected(column, 7, 10), 1e-9);
    ASSERT_EQ(smooth.GetLastDependentValue(value), Code::NoError);
    EXPECT_NEAR(value.ToDouble(), Expected(column, 7, 49), 1e-9);
}

TEST_F(SmoothTest, AChangeNoticeDropsTheValuesHeldForTheWindow)
{
    smooth.SetSmoothPoints(7);
    ZDataValue before;
    // This first read fills the held window, rows 7 to 13 for row 10 at 7 points. Row 12 lies
    // inside it, so its new value shows only if the notice makes the adapter read again.
    ASSERT_EQ(smooth.GetDependentValue(10, before), Code::NoError);
    source.dependent[12] = Number(500.0);
    column[12] = 500.0;
    source.RaiseChange(12, 12);
    ZDataValue after;
    ASSERT_EQ(smooth.GetDependentValue(10, after), Code::NoError);
    EXPECT_NEAR(after.ToDouble(), Expected(column, 7, 10), 1e-9);
}

TEST_F(SmoothTest, PassesUpstreamErrors)
{
    source.failWith = Code::StorageBufferError;
    ZDataValue value;
    EXPECT_EQ(smooth.GetDependentValue(3, value), Code::StorageBufferError);
    QVector<ZDataValue> values;
    unsigned count = 5;
    EXPECT_EQ(smooth.GetDependentValues(0, count, values), Code::StorageBufferError);
}

TEST(ZSmoothAdapter, ShortColumnsPassUnsmoothed)
{
    FakeSourceAdapter source({1.0, 9.0});
    // Two values cannot fill a window of 5 points, so they come through raw and with NoError; the
    // single block read shows that nothing more was fetched.
    ZSmoothAdapter smooth(49);
    smooth.SetUpstream(&source);
    ZDataValue value;
    ASSERT_EQ(smooth.GetDependentValue(1, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 9.0);
    QVector<ZDataValue> values;
    unsigned count = 2;
    ASSERT_EQ(smooth.GetDependentValues(0, count, values), Code::NoError);
    EXPECT_EQ(values[0].ToDouble(), 1.0);
    EXPECT_EQ(values[1].ToDouble(), 9.0);
    EXPECT_TRUE(source.blockReads.size() == 1);
    smooth.RemoveFromChain();

    ZSmoothAdapter unlinked(49);
    EXPECT_EQ(unlinked.GetDependentValue(0, value), Code::NoDataConnection);
}

TEST(ZSmoothAdapter, AnEmptyColumnHasNoLastValue)
{
    FakeSourceAdapter source;
    ZSmoothAdapter smooth(49);
    smooth.SetUpstream(&source);
    ZDataValue value;
    // An empty column gives an error code here, while ZPreviewFixedLengthAdapter answers NoError
    // in the same situation.
    EXPECT_EQ(smooth.GetLastDependentValue(value), Code::UndefinedResult);
    smooth.RemoveFromChain();
}

TEST(ZSmoothAdapter, PointsAreMadeOdd)
{
    ZSmoothAdapter smooth(49);
    EXPECT_EQ(smooth.GetSmoothPoints(), 5u);
    // An even number goes up to the next odd one, 4 to 5 and 10 to 11, so that a window has a
    // middle row. The half width is then (points - 1) / 2.
    smooth.SetSmoothPoints(4);
    EXPECT_EQ(smooth.GetSmoothPoints(), 5u);
    EXPECT_EQ(smooth.GetHalfWidth(), 2u);
    smooth.SetSmoothPoints(1);
    EXPECT_EQ(smooth.GetSmoothPoints(), 5u);
    smooth.SetSmoothPoints(10);
    EXPECT_EQ(smooth.GetSmoothPoints(), 11u);
    EXPECT_EQ(smooth.GetHalfWidth(), 5u);

    TestSupport::LogCapture log;
    // A number above the maximum is refused, not cut down: the 11 points stay and one message is
    // logged.
    smooth.SetSmoothPoints(SmoothingFilter::MaximumPoints * 2);
    EXPECT_EQ(smooth.GetSmoothPoints(), 11u);
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("ZSmoothAdapter::SetSmoothPoints: %1 points refused")
                                              .arg(SmoothingFilter::MaximumPoints * 2)});
}

// The range raised by the source and the range the smoothing adapter must pass on for it.
struct WideningCase {
    qint32 first;
    qint32 last;
    qint32 expectedFirst;
    qint32 expectedLast;
};

class SmoothWideningTest : public ::testing::TestWithParam<WideningCase> {};

TEST_P(SmoothWideningTest, WidensTheChangeByTheHalfWidth)
{
    FakeSourceAdapter source(QVector<double>(100, 1.0));
    ZSmoothAdapter smooth(49);
    smooth.SetUpstream(&source);
    ChangeRecorder heard(smooth);
    // Kind and rebuild flag have to pass through unchanged; only the range is widened.
    source.RaiseChange(GetParam().first, GetParam().last, 1, true);
    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].first, GetParam().expectedFirst);
    EXPECT_EQ(heard.changes[0].last, GetParam().expectedLast);
    EXPECT_EQ(heard.changes[0].kind, 1);
    EXPECT_TRUE(heard.changes[0].rebuild);
    smooth.RemoveFromChain();
}

// At 5 points the half width is 2, since a changed row alters the smoothed values of two rows on
// each side: 10 to 12 becomes 8 to 14. The result is held within rows 0 to 99, so 1 to 1 gives 0
// to 3. The range -1 to -1 is not a row range and passes as it is; widening it would turn it into
// one.
INSTANTIATE_TEST_SUITE_P(Ranges, SmoothWideningTest,
                         ::testing::Values(WideningCase{10, 12, 8, 14}, WideningCase{1, 1, 0, 3},
                                           WideningCase{98, 99, 96, 99}, WideningCase{0, 99, 0, 99},
                                           WideningCase{-1, -1, -1, -1}));

TEST(ZSmoothAdapter, RaisesNothingForAnEmptyColumn)
{
    FakeSourceAdapter source;
    ZSmoothAdapter smooth(49);
    smooth.SetUpstream(&source);
    ChangeRecorder heard(smooth);
    // There is no row to hold the widened range within, so no notice is raised.
    source.RaiseChange(0, 3);
    EXPECT_TRUE(heard.changes.isEmpty());
    smooth.RemoveFromChain();
}

TEST(ZSmoothAdapter, SettingsAndXml)
{
    ZSmoothAdapter smooth(49);
    smooth.SetSettingValue1(QVariant(9u));
    EXPECT_EQ(smooth.GetSmoothPoints(), 9u);
    // Text that is not a number is ignored and the earlier 9 stays.
    smooth.SetSettingValue1(QVariant(QStringLiteral("wide")));
    EXPECT_EQ(smooth.GetSmoothPoints(), 9u);
    const ZAdapterSettings settings = smooth.GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1010);
    EXPECT_EQ(settings.rank, 49);
    EXPECT_EQ(settings.first, QVariant(9u));
    EXPECT_EQ(smooth.GetSettingCount(), 1);
    EXPECT_FALSE(smooth.PassesLiveData());
    EXPECT_EQ(smooth.Clone(), nullptr);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataAdapter"));
    smooth.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("Count")), QStringLiteral("9"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataAdapterRank")), QStringLiteral("49"));
    // Built with rank 0 and the default points, so the 9 and the 49 read back can only come from
    // the XML.
    ZSmoothAdapter loaded(0);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetSmoothPoints(), 9u);
    EXPECT_EQ(loaded.GetRank(), 49u);
    // A negative count leaves the points as they were; taken as unsigned it would be a huge
    // number.
    element.setAttribute(QStringLiteral("Count"), QStringLiteral("-3"));
    loaded.LoadFromXml(element);
    EXPECT_EQ(loaded.GetSmoothPoints(), 9u);
}

// The old ten-second limit would have freed the filter under this read.
TEST(ZSmoothAdapter, DestructionWaitsForAReadWithoutATimeLimit)
{
    BlockingSourceAdapter source(Noisy(20));
    // A plain pointer, because the delete has to run in a thread of its own while the read is
    // still going.
    auto* smooth = new ZSmoothAdapter(49);
    smooth->SetUpstream(&source);
    source.blocking = true;
    ZDataValue value;
    Code readCode = Code::UndefinedResult;
    std::thread reader([&] { readCode = smooth->GetDependentValue(10, value); });
    // The deletion may start only once the reader is inside the source; otherwise the read could
    // begin on a destroyed adapter.
    ASSERT_TRUE(source.entered.tryAcquire(1, 30000));
    source.blocking = false;

    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        delete smooth;
        destroyed = true;
    });
    // Sleeps longer than ten seconds, so a destructor that gave up waiting after that time would
    // have finished by the check below.
    std::this_thread::sleep_for(std::chrono::milliseconds(10500));
    EXPECT_FALSE(destroyed);

    // Lets the reader finish first, which in turn lets the destructor go on; joining the destroyer
    // before this would wait forever.
    source.release.release();
    reader.join();
    destroyer.join();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(readCode, Code::NoError);
    // The read must also have given the right value, here row 10 of 20 at the default 5 points.
    EXPECT_NEAR(value.ToDouble(), Expected(Noisy(20), 5, 10), 1e-9);
    // No test code unlinks the adapter here, so the destructor itself has to clear the source's
    // link to it.
    EXPECT_EQ(source.GetDownstream(), nullptr);
}

}  // namespace

}  // namespace ZSmoothAdapterTests
