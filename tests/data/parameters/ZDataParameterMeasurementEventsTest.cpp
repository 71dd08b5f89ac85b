/*
 * Checks how a parameter column follows changes in the store and what it announces about them. The
 * tests write values through `m` or change trials and runs through the repository, then compare
 * the column's answers with a ColumnLog that has recorded its events as text. ColumnEventsTest
 * starts with two trials, three runs and an empty run parameter, and the log subscribes only after
 * that, so it holds nothing from the setup. TrialColumnEventsTest builds its own trial column to
 * follow one trial through deletion and restoring.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "core/events/ZDelegate.h"
// The user-entered column's face declares the same type-change record: this
// file must compile with both faces in view.
#include "data/inputs/ZDataInputSources.h"
#include "data/parameters/ZDataParameterMeasurement.h"
#include "data/sources/ZDataSourceEventArgs.h"

#include <memory>
#include <type_traits>

namespace TestSupport {
namespace {

// The type, decimals and trial events of one column, as text.
class ColumnLog final : public ZEventHandlerHost {
public:
    explicit ColumnLog(ZDataParameterMeasurement& column)
    {
        // The delegates are bound to this object, so the log has to be taken down before the
        // column whose events it is attached to.
        column.ZDataTypeChanged.AddHandler(
            ZTwoArgDelegate<ColumnLog, ColumnLog, ZData::IDataParameterReferenceMeasurementAccess&,
                            ZData::ZDataTypeChangedEventArgs&>(this, &ColumnLog::OnType));
        column.NumberFormatterChanged.AddHandler(
            ZTwoArgDelegate<ColumnLog, ColumnLog, ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs&>(
                this, &ColumnLog::OnFormat));
        using Trial = ZTwoArgDelegate<ColumnLog, ColumnLog, ZData::ITrialMeasurement&, ZData::TrialEventArgs&>;
        // Five events share one signature and therefore one delegate alias. Inside this
        // constructor the alias `Trial` hides the member function of the same name.
        column.TrialCreatedEvent.AddHandler(Trial(this, &ColumnLog::OnCreated));
        column.TrialDeleteChangingEvent.AddHandler(Trial(this, &ColumnLog::OnDeleting));
        column.TrialDeleteChangedEvent.AddHandler(Trial(this, &ColumnLog::OnDeleted));
        column.TrialRowChangedEvent.AddHandler(Trial(this, &ColumnLog::OnUndeleted));
        column.TrialRunDeleteChangedEvent.AddHandler(Trial(this, &ColumnLog::OnRunRemoved));
    }

    QStringList types;
    QStringList decimals;
    QStringList trials;
    // Filled together with `trials`, so equal positions belong to the same event. The log does not
    // own these pointers; tests use them to see whether an info is the same object as before.
    QList<ZData::IDataInfo*> infos;

private:
    void OnType(ZData::IDataParameterReferenceMeasurementAccess&, ZData::ZDataTypeChangedEventArgs& a)
    {
        // Old type, then new type: "0>1" is the first change of a column that had no values.
        types.append(QStringLiteral("%1>%2").arg(a.oldType).arg(a.newType));
    }
    void OnFormat(ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs& a)
    {
        decimals.append(QString::number(a.newFormatter.GetFixedDecimals()));
    }
    void Trial(const char* kind, const ZData::TrialEventArgs& a)
    {
        // Kind, trial number and flag, so "deleted 1 1" is trial 1 with the flag set and
        // "undeleted 1 0" the same trial with it cleared.
        trials.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(a.trialNumber).arg(a.flag));
        infos.append(a.trialInfo);
    }
    void OnCreated(ZData::ITrialMeasurement&, ZData::TrialEventArgs& a) { Trial("added", a); }
    void OnDeleting(ZData::ITrialMeasurement&, ZData::TrialEventArgs& a) { Trial("deleting", a); }
    void OnDeleted(ZData::ITrialMeasurement&, ZData::TrialEventArgs& a) { Trial("deleted", a); }
    void OnUndeleted(ZData::ITrialMeasurement&, ZData::TrialEventArgs& a) { Trial("undeleted", a); }
    void OnRunRemoved(ZData::ITrialMeasurement&, ZData::TrialEventArgs& a) { Trial("run-removed", a); }
};

// A parameter column's type notice and a keyed-in column's reach one handler.
static_assert(std::is_same_v<decltype(ZData::IDataParameterReferenceMeasurementAccess::ZDataTypeChanged),
                             ZEvent<ZData::IDataParameterReferenceMeasurementAccess&, ZData::ZDataTypeChangedEventArgs&>>);
static_assert(std::is_same_v<decltype(ZData::IUserEnteredDataMeasurement::ZDataTypeChanged),
                             ZEvent<ZData::IUserEnteredDataMeasurement&, ZData::ZDataTypeChangedEventArgs&>>);

class ColumnEventsTest : public ParameterColumnTest {
protected:
    void SetUp() override
    {
        ParameterColumnTest::SetUp();
        // Runs 1 and 2 belong to trial 1 and run 3 to trial 2; the row lists expected below rest
        // on this. In `runs` the index is one less than the run number.
        runs = AddTwoTrialsOfThreeRuns();
        colour = AddRunParameter();
        column = std::make_unique<ZDataParameterMeasurement>(1, colour);
        // Created last because it subscribes to the column, which in turn needs the id of its
        // parameter.
        log = std::make_unique<ColumnLog>(*column);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the log goes while the column it listens to still exists, and the
        // column goes before the fixture beneath it is taken down.
        log.reset();
        column.reset();
        ParameterColumnTest::TearDown();
    }
    bool NumericBitSet() const
    {
        // Starting from 0 makes a failed lookup read as "not numeric". In the tests, the bit is
        // set while the column's value type is 1 and clear while it is 2.
        int attributes = 0;
        m->GetDataParameterAttributes(colour, attributes);
        return (attributes & 0x400) != 0;
    }

    QList<QUuid> runs;
    QUuid colour;
    std::unique_ptr<ZDataParameterMeasurement> column;
    std::unique_ptr<ColumnLog> log;
};

// One value written to a run, and what the column says afterwards.
struct TypeStep {
    uint run;
    const char* value;
    int valueType;
    bool numericBit;
    // The whole log up to and including this step, not just what the step added; a repeated text
    // therefore means that no event was raised.
    const char* typeEvents;
};

TEST_F(ColumnEventsTest, TheValueTypeFollowsTheValues)
{
    // One text value is enough to make the column type 2. After "abc" and "x", replacing "abc"
    // with "3" changes nothing because run 1 still holds "x"; only "4" in run 1 removes the last
    // text and brings type 1 back.
    const TypeStep steps[] = {
        {1, "1", 1, true, "0>1"},
        {2, "2", 1, true, "0>1"},
        {3, "abc", 2, false, "0>1 1>2"},
        {1, "x", 2, false, "0>1 1>2"},
        {3, "3", 2, false, "0>1 1>2"},
        {1, "4", 1, true, "0>1 1>2 2>1"},
    };
    for (const TypeStep& step : steps) {
        m->SetRunParameterValueByRunNumber(step.run, colour, QString::fromLatin1(step.value));
        EXPECT_EQ(column->GetValueType(), step.valueType) << step.value;
        EXPECT_EQ(NumericBitSet(), step.numericBit) << step.value;
        EXPECT_EQ(log->types.join(' '), QLatin1String(step.typeEvents)) << step.value;
    }
}

TEST_F(ColumnEventsTest, DeletingTheRunWithTheTextValueMakesTheColumnNumericAgain)
{
    m->SetRunParameterValueByRunNumber(1, colour, QStringLiteral("1"));
    m->SetRunParameterValueByRunNumber(2, colour, QStringLiteral("abc"));
    ASSERT_EQ(column->GetValueType(), 2);
    // Index 1 is run 2, the one holding "abc". Its deletion leaves "1" as the only value, so the
    // type has to be worked out again although no value was written.
    m->SetRunDeleted(runs[1], true);
    EXPECT_EQ(column->GetValueType(), 1);
    EXPECT_EQ(log->types.join(' '), QStringLiteral("0>1 1>2 2>1"));
    EXPECT_EQ(log->trials, QStringList{QStringLiteral("run-removed 1 1")});
    ZDataSet* first = column->GetDataSetByID(m->GetTrialIDForTrialNumber(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Rows(*first), QStringList{"1:1"});
    // Run 3 has no value but keeps its row; only the deleted run disappears.
    EXPECT_EQ(Rows(*column->GetAcrossRunsDataSet()), (QStringList{"1:1", "3:3"}));
}

// One value written to run 1, and the fixed decimals afterwards.
struct DecimalsStep {
    const char* value;
    int decimals;
};

TEST_F(ColumnEventsTest, AutomaticDecimalsFollowTheValues)
{
    m->SetRunParameterValueByRunNumber(2, colour, QStringLiteral("1.5"));
    EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 1);
    // The column shows as many decimals as its most precise value needs. Run 2 holds 1.5
    // throughout, so "2" in run 1 gives 1 and not 0, while "2.125" gives 3 and "7.25" gives 2.
    const DecimalsStep steps[] = {{"2.125", 3}, {"2", 1}, {"7.25", 2}};
    for (const DecimalsStep& step : steps) {
        m->SetRunParameterValueByRunNumber(1, colour, QString::fromLatin1(step.value));
        EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), step.decimals) << step.value;
    }
    EXPECT_EQ(log->decimals.join(' '), QStringLiteral("1 3 1 2"));
    EXPECT_TRUE(column->IsAutoDetectNumberFormat());

    // Setting a format ends the automatic mode even when it is the one already in use. The five
    // decimals of 1.12345 then leave the format at 2.
    column->SetNumberFormatter(column->GetNumberFormatter());
    m->SetRunParameterValueByRunNumber(1, colour, QStringLiteral("1.12345"));
    EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 2) << "a manual format stays";
}

TEST_F(ColumnEventsTest, MovingARunRewritesBothTrialsDataSets)
{
    repository->MoveRunToTrial(2, 2);
    ZDataSet* first = column->GetDataSetByID(m->GetTrialIDForTrialNumber(1));
    ZDataSet* second = column->GetDataSetByID(m->GetTrialIDForTrialNumber(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Rows(*first), QStringList{"1:1"});
    QStringList moved = Rows(*second);
    // The order of rows within the receiving trial is not part of this test, so they are sorted
    // before the comparison.
    moved.sort();
    EXPECT_EQ(moved, (QStringList{"2:2", "3:3"}));
    // Still three samples across all runs: the move neither dropped run 2 nor counted it twice.
    EXPECT_EQ(column->GetAcrossRunsDataSet()->GetSampleCount(), 3u);
}

TEST_F(ColumnEventsTest, ANewTrialGetsItsDataSetAndIsAnnounced)
{
    AddTrial(3);
    ZDataSet* third = column->GetDataSetByID(m->GetTrialIDForTrialNumber(3));
    ASSERT_NE(third, nullptr);
    // The trial has no runs, so its data set exists but is empty, while the list across runs shows
    // a placeholder row for it.
    EXPECT_EQ(third->GetSampleCount(), 0u);
    EXPECT_EQ(Rows(*column->GetAcrossRunsDataSet()).last(), QStringLiteral("0:t3"));
    EXPECT_EQ(log->trials, QStringList{QStringLiteral("added 3 0")});
}

TEST_F(ColumnEventsTest, ARecordedRunGetsItsInfoAndJoinsTheCurrentTrial)
{
    repository->SetCurrentTrial(2);
    const QUuid run = AddRun(4, 2);
    column->SetRecordingState(run, 1, 4, 1, 0.0, false, 0.0, true);
    // The recorded run must be found under group 1 and number 4, with the run's own id as the data
    // set id.
    ZData::IDataInfo* info = column->FindDataSetByGroup(1, 4);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetDataSetID(), run);
    EXPECT_EQ(Rows(*column->GetDataSetByID(m->GetTrialIDForTrialNumber(2))), (QStringList{"3:3", "4:4"}));

    column->DeleteDataSet(run, true);
    // The info is kept but can no longer be looked up until the run is undeleted; comparing
    // pointers afterwards proves that no replacement was made.
    EXPECT_EQ(column->FindDataSetByGroup(1, 4), nullptr);
    column->UndeleteDataSet(run);
    EXPECT_EQ(column->FindDataSetByGroup(1, 4), info) << "a kept info comes back";
}

// Starts without the trials and runs that ColumnEventsTest adds, so the test can create trial 1
// itself.
class TrialColumnEventsTest : public ParameterColumnTest {};

TEST_F(TrialColumnEventsTest, ATrialDeletedWithKeepGetsItsOwnInfoBack)
{
    const QUuid first = AddTrial(1);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(1, dose, QStringLiteral("3"));
    ZDataParameterMeasurement column(2048, dose);
    ColumnLog log(column);
    ZData::ITrialInfo* info = column.GetTrialInfo(first);
    ASSERT_NE(info, nullptr);

    // With true, the trial can be restored. The column hides its info in the meantime and must
    // give back the same object, not an equal one.
    repository->DeleteTrial(1, true);
    EXPECT_EQ(column.GetTrialInfo(first), nullptr);
    repository->RestoreTrial(first);
    EXPECT_EQ(column.GetTrialInfo(first), info);
    EXPECT_EQ(log.trials, (QStringList{"deleting 1 1", "deleted 1 1", "undeleted 1 0"}));
    EXPECT_EQ(log.infos.last(), static_cast<ZData::IDataInfo*>(info));

    EXPECT_EQ(Rows(*column.GetAcrossTrialsDataSet()), QStringList{"1:1"});

    repository->DeleteTrial(1, false);
    EXPECT_EQ(column.GetTrialInfo(first), nullptr);
    // The store forgets a trial deleted for good; the column still answers
    // a restore notice with an info of its own.
    ZData::TrialEventArgs restored(first, 1, nullptr, false);
    // Raised by hand, because the trial was deleted with false and the store no longer knows it.
    // The event carries a null info, so the one that reaches the log must come from the column.
    repository->TrialRestored.Raise(*repository, restored);
    ASSERT_NE(log.infos.last(), nullptr);
    EXPECT_EQ(log.infos.last()->GetDataGroupNumber(), 1) << "a new info is made";
}

}  // namespace
}  // namespace TestSupport
