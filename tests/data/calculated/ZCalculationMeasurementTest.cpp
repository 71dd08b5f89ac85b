/*
 * Drives a calculated column from its inputs to its written rows without a calculator or a real
 * data source. Tests hand the column a formula stub, give it an output data set with a bundle and
 * a synchronous thread, then raise the bundle's or the formula's events and read the rows back.
 * The formula doubles its input, or the row number when it has none, so expected values follow
 * from the row. Because the thread is synchronous, results can be checked right after Raise
 * returns. The fixture's column, formula and last attached bundle are shared by the helpers and
 * the test bodies.
 */
#include "data/bundles/base/BundleTestSupport.h"
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZCalculationThread.h"
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetTransaction.h"
#include "data/measurements/single/FakeSingleValueSource.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/DataSourceTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using CalculationTests::ScaleFormula;
using ZCalculationSupport::ZExpressionChangedEventArgs;

// A calculated column with a hand-wired output data set: a bundle the test
// feeds and a synchronous thread, so every order is written at once.
class CalculationColumn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The repository has to exist before the tests add input columns to it or attach a formula
        // whose inputs are looked up by id. The column under test is owned by the fixture and is
        // not added to the repository.
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        column = std::make_unique<ZCalculationMeasurement>(QUuid::createUuid());
        column->SetLongName(QStringLiteral("Temp x2"));
    }

    void TearDown() override
    {
        // The column goes first, while the repository with its input columns is still there.
        column.reset();
        ZDataRepository::Destroy();
    }

    // An output data set of rows counting points, wired with a bundle
    // (empty, or over the input column) and a synchronous thread.
    QUuid AddOutput(unsigned rows, InputTests::FakeMeasurement* input = nullptr, int indVarKind = 1)
    {
        QUuid id;
        column->CreateDataSet(id, QStringLiteral("Run 1"), 1, 1);
        ZDataSet* dataSet = column->GetDataSetByID(id);
        // The value -1.0 marks a row the formula has not written: twice a row number counted from
        // zero is never negative.
        for (unsigned i = 0; i < rows; ++i)
            dataSet->AppendPoint(ZDataValue(double(i)), ZDataValue(-1.0), true);
        // Ownership moves to the column below, so the fixture keeps a plain pointer to raise
        // events through. It refers to the latest output data set and must not be used once the
        // column has released that data set's calculation.
        auto testBundle = std::make_unique<BundleTests::TestBundle>(column.get());
        bundle = testBundle.get();
        // Without an input the bundle stays empty, and the test alone decides which row ranges are
        // announced through its events.
        if (input != nullptr)
            bundle->AddInput(ZDataToken(input->GetEUID(), input->currentDataSet, input->GetDataSourceType(), -1));
        // The value true makes the thread synchronous. With a background thread the checks
        // straight after Raise would race with the writing of the rows.
        column->AttachDataSetCalculation(id, std::move(testBundle),
                                         std::make_unique<ZCalculationThread>(true, column.get()), indVarKind, 0.5);
        return id;
    }

    InputTests::FakeMeasurement* AddInputColumn(int rows)
    {
        // The repository receives the raw pointer and no test deletes it; the returned pointer is
        // for use within the running test.
        auto* input = new InputTests::FakeMeasurement();
        input->currentDataSet = input->AddDataSet(rows);
        repository->AddDataSource(input);
        return input;
    }

    // Describes one formula input. A null data set id means that no particular data set is named,
    // which counts as a different token from the same column with a named data set.
    CalcInput InputOf(const QUuid& source, int inputIndex, const QUuid& dataSet = QUuid(), int unit = -1)
    {
        CalcInput input;
        input.sourceId = source;
        input.inputIndex = inputIndex;
        input.dataSetId = dataSet;
        input.unit = unit;
        return input;
    }

    // Connects the fixture's formula. Tests normally fill in the formula's inputs and settings
    // before this call, since the column reads them while attaching; later edits need a Rebuild or
    // a raised change event.
    void Attach()
    {
        column->SetExpression(&formula, true, false);
    }

    // Plays the part of a formula that reports its own change. It reaches the column only after
    // Attach, because the column starts listening to the formula's event there.
    void RaiseExpressionChange(int change, bool recalculate = false)
    {
        ZExpressionChangedEventArgs args(change, recalculate, false);
        formula.ExpressionChanged.Raise(formula, args);
    }

    unsigned Rows(const QUuid& id) const { return column->GetDataSetByID(id)->GetSampleCount(); }

    // Reads the stored dependent value of a row. The data set must exist, as the pointer is used
    // unchecked; tests assert the id or the row count first where that is in doubt.
    double Value(const QUuid& id, unsigned row) const
    {
        ZDataValue y;
        column->GetDataSetByID(id)->GetDependentValue(row, y);
        return y.GetStoredValue();
    }

    TestSupport::StagingFolder staging;
    ZDataRepository* repository = nullptr;
    // Declared before the column so that it is destroyed after it: the column keeps a pointer to
    // this object and does not own it.
    ScaleFormula formula;
    std::unique_ptr<ZCalculationMeasurement> column;
    // Borrowed from the column and replaced by each AddOutput call; null until the first one.
    BundleTests::TestBundle* bundle = nullptr;
};

TEST_F(CalculationColumn, AnswersAsACalculatedColumn)
{
    // Going through the interface checks what other code sees of the column, not just the members
    // of the concrete class.
    ZData::ICalculationMeasurement& face = *column;
    EXPECT_EQ(face.GetDataSourceType(), 1007);
    EXPECT_EQ(face.GetSourceKind(), 1);
    EXPECT_EQ(face.GetValueType(), 1);
    EXPECT_FALSE(face.IsUserEditable());
    EXPECT_TRUE(face.IsValid());
    EXPECT_TRUE(face.HasDataSets());
    EXPECT_TRUE(face.HasRecordedValues());
    EXPECT_TRUE(face.HasExpression());
    EXPECT_FALSE(face.DependsOnParameters());
    EXPECT_TRUE(face.TracksRuns());
    EXPECT_DOUBLE_EQ(face.GetResolution(), 1e-8);
    EXPECT_EQ(face.GetNumberFormatter().GetOutputFormatMode(), 1);
    EXPECT_EQ(face.GetNumberFormatter().GetFixedDecimals(), 2);
    EXPECT_EQ(face.GetNaturalIndependentVariableType(2), 1);
    EXPECT_EQ(face.GetIndependentVariableType(), 2);
    EXPECT_FALSE(face.IsLive());
    EXPECT_EQ(face.GetSamplePeriod(), 0.0);
    EXPECT_EQ(face.GetMeasurementName(), QStringLiteral("Temp x2"));
    EXPECT_EQ(face.GetDataEdit(QUuid()), nullptr);
    // Starts as true so that the later check proves the call writes false into it.
    bool second = true;
    EXPECT_FALSE(face.QueryErrorState(second));
    EXPECT_FALSE(second);
    // A non-null id goes in, so a null id afterwards shows that the column cleared it: its own
    // independent variable comes from no other column.
    QUuid source = QUuid::createUuid();
    EXPECT_EQ(face.GetIndependentVariable(source), 2);
    EXPECT_TRUE(source.isNull());
}

TEST_F(CalculationColumn, NamesItselfToItsBundles)
{
    EXPECT_EQ(column->GetOwnerName(), QStringLiteral("ZCalculationMeasurement Temp x2"));
    EXPECT_FALSE(column->OwnerOptionA());
    EXPECT_FALSE(column->OwnerOptionB(QUuid::createUuid()));
}

// The count runs 1, 2, then 1, 0, -1 as the brackets close. From -1 the next BeginUpdate brings it
// to 0 and still suspends, so suspension cannot be derived from a count above zero; the closing
// EndUpdate returns to -1 and lifts it.
TEST_F(CalculationColumn, UpdateBracketsNestAndMayGoBelowZero)
{
    column->BeginUpdate();
    column->BeginUpdate();
    EXPECT_EQ(column->EndUpdate(), 1);
    EXPECT_TRUE(column->IsUpdateSuspended());
    EXPECT_EQ(column->EndUpdate(), 0);
    EXPECT_FALSE(column->IsUpdateSuspended());
    EXPECT_EQ(column->EndUpdate(), -1);
    EXPECT_FALSE(column->IsUpdateSuspended());
    column->BeginUpdate();
    EXPECT_TRUE(column->IsUpdateSuspended()) << "suspended although the count is not above zero";
    EXPECT_EQ(column->EndUpdate(), -1);
    EXPECT_FALSE(column->IsUpdateSuspended());
}

TEST_F(CalculationColumn, AFormulaOverAOneModelRangeWithoutStepIsNotValid)
{
    formula.rangeWithoutStep = true;
    Attach();
    EXPECT_FALSE(column->IsValid());
    // Detaching the formula must also take away its verdict, since a column without a formula
    // counts as valid.
    column->SetExpression(nullptr, false, false);
    EXPECT_TRUE(column->IsValid());
}

TEST_F(CalculationColumn, TheRowIndexSettingMakesTheRowNumberTheIndependentVariable)
{
    Attach();
    const QUuid id = AddOutput(0, nullptr, 1);
    QUuid source = QUuid::createUuid();
    EXPECT_EQ(column->GetDataSetIndependentVariable(id, source), 1);
    // Changing the stub's setting alone tells the column nothing; the raised SettingsChanged makes
    // it read the setting again. The data set's answer then moves from the kind given to
    // AddOutput, 1, to 2, and the source id is cleared.
    formula.usesTM = true;
    RaiseExpressionChange(ZCalculationSupport::SettingsChanged);
    EXPECT_TRUE(column->IsRowIndexed());
    source = QUuid::createUuid();
    EXPECT_EQ(column->GetDataSetIndependentVariable(id, source), 2);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(column->GetIndependentVariableType(), 2);
}

TEST_F(CalculationColumn, AFormulaOfConstantsYieldsExactlyRowZero)
{
    auto* constant = new TestSupport::FakeSingleValueSource();
    constant->SetValue(ZDataValue(4.0));
    repository->AddDataSource(constant);
    formula.inputs = {InputOf(constant->GetEUID(), -2)};
    // Attaching plans the one data set such a formula has and computes it
    // on a synchronous thread: no input to wait for.
    Attach();
    const QUuid id = column->GetCurrentDataSetID();
    ASSERT_FALSE(id.isNull());
    ASSERT_NE(column->GetDataSetThread(id), nullptr);
    EXPECT_TRUE(column->GetDataSetThread(id)->IsSynchronous());
    // The constant is no bundle input, so no data event would ever start the calculation. Its one
    // result is 4.0 times two, written to row 0 by the attaching itself.
    EXPECT_EQ(column->GetDataSetBundle(id)->GetInputCount(), 0);
    ASSERT_EQ(Rows(id), 1u);
    EXPECT_DOUBLE_EQ(Value(id, 0), 8.0);
    EXPECT_EQ(formula.EvaluatedRows(), (QVector<int>{0}));
}

// The event announces rows 0 to 5. A smoothing width of 2 means that the two following rows depend
// on them as well, so 6 and 7 are computed after them. Each row appears once in the list, and row
// 7 holds 2 x 7 = 14.
TEST_F(CalculationColumn, ChangedRowsAreComputedOnceAndTheirWindowAfterThem)
{
    formula.smoothingWidth = 2;
    Attach();
    const QUuid id = AddOutput(8);
    ZData::ZBundleDataChangedEventArgs change(0, 5, 5, 1, 2, 0, false);
    bundle->DataChanged.Raise(*bundle, change);
    EXPECT_EQ(formula.EvaluatedRows(), (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_DOUBLE_EQ(Value(id, 7), 14.0);
}

// Three reasons to ignore an event, tried in turn: the suppressed flag, a change kind the column
// does not act on, and a column that is being deleted. The thread is synchronous, so any order
// queued by mistake would already show in the evaluated rows.
TEST_F(CalculationColumn, SuppressedChangesAndAClosingColumnQueueNothing)
{
    Attach();
    AddOutput(8);
    ZData::ZBundleDataChangedEventArgs suppressed(0, 5, 5, 1, 2, 0, true);
    bundle->DataChanged.Raise(*bundle, suppressed);
    ZData::ZBundleDataChangedEventArgs ignoredKind(0, 5, 5, 1, 3, 0, false);
    bundle->DataChanged.Raise(*bundle, ignoredKind);
    // This step comes last because the mark stays for the rest of the test. The event after it has
    // kind 8, which does write rows in an open column.
    column->MarkBeingDeleted();
    ZData::ZBundleDataChangedEventArgs appended(0, 5, 5, 1, 8, 0, false);
    bundle->DataChanged.Raise(*bundle, appended);
    EXPECT_TRUE(formula.EvaluatedRows().isEmpty());
}

// The output starts empty and the event announces input rows 0 to 3, so the calculation has to
// append four rows. Row 3 reads 30 from the input and stores 60.
TEST_F(CalculationColumn, AppendedRowsOfTheBundleInputAreWritten)
{
    InputTests::FakeMeasurement* input = AddInputColumn(4);
    formula.inputs = {InputOf(input->GetEUID(), 0)};
    Attach();
    const QUuid id = AddOutput(0, input);
    ZData::ZBundleDataChangedEventArgs appended(0, 3, 3, 1, 8, 0, false);
    bundle->DataChanged.Raise(*bundle, appended);
    ASSERT_EQ(Rows(id), 4u);
    // The input's values are ten times the row.
    EXPECT_DOUBLE_EQ(Value(id, 3), 60.0);
}

// Row 0 becomes 2 x 0 = 0, while row 1 keeps its -1.0 marker. This shows that the order covers row
// 0 alone when the bundle has no input to supply a longer range.
TEST_F(CalculationColumn, RecomputeQueuesRowZeroAsOneRecomputeOrder)
{
    Attach();
    const QUuid id = AddOutput(3);
    column->RecomputeDataSet(id);
    EXPECT_EQ(formula.EvaluatedRows(), (QVector<int>{0}));
    EXPECT_DOUBLE_EQ(Value(id, 0), 0.0);
    EXPECT_DOUBLE_EQ(Value(id, 1), -1.0);
}

// The old rows are dropped at once and the data set stays busy, as nothing has been computed for
// it yet when the call returns.
TEST_F(CalculationColumn, RestartEmptiesTheDataSetAndMarksItBusy)
{
    Attach();
    const QUuid id = AddOutput(3);
    column->RestartDataSetCalculation(id, false);
    EXPECT_EQ(Rows(id), 0u);
    EXPECT_TRUE(column->GetDataSetByID(id)->IsCalculationBusy());
}

// Once the data set is deleted, neither a bundle nor a thread may be left that could still write
// into it. Undeleting returns the data set with its three rows.
TEST_F(CalculationColumn, DeletingADataSetReleasesItsCalculationFirst)
{
    Attach();
    const QUuid id = AddOutput(3);
    column->DeleteDataSet(id, true);
    EXPECT_EQ(column->GetDataSetBundle(id), nullptr);
    EXPECT_EQ(column->GetDataSetThread(id), nullptr);
    column->UndeleteDataSet(id);
    ASSERT_NE(column->GetDataSetByID(id), nullptr);
    EXPECT_EQ(Rows(id), 3u) << "a data set kept for undelete keeps its values";
}

// The two ways of creation differ in whether the values can be had again. A group type of 9 with
// ready storages holds values no formula would reproduce, so it is kept in full.
TEST_F(CalculationColumn, CreatedDataSetsAreTransientAndSnapshotsStoredInFull)
{
    QUuid created;
    column->CreateDataSet(created, QStringLiteral("Made"), 1, 1);
    EXPECT_EQ(column->GetCalcDataType(created), ZCalculationMeasurement::Transient);
    IDataStorage* independent = TestSupport::NumberStorage({0.0});
    IDataStorage* dependent = TestSupport::NumberStorage({1.0});
    QUuid snapshot;
    column->CreateDataSetWithStorages(snapshot, 9, 1, QUuid::createUuid(), QStringLiteral("Snap"), 1, false,
                                      independent, dependent, QString());
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_EQ(column->GetCalcDataType(snapshot), ZCalculationMeasurement::StoredInFull);
}

TEST_F(CalculationColumn, PendingEditsWaitUntilTheRecomputedRowsReachThem)
{
    const QUuid id = AddOutput(5);
    ZDataSet* dataSet = column->GetDataSetByID(id);
    // The edits come from a separate data set of ten rows, where rows 7 and 8 can be excluded.
    // TakeTransactions moves them into the holder, as if they had been loaded before the output
    // was long enough.
    auto edited = TestSupport::MakeDataSet(TestSupport::CountingSegments({10}));
    QUuid transaction;
    ASSERT_EQ(edited->ExcludeRange(transaction, 7, 8, false), ZDataResultCode::NoError);
    auto holder = std::make_unique<ZDataSetTransactions>();
    edited->TakeTransactions(*holder);
    column->SetPendingTransactions(id, std::move(holder));

    // Five rows end at row 4, short of the edit's last row 8, so the edits stay pending. After
    // rows 5 to 9 are appended the next completed order applies them.
    EXPECT_FALSE(column->OnWorkOrderCompleted(bundle, dataSet, 0, 4));
    EXPECT_TRUE(column->HasPendingTransactions());
    for (unsigned i = 5; i < 10; ++i)
        dataSet->AppendPoint(ZDataValue(double(i)), ZDataValue(0.0), true);
    EXPECT_TRUE(column->OnWorkOrderCompleted(bundle, dataSet, 5, 9));
    EXPECT_FALSE(column->HasPendingTransactions());
    EXPECT_TRUE(dataSet->HasExcludedValues());
    // A missing data set gives false, whereas an existing one with nothing pending gives true.
    EXPECT_FALSE(column->OnWorkOrderCompleted(bundle, nullptr, 0, 0));
    EXPECT_TRUE(column->OnWorkOrderCompleted(bundle, dataSet, 0, 0));
}

// Six inputs reduce to three tokens: the repeated sensor is merged, the null id and the id unknown
// to the repository are dropped, and the sensor's named data set counts separately. The second
// argument decides whether the user-entered column is listed too.
TEST_F(CalculationColumn, CollectsEachInputTokenOnceAndNoNullColumn)
{
    InputTests::FakeMeasurement* sensor = AddInputColumn(3);
    auto* other = new InputTests::FakeMeasurement(ZDataSourceType::UserEnteredData);
    other->currentDataSet = other->AddDataSet(2);
    repository->AddDataSource(other);
    const QUuid named = sensor->AddDataSet(2);
    formula.inputs = {InputOf(sensor->GetEUID(), 0), InputOf(sensor->GetEUID(), 1), InputOf(other->GetEUID(), 2),
                      InputOf(QUuid(), 3), InputOf(QUuid::createUuid(), 4), InputOf(sensor->GetEUID(), 5, named)};
    Attach();

    QList<ZDataToken> sensors;
    column->CollectSourceTokens(false, false, sensors);
    ASSERT_EQ(sensors.size(), 2);
    EXPECT_EQ(sensors[0].GetEUID(), sensor->GetEUID());
    EXPECT_EQ(sensors[1].GetDataSetID(), named);

    QList<ZDataToken> all;
    column->CollectSourceTokens(false, true, all);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1].GetEUID(), other->GetEUID());
    EXPECT_EQ(all[2].GetDataSetID(), named);
    column->CollectSourceTokens(false, true, all);
    EXPECT_EQ(all.size(), 3) << "tokens already listed are not listed again";
}

// With the first argument true, the inner calculated column is replaced by the sensor it depends
// on. With it false and the second true, the inner column itself is the token.
TEST_F(CalculationColumn, CollectsThroughAnotherCalculatedColumn)
{
    InputTests::FakeMeasurement* sensor = AddInputColumn(3);
    ScaleFormula innerFormula;
    innerFormula.inputs = {InputOf(sensor->GetEUID(), 0)};
    auto* inner = new ZCalculationMeasurement(QUuid::createUuid());
    repository->AddDataSource(inner);
    inner->SetExpression(&innerFormula, true, false);
    formula.inputs = {InputOf(inner->GetEUID(), 0)};
    Attach();

    QList<ZDataToken> through;
    column->CollectSourceTokens(true, false, through);
    ASSERT_EQ(through.size(), 1);
    EXPECT_EQ(through[0].GetEUID(), sensor->GetEUID());
    QList<ZDataToken> direct;
    column->CollectSourceTokens(false, true, direct);
    ASSERT_EQ(direct.size(), 1);
    EXPECT_EQ(direct[0].GetEUID(), inner->GetEUID());
    // The inner column lives in the repository until TearDown, but its formula is a local that
    // ends with this test, so it has to be detached here.
    inner->SetExpression(nullptr, false, false);
}

TEST_F(CalculationColumn, TheSamplePeriodNeedsEveryNamedDataSet)
{
    InputTests::FakeMeasurement* sensor = AddInputColumn(3);
    const QUuid even = sensor->AddEvenDataSet(5, 0.25);
    formula.inputs = {InputOf(sensor->GetEUID(), 0, even)};
    Attach();
    EXPECT_DOUBLE_EQ(column->GetSamplePeriod(), 1.0);
    // The second input names a data set the sensor does not have. One unresolved name is enough to
    // make the period 0, even though the first input still has one.
    formula.inputs = {InputOf(sensor->GetEUID(), 0, even), InputOf(sensor->GetEUID(), 1, QUuid::createUuid())};
    // The inputs were changed behind the column's back, so it has to read them again before it is
    // asked.
    column->Rebuild(false);
    EXPECT_EQ(column->GetSamplePeriod(), 0.0);
}

TEST_F(CalculationColumn, AnInputUnitMovesOnlyWithinItsUnitGroup)
{
    struct Case {
        int dependencyUnit;
        int oldUnit;
        int newUnit;
        bool moves;
    };
    // The high byte tells the units apart here: 0x0201 and 0x0203 share 0x02, so the first case
    // moves. The second would leave for 0x03. In the third the new unit fits, but the reported old
    // unit does not belong with the dependency's.
    const Case cases[] = {{0x0201, 0x0201, 0x0203, true}, {0x0201, 0x0201, 0x0301, false},
                          {0x0201, 0x0301, 0x0203, false}};
    InputTests::FakeMeasurement* sensor = AddInputColumn(3);
    for (const Case& c : cases) {
        // The formula stub is shared by the rounds, so its record is emptied to keep an earlier
        // move out of the comparison.
        formula.unitChanges.clear();
        formula.inputs = {InputOf(sensor->GetEUID(), 0, QUuid(), c.dependencyUnit)};
        Attach();
        column->Rebuild(false);
        AddOutput(0, sensor);
        ZData::ZInputUnitChangedEventArgs args(0, c.oldUnit, c.newUnit);
        bundle->InputDisplayUnitChanged.Raise(*bundle, args);
        // The stub records the input index followed by the new unit, so one move gives two
        // entries.
        const QVector<int> expected = c.moves ? QVector<int>{0, c.newUnit} : QVector<int>();
        EXPECT_EQ(formula.unitChanges, expected);
        EXPECT_EQ(column->GetDependencies().front().unit, c.moves ? c.newUnit : c.dependencyUnit);
    }
}

TEST_F(CalculationColumn, ANewFormulaStopsTheOldOnesCalculations)
{
    Attach();
    const QUuid id = AddOutput(2);
    ScaleFormula replacement;
    column->SetExpression(&replacement, false, false);
    EXPECT_EQ(column->GetDataSetBundle(id), nullptr);
    EXPECT_EQ(column->GetExpression(), &replacement);
    // The replacement is destroyed at the end of this body, before TearDown deletes the column
    // that points to it.
    column->SetExpression(nullptr, false, false);
}

// Notes what the column answers to IsBusy while each value is written.
class BusyWatch final : public ZEventHandlerHost {
public:
    // Subscribes to the data set's change event. The event is raised in the middle of a write, the
    // one moment at which a synchronous order can be seen as busy from outside.
    BusyWatch(ZDataSet& dataSet, const ZCalculationMeasurement& column) : m_column(column)
    {
        dataSet.DataSetChanged.AddHandler(
            ZTwoArgDelegate<BusyWatch, BusyWatch, ZDataSet&, ZData::ZDataChangedEventArgs&>(this,
                                                                                            &BusyWatch::OnChanged));
    }

    QVector<bool> answers;

private:
    void OnChanged(ZDataSet&, ZData::ZDataChangedEventArgs&) { answers << m_column.IsBusy(); }

    const ZCalculationMeasurement& m_column;
};

TEST_F(CalculationColumn, IsBusyExactlyWhileALiveOrderIsWrittenIntoTheCurrentDataSet)
{
    EXPECT_FALSE(column->IsBusy()) << "no data set";
    InputTests::FakeMeasurement* input = AddInputColumn(4);
    formula.inputs = {InputOf(input->GetEUID(), 0)};
    Attach();
    // The hand-made output data set is the current one of its group.
    column->SetDataGroup(ZDataMeasurement::CreatedGroupType);
    const QUuid id = AddOutput(0, input);
    ASSERT_EQ(column->GetCurrentDataSetID(), id);
    BusyWatch watch(*column->GetDataSetByID(id), *column);
    for (const bool live : {true, false}) {
        watch.answers.clear();
        bundle->SetLiveData(live);
        ZData::ZBundleDataChangedEventArgs appended(0, 3, 3, 1, 8, 0, false);
        bundle->DataChanged.Raise(*bundle, appended);
        // Needed before the comparison: with no answers recorded, both vectors would be empty and
        // equal, and the test would pass without having seen a write.
        ASSERT_FALSE(watch.answers.isEmpty()) << "live " << live;
        EXPECT_EQ(watch.answers, QVector<bool>(watch.answers.size(), live)) << "live " << live;
        EXPECT_FALSE(column->IsBusy()) << "after the write, live " << live;
    }
}

}  // namespace
