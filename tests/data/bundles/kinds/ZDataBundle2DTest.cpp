/*
 * Exercises what a two-input bundle does apart from selections: reading points, cutting inputs to
 * a common length, binding an independent axis, moving data in time, appending points, and
 * handling prediction sets and snapshots. Tests bind columns by token and call
 * ProcessPendingChanges where they need aligned rows. They then check the returned code together
 * with the state of the inputs or of the columns' own data sets. The bundle's result codes are
 * compared as plain integers, with 0 for success, and CodeNumber converts the named codes to
 * match. Table-driven tests build a new bundle for each case on the shared owner, so no binding or
 * undo history carries over.
 */
#include "data/bundles/kinds/BundleKindsTestSupport.h"
#include "data/bundles/kinds/ZDataBundle2D.h"

#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/inputs/ZDataInput.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace ZDataBundle2DTests {

namespace {

using namespace BundleTests;

// Takes the data set id separately, because tests also bind data sets that are not the column's
// current one, such as a prediction set just added.
ZDataToken TokenOf(InputTests::FakeMeasurement& column, const QUuid& dataSet)
{
    return ZDataToken(column.GetEUID(), dataSet, column.GetDataSourceType(), -1);
}

class Bundle2DTest : public BundleTest {
protected:
    // Creates the bundle on the owner that the base sets up, so the base has to run first. No
    // column is bound yet.
    void SetUp() override
    {
        BundleTest::SetUp();
        pair = std::make_unique<ZDataBundle2D>(&owner);
    }
    // Releases the bundle before the base takes its owner down.
    void TearDown() override
    {
        pair.reset();
        BundleTest::TearDown();
    }

    // Registers the column and returns it with its concrete type, so a test can create it in one
    // expression and still reach members such as those of PredictionColumn.
    template <class Column>
    Column* Add(Column* column)
    {
        repository->AddDataSource(column);
        return column;
    }
    // Only sets the source. Rows are not aligned until the test calls ProcessPendingChanges, and
    // one test below relies on that.
    void Bind(int input, InputTests::FakeMeasurement& column, const QUuid& dataSet)
    {
        pair->SetInputSource(input, TokenOf(column, dataSet));
    }
    // X and Y on prediction sets of two non-independent columns.
    void BindPredictionPair(PredictionColumn*& x, PredictionColumn*& y)
    {
        // The arguments are references to the caller's pointers and get overwritten, so tests may
        // pass them in as null.
        x = Add(new PredictionColumn());
        y = Add(new PredictionColumn());
        Bind(0, *x, x->AddPredictionSet());
        Bind(1, *y, y->AddPredictionSet());
    }
    static QVector<ZDataValue> Values(std::initializer_list<double> numbers)
    {
        QVector<ZDataValue> values;
        for (double number : numbers)
            values.append(ZDataValue(number));
        return values;
    }

    std::unique_ptr<ZDataBundle2D> pair;
};

TEST_F(Bundle2DTest, ANewPairHasTwoUnboundInputsAlignedByTime)
{
    EXPECT_EQ(pair->GetInputCount(), 2);
    EXPECT_EQ(pair->GetXInput(), pair->GetInput(0));
    EXPECT_EQ(pair->GetYInput(), pair->GetInput(1));
    EXPECT_EQ(pair->GetXInput()->GetDataSource(), nullptr);
    EXPECT_EQ(pair->GetYInput()->GetDataSource(), nullptr);
    // The qualified name calls ZDataBundle's own version even if a derived class overrides it.
    EXPECT_EQ(pair->ZDataBundle::GetAlignmentMode(), ZDataBundle::ByTimeInput);
    EXPECT_EQ(pair->ZDataBundle::GetGenericTokenMode(), 3);
    EXPECT_TRUE(pair->ZDataBundle::IsPreviewEnabled());
    EXPECT_EQ(pair->ZDataBundle::GetPreviewLength(), 25);
    EXPECT_EQ(static_cast<const IBundleDetail&>(*pair).GetBundleKind(), 1);
    EXPECT_EQ(pair->GetCollectionOption(), 0);
    // With nothing recorded the two undo calls answer differently: undoing an exclusion reports an
    // unknown transaction, undoing a deletion returns 0.
    EXPECT_EQ(pair->UndoExclude(), CodeNumber(ZDataResultCode::TransactionIDNotFound));
    EXPECT_EQ(pair->UndoDelete(), 0);

    auto* column = AddColumn(3);
    ZData::IDataBundle& face = *pair;
    // The number of inputs is fixed at two, so adding one is refused with -1 and the count stays
    // the same.
    EXPECT_EQ(face.AddInput(TokenOf(*column, column->currentDataSet)), -1);
    EXPECT_EQ(pair->GetInputCount(), 2);
}

struct PairCase {
    // An xCount of 0 means that X is never bound. xRead and yRead say which value is expected to
    // be there at the given row.
    const char* name;
    int xCount;
    int yCount;
    unsigned row;
    bool xRead;
    bool yRead;
};

TEST_F(Bundle2DTest, APairCountsAsReadWhenOneOfItsValuesIs)
{
    const PairCase cases[] = {
        {"both", 5, 5, 2, true, true},
        {"only X", 5, 2, 3, true, false},
        {"only Y (X without a column)", 0, 5, 3, false, true},
        {"neither", 2, 2, 7, false, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a common length each input keeps all of its rows.
        ZDataBundle2D graph(&owner);
        graph.SetCommonLengthMode(0);
        auto* y = AddColumn(c.yCount);
        if (c.xCount > 0) {
            auto* x = AddColumn(c.xCount);
            graph.SetInputSource(0, TokenOf(*x, x->currentDataSet));
        }
        graph.SetInputSource(1, TokenOf(*y, y->currentDataSet));
        graph.ProcessPendingChanges();
        // Reads Y alone first to learn its code for this row, because GetPoint must return exactly
        // that code when neither value can be read.
        ZDataValue yAlone;
        const int yCode = CodeNumber(graph.GetYInput()->GetDependentValue(c.row, yAlone));

        // Both start out with a value, so finding them without one afterwards proves that a failed
        // read clears them instead of leaving the old content.
        ZDataValue xv(-1.0);
        ZDataValue yv(-1.0);
        const int code = graph.GetPoint(c.row, xv, yv);
        // Success needs just one of the two. Row 3 with five X rows and two Y rows gives code 0
        // and only X; row 7 with two rows each gives Y's failure code.
        EXPECT_EQ(code, c.xRead || c.yRead ? 0 : yCode);
        EXPECT_EQ(yCode == 0, c.yRead);
        EXPECT_EQ(xv.IsPresent(), c.xRead);
        EXPECT_EQ(yv.IsPresent(), c.yRead);
        if (c.xRead) {
            // The columns hold ten times the row, so row 2 reads 20.
            EXPECT_DOUBLE_EQ(xv.ToDouble(), 10.0 * c.row);
        }

        QString xText;
        QString yText;
        // The text version must return the same code as the value version and leave X's text empty
        // exactly when X has no value.
        EXPECT_EQ(graph.GetPointText(c.row, xText, yText), code);
        EXPECT_EQ(xText.isEmpty(), !c.xRead);
    }
}

TEST_F(Bundle2DTest, PointListsAreCutToTheShorterInput)
{
    auto* x = AddColumn(8);
    auto* y = AddColumn(5);
    Bind(0, *x, x->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    pair->ProcessPendingChanges();

    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    // Goes in as the number of points wanted and comes back as the number delivered.
    unsigned count = 10;
    // Eight X rows and five Y rows leave rows 0 to 4, so a start at 5 is just past the end. The
    // call fails and leaves count at 10.
    EXPECT_EQ(pair->GetPoints(5, count, xs, ys), CodeNumber(ZDataResultCode::InvalidIndex));
    EXPECT_EQ(count, 10u);

    count = 10;
    // Ten points are asked for from row 2, but only rows 2, 3 and 4 are left: 5 - 2 = 3. The first
    // X is 20 and the last Y is 40.
    ASSERT_EQ(pair->GetPoints(2, count, xs, ys), 0);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(xs.size(), 3);
    ASSERT_EQ(ys.size(), 3);
    EXPECT_DOUBLE_EQ(xs[0].ToDouble(), 20.0);
    EXPECT_DOUBLE_EQ(ys[2].ToDouble(), 40.0);
    EXPECT_EQ(pair->GetPointCount(), 5u);
}

TEST_F(Bundle2DTest, InclusionsAndDeletionsOfExcludedRowsAreUndoableGroups)
{
    auto* x = new InputTests::FakeMeasurement();
    auto* y = new InputTests::FakeMeasurement();
    for (auto* column : {x, y}) {
        AddEditableDataSet(*column, 4);
        repository->AddDataSource(column);
    }
    Bind(0, *x, x->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    pair->ProcessPendingChanges();
    QUuid block;
    // Excluded on the data set itself, not through the bundle, so the bundle has no exclusion to
    // undo.
    ASSERT_EQ(x->DataSet(x->currentDataSet)->ExcludeRange(block, 1, 2), ZDataResultCode::NoError);
    EXPECT_EQ(pair->IncludeAllData(), 0);
    EXPECT_FALSE(x->DataSet(x->currentDataSet)->HasExcludedValues());
    // Brings the exclusion of rows 1 and 2 back. Inclusions have a history of their own, so
    // UndoExclude still finds nothing afterwards.
    EXPECT_EQ(pair->UndoInclude(), 0);
    EXPECT_TRUE(x->DataSet(x->currentDataSet)->HasExcludedInRange(1, 2));
    EXPECT_EQ(pair->UndoExclude(), CodeNumber(ZDataResultCode::TransactionIDNotFound));

    // Only X has excluded rows: it shrinks from four to two while Y keeps all four, so one call
    // can leave the inputs with different lengths.
    EXPECT_EQ(pair->DeleteExcludedData(), 0);
    pair->ProcessPendingChanges();
    EXPECT_EQ(x->DataSet(x->currentDataSet)->GetSampleCount(), 2u);
    EXPECT_EQ(y->DataSet(y->currentDataSet)->GetSampleCount(), 4u);
    EXPECT_EQ(pair->UndoDelete(), 0);
    EXPECT_EQ(x->DataSet(x->currentDataSet)->GetSampleCount(), 4u);
    // The restored rows come back excluded and go again; Y keeps its rows.
    pair->ProcessPendingChanges();
    EXPECT_EQ(pair->DeleteExcludedData(), 0);
    EXPECT_EQ(x->DataSet(x->currentDataSet)->GetSampleCount(), 2u);
    EXPECT_EQ(y->DataSet(y->currentDataSet)->GetSampleCount(), 4u);
}

TEST_F(Bundle2DTest, TheLastPointOfAnEmptyAlignmentReportsBothReadsFailing)
{
    auto* x = AddColumn(3);
    auto* y = AddColumn(3);
    Bind(0, *x, x->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    // The pending changes are deliberately not processed, so the inputs have rows while the
    // alignment is still empty. The test depends on this state and checks it first.
    ASSERT_EQ(pair->ZDataBundle::GetAlignedCount(), 0);
    ZDataValue unused;
    // With a count of 0 the last row, 0 - 1, wraps around to 4294967295 in unsigned 32-bit
    // arithmetic. Reading Y there gives the code GetLastPoint is expected to pass on.
    const int yCode = CodeNumber(pair->GetYInput()->GetDependentValue(4294967295u, unused));
    ASSERT_NE(yCode, 0);

    ZDataValue xv;
    ZDataValue yv;
    EXPECT_EQ(pair->GetLastPoint(xv, yv), yCode);
    EXPECT_FALSE(xv.IsPresent());
    EXPECT_FALSE(yv.IsPresent());
}

TEST_F(Bundle2DTest, TheMissingInputIsBoundOnlyWhenExactlyOneHasAColumn)
{
    // There is no bound input to take the independent variable from, so nothing can be chosen.
    EXPECT_EQ(pair->BindMissingIndependentInput(), -1);
    auto* x = AddColumn(3);
    auto* y = AddColumn(3);
    Bind(0, *x, x->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    // With both inputs bound the answer is -1 as well, and X must keep the column it already has.
    EXPECT_EQ(pair->BindMissingIndependentInput(), -1);
    EXPECT_EQ(pair->GetXInput()->GetDataSource(), x);
}

struct MissingCase {
    // independentType goes to the bound Y column. expectedIndex is the input the call reports, or
    // -1 when it cannot tell what to bind.
    const char* name;
    int independentType;
    int expectedIndex;
    int expectedSourceType;  // None: nothing bound
};

TEST_F(Bundle2DTest, TheMissingInputFollowsTheIndependentVariableOfTheBoundOne)
{
    // The test adds no time or index column of its own; the cases that expect one rely on the
    // repository having it.
    repository->Initialize();
    auto* named = AddColumn(4);
    // The same number as in the "named column" case, which can therefore use this column's run.
    // Type 4 names the same column but finds no run of its kind there, so the call reports input 0
    // while nothing is bound.
    named->independentVariableType = 5;
    const MissingCase cases[] = {
        {"time", 1, 0, ZDataSourceType::Time},
        {"row index", 2, 0, ZDataSourceType::Index},
        {"index kind 7", 7, 0, ZDataSourceType::Index},
        {"named column", 5, 0, ZDataSourceType::SensorMeasurement},
        {"named column without a run", 4, 0, ZDataSourceType::None},
        {"unknown", 3, -1, ZDataSourceType::None},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZDataBundle2D graph(&owner);
        auto* y = AddColumn(4, c.independentType);
        // Set in every case, although only the named-column cases end up with this source.
        y->independentSource = named->GetEUID();
        graph.SetInputSource(1, TokenOf(*y, y->currentDataSet));

        EXPECT_EQ(graph.BindMissingIndependentInput(), c.expectedIndex);
        const ZData::IDataSource* bound = graph.GetXInput()->GetDataSource();
        // An unbound X counts as type None, so the cases that bind nothing go through the same
        // comparison as the others.
        const int boundType = bound != nullptr ? bound->GetDataSourceType() : static_cast<int>(ZDataSourceType::None);
        EXPECT_EQ(boundType, c.expectedSourceType);
        if (c.expectedSourceType == ZDataSourceType::Index) {
            // Without data info the expected id is compared with itself, so the data set id is
            // checked only when the input has data info.
            EXPECT_EQ(graph.GetXInput()->GetDataInfo() != nullptr
                          ? graph.GetXInput()->GetDataInfo()->GetDataSetID()
                          : ZDataBundle::IndexColumnDataSet,
                      ZDataBundle::IndexColumnDataSet);
        }
        if (c.expectedSourceType == ZDataSourceType::SensorMeasurement) {
            EXPECT_EQ(bound, named);
        }
    }
}

// A time column is an axis that runs share, so an offset asked for on it goes to the other input's
// data set. Reading the offset of input 0 returns that same value.
TEST_F(Bundle2DTest, AnOffsetOnATimeAxisMovesTheOtherRunNotTheTimeColumn)
{
    auto* time = Add(new InputTests::FakeMeasurement(ZDataSourceType::Time));
    time->currentDataSet = time->AddDataSet(4);
    auto* y = AddColumn(4);
    Bind(0, *time, time->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    ASSERT_EQ(pair->GetXInput()->GetDataSource()->GetDataSourceType(), ZDataSourceType::Time);

    EXPECT_EQ(pair->SetInputDataOffset(0, 2.5), 0);
    EXPECT_DOUBLE_EQ(y->DataSet(y->currentDataSet)->GetIndependentDataOffset(), 2.5);
    EXPECT_DOUBLE_EQ(time->DataSet(time->currentDataSet)->GetIndependentDataOffset(), 0.0);
    EXPECT_DOUBLE_EQ(pair->GetInputDataOffset(0), 2.5);
    // Adds to the offset already there: 2.5 + 1.0 = 3.5 on Y's data set.
    EXPECT_EQ(pair->AddInputDataOffset(0, 1.0), 0);
    EXPECT_DOUBLE_EQ(y->DataSet(y->currentDataSet)->GetIndependentDataOffset(), 3.5);
    EXPECT_EQ(pair->SetInputDataOffset(2, 1.0), CodeNumber(ZDataResultCode::InputIndexInvalid));
}

TEST_F(Bundle2DTest, ATimeAxisIsEditableWhenTheOtherRunCanBeMovedInTime)
{
    struct Case {
        const char* name;
        // The axis is editable only when Y is bound and carries no user offset of its own; the
        // three cases switch these conditions one at a time.
        bool bindY;
        bool offsetOnY;
        bool editable;
    };
    const Case cases[] = {
        {"a plain run", true, false, true},
        {"a run shown through a user offset", true, true, false},
        {"no run at all", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the fixture's bundle, which destroys the previous one, so the adapter added in
        // one case cannot affect the next.
        pair = std::make_unique<ZDataBundle2D>(&owner);
        auto* time = Add(new InputTests::FakeMeasurement(ZDataSourceType::Time));
        time->currentDataSet = time->AddDataSet(4);
        Bind(0, *time, time->currentDataSet);
        if (c.bindY) {
            auto* y = AddColumn(4);
            Bind(1, *y, y->currentDataSet);
        }
        if (c.offsetOnY)
            pair->GetYInput()->AddUpstreamAdapter(new ZAdapterOffset(ZDataAdapterType::UserOffset, 1.0));
        EXPECT_EQ(pair->IsInputDirectlyEditable(0), c.editable);
    }
    EXPECT_FALSE(pair->IsInputDirectlyEditable(2));
}

// ---- Reads by value and growing inputs ----

TEST_F(Bundle2DTest, YIsReadByIndependentValueUnlessItIsReadThroughAnOutput)
{
    auto* x = AddColumn(5);
    auto* y = AddColumn(5);
    Bind(0, *x, x->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    // Makes sure Y is read directly and not through an output. The independent value equals the
    // row, so 3.0 finds row 3, which holds 30.
    pair->GetYInput()->ReleaseReferenceCache();
    ZDataValue value;
    EXPECT_EQ(pair->GetYValueAt(ZDataValue(3.0), value), 0);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 30.0);

    // From here on Y is read through an output, and a lookup by independent value is refused. The
    // variable still holds 30 from the read above, so the call has to clear it.
    pair->GetYInput()->EnsureReferenceCache(false);
    EXPECT_EQ(pair->GetYValueAt(ZDataValue(3.0), value), CodeNumber(ZDataResultCode::InvalidOperation));
    EXPECT_FALSE(value.IsPresent());
}

TEST_F(Bundle2DTest, ALiveXStartsAtItsFirstValue)
{
    // An unbound X gives 0 rather than an error, so a caller cannot tell it from a real start at 0
    // by this value alone.
    EXPECT_DOUBLE_EQ(pair->GetXLiveStartValue(), 0.0) << "no X column";
    auto* x = Add(new InputTests::FakeMeasurement());
    const QUuid even = QUuid::createUuid();
    // Only the second storage is given a start, 7.0, and that is the value the live start must
    // return.
    x->currentDataSet = x->AdoptDataSet(std::make_unique<ZDataSet>(
        even, 1, 4095, false, 1, TestSupport::IntervalStorage(1.0, 5), TestSupport::IntervalStorage(2.0, 5, 7.0),
        nullptr));
    auto* y = AddColumn(5);
    Bind(0, *x, even);
    Bind(1, *y, y->currentDataSet);
    // A precondition: the start value below is read from the data only because X counts as live.
    ASSERT_TRUE(pair->IsXLive());
    EXPECT_DOUBLE_EQ(pair->GetXLiveStartValue(), 7.0);
}

TEST_F(Bundle2DTest, AnInputGrowsWhileItsDataSetIsCollected)
{
    auto* x = AddColumn(5);
    auto* y = AddColumn(5);
    Bind(0, *x, x->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    ZData::IDataBundle2D& face = *pair;
    EXPECT_FALSE(face.IsAnyInputGrowing());
    y->DataSet(y->currentDataSet)->SetMonitoring(true);
    EXPECT_TRUE(face.IsAnyInputGrowing());
    // Turned off again before X is made live, so the last check can succeed only because of X. One
    // growing input, by either flag, is enough.
    y->DataSet(y->currentDataSet)->SetMonitoring(false);
    x->DataSet(x->currentDataSet)->SetLive(true);
    EXPECT_TRUE(face.IsAnyInputGrowing());
}

// ---- The frame's time offset ----

// A time X over a Y data set made from a frame.
struct FrameCase {
    // An offset is expected when the owner asks for it, the group type is 8, 9 or 11 and the start
    // is not 0. Each case without an offset breaks just one of these conditions.
    bool ownerAsks;
    int dataGroupType;
    double frameStart;
    bool offsetAdded;
};

// Walks the upstream chain to its end instead of stopping at the first match, so that a second
// zero offset would be noticed.
int ZeroOffsetsUpstreamOf(ZDataInput& input)
{
    int count = 0;
    for (ZDataAdapter* adapter = input.GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream())
        count += adapter->GetAdapterType() == ZDataAdapterType::ZeroOffset ? 1 : 0;
    return count;
}

TEST_F(Bundle2DTest, AFrameRunGetsOneZeroOffsetOnItsTimeAxisWhenTheOwnerAsks)
{
    const FrameCase cases[] = {
        {false, 8, 2.5, false}, {true, 8, 2.5, true},     {true, 9, 2.5, true},
        {true, 11, -1.0, true}, {true, 4095, 2.5, false}, {true, 8, 0.0, false},
    };
    // One time column serves every case, so an offset must sit on the bundle's input and not on
    // the shared column.
    auto* time = Add(new InputTests::FakeMeasurement(ZDataSourceType::Time));
    time->currentDataSet = time->AddDataSet(4);
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "asks " << c.ownerAsks << ", group " << c.dataGroupType << ", start "
                                        << c.frameStart);
        // Set before the bundle is created and bound, so the choice is in place when the inputs
        // get their sources.
        owner.optionA = c.ownerAsks;
        auto* y = Add(new InputTests::FakeMeasurement());
        auto frame = TestSupport::MakeDataSet(TestSupport::CountingSegments({4}), nullptr, c.dataGroupType);
        frame->SetFrameStartValue(c.frameStart);
        // Hands the frame over to the column; the local pointer is empty afterwards and must not
        // be used again.
        y->currentDataSet = y->AdoptDataSet(std::move(frame));
        auto bundle = std::make_unique<ZDataBundle2D>(&owner);
        // Y comes first, so the frame is already known when the time axis is bound.
        bundle->SetInputSource(1, TokenOf(*y, y->currentDataSet));
        bundle->SetInputSource(0, TokenOf(*time, time->currentDataSet));
        ZDataInput& x = *bundle->GetXInput();
        ASSERT_EQ(ZeroOffsetsUpstreamOf(x), c.offsetAdded ? 1 : 0);
        if (c.offsetAdded) {
            const auto* offset =
                dynamic_cast<const ZAdapterOffset*>(x.FindAdapterOfType(ZDataAdapterType::ZeroOffset, true));
            ASSERT_NE(offset, nullptr);
            // The frame's start is subtracted, which moves it to time 0: a start of 2.5 needs an
            // offset of -2.5, and a start of -1.0 needs +1.0.
            EXPECT_DOUBLE_EQ(offset->GetOffset(), -c.frameStart);
        }
        // Changing the burst mode and binding X again are two more occasions to add an offset; the
        // count must not rise on either.
        bundle->SetBurstMode(1);
        bundle->SetInputSource(0, TokenOf(*time, time->currentDataSet));
        EXPECT_EQ(ZeroOffsetsUpstreamOf(x), c.offsetAdded ? 1 : 0) << "never a second one";
    }
}

TEST_F(Bundle2DTest, ANonTimeXGetsNoFrameOffset)
{
    // Everything else matches a case that gets an offset, with the owner asking, group type 9 and
    // start 2.5, so only the kind of X can explain the result.
    owner.optionA = true;
    auto* x = AddColumn(4);
    auto* y = Add(new InputTests::FakeMeasurement());
    auto frame = TestSupport::MakeDataSet(TestSupport::CountingSegments({4}), nullptr, 9);
    frame->SetFrameStartValue(2.5);
    y->currentDataSet = y->AdoptDataSet(std::move(frame));
    Bind(1, *y, y->currentDataSet);
    Bind(0, *x, x->currentDataSet);
    EXPECT_EQ(ZeroOffsetsUpstreamOf(*pair->GetXInput()), 0);
}

TEST_F(Bundle2DTest, ASnapshotOfAFrameRecordsTheFrameStart)
{
    ZDataBundle2D graph(&owner);
    graph.SetAlignmentMode(ZDataBundle::ByIndex);
    auto* time = Add(new InputTests::FakeMeasurement(ZDataSourceType::Time));
    auto* y = Add(new InputTests::FakeMeasurement());
    AddEditableDataSet(*time, 5);
    AddEditableDataSet(*y, 5);
    graph.SetInputSource(0, TokenOf(*time, time->currentDataSet));
    graph.SetInputSource(1, TokenOf(*y, y->currentDataSet));
    auto* frame = new InputTests::FakeFrameAdapter();
    // Rows 1 to 3 of the five are shown, both ends included, which is why the copy has three
    // samples.
    frame->first = 1;
    frame->last = 3;
    frame->SetFrameStartValue(1.5);
    // Added after the source is bound and before the changes are processed, so the alignment is
    // built on the frame's rows.
    graph.AddInputAdapter(1, frame);
    graph.ProcessPendingChanges();

    QUuid id;
    ASSERT_EQ(graph.TakeSnapshot(id, 4, QStringLiteral("%1 snap %2")), 0);
    auto* copy = dynamic_cast<ZDataSet*>(y->ZDataMeasurement::GetDataSet(id));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSampleCount(), 3u) << "the frame's rows";
    // The copy takes the start from the adapter. The data set it was made from must keep its own
    // value of 0.
    EXPECT_DOUBLE_EQ(copy->GetFrameStartValue(), 1.5);
    EXPECT_DOUBLE_EQ(y->DataSet(y->currentDataSet)->GetFrameStartValue(), 0.0) << "the recorded run is no frame";
}

// ---- Point entry ----

TEST_F(Bundle2DTest, PointListsOfDifferentLengthOrEmptyRecordNothing)
{
    PredictionColumn* x = nullptr;
    PredictionColumn* y = nullptr;
    BindPredictionPair(x, y);
    // Three X values against four Y values are refused as a whole; the three complete pairs are
    // not stored either.
    EXPECT_EQ(pair->AppendPoints(Values({1, 2, 3}), Values({1, 2, 3, 4})), CodeNumber(ZDataResultCode::InvalidValue));
    // Empty lists count as success but leave no undo group, so a later undo cannot land on an
    // entry without rows.
    EXPECT_EQ(pair->AppendPoints({}, {}), 0);
    EXPECT_EQ(pair->GetAppendUndoDepth(), 0);
    EXPECT_EQ(pair->GetXInput()->GetSampleCount(), 0u);
    EXPECT_EQ(pair->GetYInput()->GetSampleCount(), 0u);
}

TEST_F(Bundle2DTest, PointsGoOnlyIntoPredictionSets)
{
    auto* x = Add(new PredictionColumn());
    auto* y = AddColumn(3);
    Bind(0, *x, x->AddPredictionSet());
    // Y reads an ordinary data set. One unsuitable input is enough to refuse the point, and X gets
    // no row although its own set would take it.
    Bind(1, *y, y->currentDataSet);
    EXPECT_EQ(pair->AppendPoint(ZDataValue(1.0), ZDataValue(2.0)), CodeNumber(ZDataResultCode::InvalidOperation));
    EXPECT_EQ(pair->GetXInput()->GetSampleCount(), 0u);
    EXPECT_EQ(pair->GetAppendUndoDepth(), 0);
}

struct AppendCase {
    const char* name;
    // xRows and yRows are the rows each input should gain. independentX picks an index column for
    // X, and yRefuses makes Y turn the append down.
    bool independentX;
    bool yRefuses;
    int expectedCode;
    unsigned xRows;
    unsigned yRows;
    int undoDepth;
};

TEST_F(Bundle2DTest, AppendedPointsLandInTheInputsTheXColumnCalls)
{
    const AppendCase cases[] = {
        {"independent X", true, false, 0, 0, 2, 1},
        {"prediction X", false, false, 0, 2, 2, 1},
        // A refused Y must not leave X rows behind without an undo record.
        {"Y refuses", false, true, CodeNumber(ZDataResultCode::DataIsReadOnly), 0, 0, 0},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZDataBundle2D graph(&owner);
        auto* x = Add(new PredictionColumn(c.independentX ? ZDataSourceType::Index : ZDataSourceType::SensorMeasurement));
        auto* y = Add(new PredictionColumn());
        // Has to be set before the append. X could take the rows in this case, so its expected 0
        // shows that nothing of a failed append remains.
        y->refusing = c.yRefuses;
        graph.SetInputSource(0, TokenOf(*x, x->AddPredictionSet()));
        graph.SetInputSource(1, TokenOf(*y, y->AddPredictionSet()));
        ASSERT_NE(graph.GetYInput()->GetDataInfo(), nullptr);

        // X is judged by how much it grows, so a count it already has before the append does not
        // matter. With an index column X gains nothing while Y gains two rows.
        const unsigned xBefore = graph.GetXInput()->GetSampleCount();
        const int code = graph.AppendPoints(Values({1.0, 2.0}), Values({10.0, 20.0}));
        EXPECT_EQ(code, c.expectedCode);
        EXPECT_EQ(graph.GetXInput()->GetSampleCount() - xBefore, c.xRows);
        EXPECT_EQ(graph.GetYInput()->GetSampleCount(), c.yRows);
        EXPECT_EQ(graph.GetAppendUndoDepth(), c.undoDepth);
    }
}

TEST_F(Bundle2DTest, EachUndoRemovesOneEntryFromBothInputs)
{
    PredictionColumn* x = nullptr;
    PredictionColumn* y = nullptr;
    BindPredictionPair(x, y);
    ASSERT_EQ(pair->AppendPoint(ZDataValue(1.0), ZDataValue(10.0)), 0);
    // A second, separate append, so there are two undo entries of one row each.
    ASSERT_EQ(pair->AppendPoint(ZDataValue(2.0), ZDataValue(20.0)), 0);
    ASSERT_EQ(pair->GetXInput()->GetSampleCount(), 2u);
    ZDataValue row;
    ASSERT_EQ(pair->GetXInput()->GetDependentValue(1, row), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(row.ToDouble(), 2.0);

    // Takes back the latest entry from both inputs at once: 2 rows become 1, then 0.
    EXPECT_EQ(pair->UndoAppend(), 0);
    EXPECT_EQ(pair->GetXInput()->GetSampleCount(), 1u);
    EXPECT_EQ(pair->GetYInput()->GetSampleCount(), 1u);
    EXPECT_EQ(pair->UndoAppend(), 0);
    EXPECT_EQ(pair->GetXInput()->GetSampleCount(), 0u);
    EXPECT_EQ(pair->GetYInput()->GetSampleCount(), 0u);
    // There is nothing left to undo. The call still returns 0 and changes nothing.
    EXPECT_EQ(pair->UndoAppend(), 0);
    EXPECT_EQ(pair->GetYInput()->GetSampleCount(), 0u);
}

// ---- Prediction sets ----

TEST_F(Bundle2DTest, ANewPredictionSetIsNumberedByAProcessWideCounter)
{
    PredictionColumn* x = nullptr;
    PredictionColumn* y = nullptr;
    BindPredictionPair(x, y);
    // Binding the pair has already created prediction sets. Clearing the list leaves just the name
    // made by StartPredictionSet.
    y->madeNames.clear();
    pair->StartPredictionSet();

    // A second bundle with its own columns: if the number still goes up by one, the counter
    // belongs to neither bundle nor column.
    ZDataBundle2D other(&owner);
    auto* otherX = Add(new PredictionColumn());
    auto* otherY = Add(new PredictionColumn());
    other.SetInputSource(0, TokenOf(*otherX, otherX->AddPredictionSet()));
    other.SetInputSource(1, TokenOf(*otherY, otherY->AddPredictionSet()));
    otherY->madeNames.clear();
    other.StartPredictionSet();

    ASSERT_EQ(y->madeNames.size(), 1);
    ASSERT_EQ(otherY->madeNames.size(), 1);
    const QString first = y->madeNames.first();
    ASSERT_TRUE(first.startsWith(QStringLiteral("!Prediction Set #")));
    // The prefix is 17 characters long and the name ends in an exclamation mark, so "!Prediction
    // Set #5!" leaves "5". The actual number is not fixed, because tests that ran earlier in the
    // same process may have moved the counter on. A failed conversion gives 0, which the next
    // check catches.
    const int n = first.mid(17).chopped(1).toInt();
    EXPECT_GT(n, 0);
    EXPECT_EQ(otherY->madeNames.first(), QStringLiteral("!Prediction Set #%1!").arg(n + 1));

    // Both inputs read the new set, under one id.
    const ZData::IDataInfo* xSet = pair->GetXInput()->GetDataInfo();
    const ZData::IDataInfo* ySet = pair->GetYInput()->GetDataInfo();
    ASSERT_NE(xSet, nullptr);
    ASSERT_NE(ySet, nullptr);
    EXPECT_EQ(xSet->GetDataSetID(), ySet->GetDataSetID());
    EXPECT_EQ(ySet->GetDataGroupType(), 12);
    EXPECT_EQ(ySet->GetName(), first);
}

TEST_F(Bundle2DTest, OnlyASensorColumnsPredictionSetIsDeleted)
{
    // Undoing before anything was deleted must be harmless and leave the list empty.
    pair->UndoDeletePredictionSet();
    EXPECT_TRUE(pair->GetDeletedPredictionSets().isEmpty());

    auto* x = Add(new PredictionColumn());
    auto* y = Add(new PredictionColumn(ZDataSourceType::UserEnteredData));
    Bind(0, *x, x->AddPredictionSet());
    Bind(1, *y, y->AddPredictionSet());
    // Y's column holds user-entered data here, so the deletion is refused and nothing is recorded
    // that an undo could bring back.
    EXPECT_EQ(pair->DeletePredictionSet(), CodeNumber(ZDataResultCode::UnitializedStorage));
    EXPECT_TRUE(pair->GetDeletedPredictionSets().isEmpty());

    auto* sensor = Add(new PredictionColumn());
    const QUuid set = sensor->AddPredictionSet();
    // Rebinds only Y, now to a sensor column. The same call succeeds, which shows that Y's column
    // decides and that X plays no part.
    Bind(1, *sensor, set);
    EXPECT_EQ(pair->DeletePredictionSet(), 0);
    EXPECT_EQ(pair->GetDeletedPredictionSets(), QList<QUuid>({set}));
    pair->UndoDeletePredictionSet();
    EXPECT_TRUE(pair->GetDeletedPredictionSets().isEmpty());
}

TEST_F(Bundle2DTest, APredictionSetDeletedForGoodCannotBeBroughtBack)
{
    auto* x = Add(new PredictionColumn());
    auto* y = Add(new PredictionColumn());
    Bind(0, *x, x->AddPredictionSet());
    const QUuid older = y->AddPredictionSet();
    Bind(1, *y, older);
    ASSERT_EQ(pair->DeletePredictionSet(), 0);
    const QUuid newer = y->AddPredictionSet();
    Bind(1, *y, newer);
    ASSERT_EQ(pair->DeletePredictionSet(), 0);
    // Deleted sets are listed oldest first, so the newer one is at the end.
    ASSERT_EQ(pair->GetDeletedPredictionSets(), QList<QUuid>({older, newer}));

    // The column lets the newer set go, kept first, then for good.
    for (const bool kept : {true, false}) {
        ZData::ZDataSetDeletedEventArgs deleted(newer, y->DataSet(newer), kept);
        // Raised by hand in the column's place, first with the set kept and then without. The list
        // is checked after both, when the newer set must be gone and the older one untouched.
        y->ZDataSetDeleted.Raise(*y, deleted);
    }
    EXPECT_EQ(pair->GetDeletedPredictionSets(), QList<QUuid>({older}));
}

TEST_F(Bundle2DTest, TheLatestPointIsOnlyReadWhileDataAreCollected)
{
    auto* x = AddColumn(3);
    auto* y = AddColumn(3);
    Bind(0, *x, x->currentDataSet);
    Bind(1, *y, y->currentDataSet);
    // Given a value beforehand so that the refused read can be seen to clear both.
    ZDataValue xv(1.0);
    ZDataValue yv(1.0);
    // Both columns have three rows, so this state, and not a lack of data, is what makes the read
    // fail.
    ASSERT_EQ(repository->GetCollectionState(), 0);
    EXPECT_EQ(pair->GetLatestPoint(xv, yv), CodeNumber(ZDataResultCode::ValueNotFound));
    EXPECT_FALSE(xv.IsPresent());
    EXPECT_FALSE(yv.IsPresent());
}

TEST_F(Bundle2DTest, SnapshotsNeedAColumnThatIsNotAnAxis)
{
    auto* time = Add(new InputTests::FakeMeasurement(ZDataSourceType::Time));
    time->currentDataSet = time->AddDataSet(4);
    auto* index = Add(new InputTests::FakeMeasurement(ZDataSourceType::Index));
    index->currentDataSet = index->AddDataSet(4);
    Bind(0, *time, time->currentDataSet);
    Bind(1, *index, index->currentDataSet);
    // Starts as a valid id, so the check below proves that a refused snapshot resets it. A caller
    // must not count on its old id surviving.
    QUuid id = QUuid::createUuid();
    EXPECT_EQ(pair->TakeSnapshot(id, 1, QStringLiteral("%1 snap %2")), CodeNumber(ZDataResultCode::InvalidOperation));
    EXPECT_TRUE(id.isNull());
}

struct SnapshotCase {
    const char* name;
    // Decides both the type of the X column and whether a copy is expected there.
    bool xIsTime;
};

TEST_F(Bundle2DTest, ASnapshotCopiesWhatTheInputsShowUnderOneId)
{
    const SnapshotCase cases[] = {{"two columns", false}, {"against time", true}};
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZDataBundle2D graph(&owner);
        // Pairs the rows by number, so five rows in each column give five aligned rows and the
        // copy can be checked row by row.
        graph.SetAlignmentMode(ZDataBundle::ByIndex);
        auto* x = Add(new InputTests::FakeMeasurement(c.xIsTime ? ZDataSourceType::Time
                                                                 : ZDataSourceType::SensorMeasurement));
        auto* y = Add(new InputTests::FakeMeasurement());
        AddEditableDataSet(*x, 5);
        AddEditableDataSet(*y, 5);
        // Named before the snapshot, because the copy's name is built from it: %1 becomes "Run 1"
        // and %2 the number 1, giving "Run 1 snap 1".
        y->DataSet(y->currentDataSet)->SetName(QStringLiteral("Run 1"));
        graph.SetInputSource(0, TokenOf(*x, x->currentDataSet));
        graph.SetInputSource(1, TokenOf(*y, y->currentDataSet));
        graph.ProcessPendingChanges();
        ASSERT_EQ(graph.GetAlignedCount(), 5);

        QUuid id;
        // The id is filled in by the call. The 4 comes back as the group number of the copy.
        ASSERT_EQ(graph.TakeSnapshot(id, 4, QStringLiteral("%1 snap %2")), 0);
        ASSERT_FALSE(id.isNull());
        // The copies live in the column's own list of made data sets.
        auto* yCopy = dynamic_cast<ZDataSet*>(y->ZDataMeasurement::GetDataSet(id));
        ASSERT_NE(yCopy, nullptr);
        EXPECT_EQ(yCopy->GetDataGroupType(), 9);
        EXPECT_EQ(yCopy->GetDataGroupNumber(), 4);
        EXPECT_EQ(yCopy->GetName(), QStringLiteral("Run 1 snap 1"));
        ZDataValue value;
        EXPECT_EQ(yCopy->GetSampleCount(), 5u);
        // Row 3 of the copy must hold the same 30 as the source, so values are copied along with
        // the row count.
        ASSERT_EQ(yCopy->GetDependentValue(3, value), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(value.ToDouble(), 30.0);
        // The same id is looked up in X's column: a sensor column has its own copy there, a time
        // column has none.
        EXPECT_EQ(x->ZDataMeasurement::GetDataSet(id) != nullptr, !c.xIsTime) << "a time axis is not copied";
    }
}

}  // namespace

}  // namespace ZDataBundle2DTests
