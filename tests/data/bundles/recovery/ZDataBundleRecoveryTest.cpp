/*
 * Checks how a data bundle reacts when the columns behind its inputs lose, regain or change their
 * data. The tests raise column events by hand or go through the repository, then compare the
 * input's state, the bundle's list of recovery listeners and the event lines gathered by a log. A
 * recoverable loss leaves a listener in the bundle until the data return or are deleted for good.
 * Further tests cover the queue of pending changes, data offsets, undo of deletions and exclusions
 * with their row selections, and the choice of data set when a token names none.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/recovery/ZRecoverableDataListener.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataCodeNames.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <functional>

namespace ZDataBundleRecoveryTests {

namespace {

using namespace BundleTests;
using InputTests::FakeMeasurement;

// Naming the class inside the alias also declares it in this namespace, so the alias can stand
// ahead of the class definition that uses it.
template <class Args>
using RecoveryDelegate = ZTwoArgDelegate<class RecoveryLog, class RecoveryLog, ZData::IDataBundle&, Args&>;

// The recovery events of a bundle as text lines, e.g. "data set deleted 0
// kept", "source restored 0".
class RecoveryLog final : public ZEventHandlerHost {
public:
    // Subscribes to the bundle's events without storing the bundle. Lines are gathered from this
    // moment on, so a fixture creates the log after its own set-up.
    explicit RecoveryLog(ZData::IDataBundle& bundle)
    {
        bundle.InputDataSetDeleted.AddHandler(
            RecoveryDelegate<ZData::ZInputDataSetDeletedEventArgs>(this, &RecoveryLog::OnDataSetDeleted));
        bundle.InputDataSetRestored.AddHandler(
            RecoveryDelegate<ZData::ZInputDataSetChangedEventArgs>(this, &RecoveryLog::OnDataSetRestored));
        bundle.InputDataSetReplaced.AddHandler(
            RecoveryDelegate<ZData::ZInputDataSetChangedEventArgs>(this, &RecoveryLog::OnDataSetReplaced));
        bundle.InputDataSourceDeleted.AddHandler(
            RecoveryDelegate<ZData::ZInputDataSourceDeletedEventArgs>(this, &RecoveryLog::OnSourceDeleted));
        bundle.InputSourceRestored.AddHandler(
            RecoveryDelegate<ZData::ZInputDataSourceChangedEventArgs>(this, &RecoveryLog::OnSourceRestored));
        bundle.InputDataSourceTypeChanging.AddHandler(
            RecoveryDelegate<ZData::ZInputDataSourceTypeChangingEventArgs>(this, &RecoveryLog::OnTypeChanging));
        bundle.InputSourceUnitChanged.AddHandler(
            RecoveryDelegate<ZData::ZInputUnitChangedEventArgs>(this, &RecoveryLog::OnSourceUnit));
        bundle.InputDisplayUnitChanged.AddHandler(
            RecoveryDelegate<ZData::ZInputUnitChangedEventArgs>(this, &RecoveryLog::OnDisplayUnit));
    }

    // In the order the events were raised. Tests clear it to drop the lines of their preparation
    // and compare the rest as a whole.
    QStringList lines;

private:
    // The word after the input index tells a loss that can be undone from one that cannot, as in
    // "source deleted 0 final".
    static QString Kept(bool recoverable) { return recoverable ? QStringLiteral("kept") : QStringLiteral("final"); }
    void OnDataSetDeleted(ZData::IDataBundle&, ZData::ZInputDataSetDeletedEventArgs& args)
    {
        lines.append(QStringLiteral("data set deleted %1 %2").arg(args.inputIndex).arg(Kept(args.recoverable)));
    }
    void OnDataSetRestored(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
    {
        lines.append(QStringLiteral("data set restored %1").arg(args.inputIndex));
    }
    void OnDataSetReplaced(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
    {
        lines.append(QStringLiteral("data set replaced %1").arg(args.inputIndex));
    }
    void OnSourceDeleted(ZData::IDataBundle&, ZData::ZInputDataSourceDeletedEventArgs& args)
    {
        lines.append(QStringLiteral("source deleted %1 %2").arg(args.inputIndex).arg(Kept(args.recoverable)));
    }
    void OnSourceRestored(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args)
    {
        lines.append(QStringLiteral("source restored %1").arg(args.inputIndex));
    }
    void OnTypeChanging(ZData::IDataBundle&, ZData::ZInputDataSourceTypeChangingEventArgs& args)
    {
        lines.append(QStringLiteral("type changing %1").arg(args.inputIndex));
    }
    void OnSourceUnit(ZData::IDataBundle&, ZData::ZInputUnitChangedEventArgs& args)
    {
        lines.append(QStringLiteral("source unit %1>%2").arg(args.oldUnit).arg(args.newUnit));
    }
    // The table test drops lines by the prefix "display unit", so the wording here and the pattern
    // there must change together.
    void OnDisplayUnit(ZData::IDataBundle&, ZData::ZInputUnitChangedEventArgs& args)
    {
        lines.append(QStringLiteral("display unit %1>%2").arg(args.oldUnit).arg(args.newUnit));
    }
};

// Gives access to the events declared on the data source interface. It returns the same object,
// not a copy.
ZData::IDataSource& AsSource(FakeMeasurement& column)
{
    return column;
}

// Only announces the deletion; the helper itself takes nothing out of the column. That is why a
// test can later announce the return of the same id. The flag arrives in the bundle's event as
// recoverable.
void RaiseDataSetDeleted(FakeMeasurement& column, const QUuid& id, bool kept)
{
    ZData::ZDataSetDeletedEventArgs args(id, column.DataSet(id), kept);
    column.ZDataSetDeleted.Raise(column, args);
}

void RaiseDataSetUndeleted(FakeMeasurement& column, const QUuid& id)
{
    ZData::ZDataSetUndeletedEventArgs args(id, column.GetDataSet(id));
    column.ZDataSetUndeleted.Raise(column, args);
}

// The column stays alive and is passed along as the one being deleted, so later steps may raise
// further events on it.
void RaiseSourceDeleted(FakeMeasurement& column, bool kept)
{
    ZData::ZDataSourceDeletedEventArgs args(&column, kept);
    AsSource(column).DataSourceDeleted.Raise(column, args);
}

void RaiseSourceUndeleted(FakeMeasurement& column)
{
    ZData::ZDataSourceUndeletedEventArgs args(&column);
    AsSource(column).DataSourceUndeleted.Raise(column, args);
}

// The token names the column that takes over. An unfinished change is raised on the old column,
// while the finishing notice is raised on the new column with its own token.
void RaiseTypeChanging(FakeMeasurement& column, const FakeMeasurement& replacement, bool finished)
{
    ZData::ZDataSourceTypeChangingArgs args(column.GetDataSourceType(), replacement.GetDataToken(), finished);
    AsSource(column).DataSourceTypeChanging.Raise(column, args);
}

// One input bound to the run of a five-row column, with a second column ready as a replacement.
// The input carries formatter and accuracy settings that differ from case to case only if recovery
// fails, and the log starts empty.
class RecoveryTest : public BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        column = AddColumn(5);
        replacement = AddColumn(3);
        ASSERT_EQ(AddInputFor(*column), 0);
        input = bundle->GetInput(0);
        run = column->currentDataSet;
        // Mode 0 pins the input to its data set. Tests that want it to follow the column switch to
        // mode 3 themselves.
        input->SetTrackingMode(0);
        ApplyState();
        // Created last, so that adding the input and applying its state leave no lines behind.
        log = std::make_unique<RecoveryLog>(*bundle);
    }

    // State the recovery must bring back.
    void ApplyState()
    {
        ZNumberFormatter formatter;
        formatter.SetOutputFormatMode(1);
        formatter.SetFixedDecimals(4);
        input->SetNumberFormatter(formatter, false);
        input->SetAccuracyType(2);
        input->SetAccuracyLimit(ZDataInput::LowerLimit, 0.25);
        input->SetAccuracyLimit(ZDataInput::UpperLimit, 0.5);
    }

    // Checks the values set by ApplyState together with the column and the run. A value changed
    // there has to be changed here as well.
    void ExpectRestored() const
    {
        // The cast brings both pointers to the same interface type before they are compared.
        EXPECT_EQ(input->GetDataSource(), static_cast<ZData::IDataSource*>(column));
        EXPECT_EQ(input->GetSourceToken().GetDataSetID(), run);
        EXPECT_EQ(input->GetEffectiveNumberFormatter(-1).GetFixedDecimals(), 4);
        EXPECT_FALSE(input->IsUsingSourceNumberFormatter());
        EXPECT_EQ(input->GetAccuracyType(), 2);
        EXPECT_DOUBLE_EQ(input->GetAccuracyValue(ZDataInput::LowerLimit), 0.25);
        EXPECT_DOUBLE_EQ(input->GetAccuracyValue(ZDataInput::UpperLimit), 0.5);
    }

    int ListenerCount() const { return static_cast<int>(bundle->GetRecoveryListeners().size()); }

public:
    // The cases of the tables below reach these.
    FakeMeasurement* column = nullptr;
    FakeMeasurement* replacement = nullptr;
    ZDataInput* input = nullptr;
    QUuid run;
    std::unique_ptr<RecoveryLog> log;
};

struct RecoveryCase {
    const char* name;
    // Takes the input's data away, recoverably.
    std::function<void(RecoveryTest&)> remove;
    // Brings it back, or deletes it for good.
    std::function<void(RecoveryTest&)> end;
    // When false, the table test checks the events and the released listener and leaves the
    // input's state alone.
    bool restores;
    QStringList events;
};

// Each case takes the data away, expects exactly one waiting listener, then ends the wait and
// expects none. A listener left over from one case would make the count wrong in the next.
TEST_F(RecoveryTest, EveryRecoveryCaseRaisesItsEventsAndRestoresTheInputExactly)
{
    const auto deleteRun = [](RecoveryTest& t) { RaiseDataSetDeleted(*t.column, t.run, true); };
    const auto deleteColumn = [](RecoveryTest& t) { RaiseSourceDeleted(*t.column, true); };
    // The unfinished change moves the input to the replacement column. The cases that follow it
    // therefore raise their ending on the replacement, not on the original column.
    const auto changeType = [](RecoveryTest& t) { RaiseTypeChanging(*t.column, *t.replacement, false); };
    const RecoveryCase cases[] = {
        {"run undeleted", deleteRun, [](RecoveryTest& t) { RaiseDataSetUndeleted(*t.column, t.run); }, true,
         {"data set deleted 0 kept", "data set restored 0"}},
        {"run deleted for good", deleteRun, [](RecoveryTest& t) { RaiseDataSetDeleted(*t.column, t.run, false); },
         false, {"data set deleted 0 kept", "data set deleted 0 final"}},
        {"column undeleted", deleteColumn, [](RecoveryTest& t) { RaiseSourceUndeleted(*t.column); }, true,
         {"source deleted 0 kept", "source restored 0"}},
        {"column deleted for good", deleteColumn, [](RecoveryTest& t) { RaiseSourceDeleted(*t.column, false); },
         false, {"source deleted 0 kept", "source deleted 0 final"}},
        {"type change finished", changeType,
         [](RecoveryTest& t) { RaiseTypeChanging(*t.replacement, *t.replacement, true); }, true,
         {"type changing 0", "type changing 0"}},
        {"new column deleted for good", changeType, [](RecoveryTest& t) { RaiseSourceDeleted(*t.replacement, false); },
         false, {"type changing 0", "source deleted 0 final"}},
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebinds and applies the state anew, since a case that ended for good leaves the input
        // without its original data.
        bundle->BindInput(input, column, run, true, false, false);
        ApplyState();
        ExpectRestored();
        // Cleared after the rebinding, which may raise events of its own.
        log->lines.clear();

        c.remove(*this);
        EXPECT_EQ(ListenerCount(), 1);
        // Either part may change: a deleted run can leave the column connected, while a deleted
        // column or a type change replaces the source. Still having both would mean that nothing
        // was taken away.
        EXPECT_FALSE(input->GetDataSource() == column && input->GetSourceToken().GetDataSetID() == run);

        c.end(*this);
        // A rebinding may also announce the display unit it set up.
        const QStringList events = log->lines.filter(QRegularExpression(QStringLiteral("^(?!display unit)")));
        // Lines beginning with "display unit" are filtered out before this; the remaining ones
        // must match in number and order.
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(ListenerCount(), 0);
        if (c.restores)
            ExpectRestored();
    }
}

// The deletion is recoverable, so the move to the newer run is provisional. The undeletion brings
// the input back to its old run although the newer one is still the column's current run.
TEST_F(RecoveryTest, AFollowingInputMovesToTheColumnsCurrentRunWhenItsRunIsDeleted)
{
    const QUuid newer = column->AddDataSet(2);
    column->currentDataSet = newer;
    input->SetTrackingMode(3);
    RaiseDataSetDeleted(*column, run, true);
    EXPECT_EQ(input->GetSourceToken().GetDataSetID(), newer);
    RaiseDataSetUndeleted(*column, run);
    EXPECT_EQ(input->GetSourceToken().GetDataSetID(), run);
    EXPECT_EQ(log->lines, QStringList({"data set deleted 0 kept", "data set restored 0"}));
}

// With nothing to wait for, the event is reported as final at once and the input ends without data
// info.
TEST_F(RecoveryTest, AnUnrecoverableDeletionKeepsNoListener)
{
    RaiseDataSetDeleted(*column, run, false);
    EXPECT_EQ(ListenerCount(), 0);
    EXPECT_EQ(log->lines, QStringList({"data set deleted 0 final"}));
    EXPECT_EQ(input->GetDataInfo(), nullptr);
}

// Removing the input must release the listener at once. The later undeletion then finds nobody
// waiting, and the log keeps its single line.
TEST_F(RecoveryTest, AListenerWhoseInputWasRemovedReleasesItselfAndRestoresNothing)
{
    RaiseDataSetDeleted(*column, run, true);
    ASSERT_EQ(ListenerCount(), 1);
    bundle->RemoveInput(0);
    EXPECT_EQ(ListenerCount(), 0);
    RaiseDataSetUndeleted(*column, run);
    EXPECT_EQ(log->lines, QStringList({"data set deleted 0 kept"}));
}

// Two changes are stacked, from the column to the replacement and on to the third column. They
// finish in reverse order: the third gives way to the replacement, and the replacement to the
// original column, whose run and settings are then back.
TEST_F(RecoveryTest, OnlyTheNewestTypeChangeListensUntilItCompletes)
{
    auto* third = AddColumn(2);
    RaiseTypeChanging(*column, *replacement, false);
    RaiseTypeChanging(*replacement, *third, false);
    ASSERT_EQ(ListenerCount(), 2);
    // Held by reference because the checks after the first completion look at the list again, when
    // its first entry is the older listener.
    const auto& listeners = bundle->GetRecoveryListeners();
    // If the older listener heard changes too, one notice could be answered twice. It is silent
    // until the newer one has completed.
    EXPECT_FALSE(listeners[0]->HearsChanges());
    EXPECT_TRUE(listeners[1]->HearsChanges());
    EXPECT_EQ(input->GetDataSource(), static_cast<ZData::IDataSource*>(third));

    // Raised on the third column, the one the input now reads, with that column's own token.
    RaiseTypeChanging(*third, *third, true);
    ASSERT_EQ(ListenerCount(), 1);
    EXPECT_TRUE(listeners[0]->HearsChanges());
    EXPECT_EQ(input->GetDataSource(), static_cast<ZData::IDataSource*>(replacement));

    RaiseTypeChanging(*replacement, *replacement, true);
    EXPECT_EQ(ListenerCount(), 0);
    ExpectRestored();
}

struct UnitCase {
    const char* name;
    int newUnit;
    // The display unit expected between the two notices. In the first case minutes survive the
    // step from seconds to milliseconds; in the second, hertz belongs to another group and
    // replaces them.
    int displayAfterFirst;
};

// The first unit change leaves a listener behind that remembers the display unit. The next change
// releases it and brings back minutes over seconds, even where hertz had taken their place in
// between.
TEST_F(RecoveryTest, AUnitChangeKeepsTheDisplayUnitWithinItsGroupAndTheSecondNoticeRestoresIt)
{
    const UnitCase cases[] = {
        {"same group", UnitIds::Milliseconds, UnitIds::Minutes},
        {"other group", UnitIds::Hertz, UnitIds::Hertz},
    };
    auto* timed = AddColumn(3);
    timed->SetDefaultUnit(UnitIds::Seconds);
    bundle->BindInput(input, timed, timed->currentDataSet, true, false, false);
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, so that both start from minutes whatever the case before left behind.
        bundle->SetInputDisplayUnit(0, UnitIds::Minutes);
        // Looked up after the display unit is set and required to exist, since the checks below
        // read both units through it.
        auto* converter = dynamic_cast<ZUnitConverterAdapter*>(
            input->FindAdapterOfType(ZDataAdapterType::UnitConverter, true));
        ASSERT_NE(converter, nullptr);
        // The inputs' statistics workers read through the converter.
        bundle->ChangeAdapterChain(*input, [&] { converter->GetConverter().SetBaseUnit(UnitIds::Seconds); });
        // The single listener expected after the change proves something only if none was waiting
        // before.
        ASSERT_EQ(ListenerCount(), 0);
        log->lines.clear();

        timed->SetDefaultUnit(c.newUnit);
        ASSERT_EQ(ListenerCount(), 1);
        EXPECT_EQ(converter->GetConverter().GetBaseUnit(), c.newUnit);
        EXPECT_EQ(converter->GetConverter().GetConverterUnit(), c.displayAfterFirst);
        // Looks for one line instead of comparing the whole log, because display unit lines may
        // stand beside it.
        EXPECT_TRUE(log->lines.contains(QStringLiteral("source unit %1>%2").arg(UnitIds::Seconds).arg(c.newUnit)));

        // The second notice of the same change.
        timed->SetDefaultUnit(UnitIds::Seconds);
        EXPECT_EQ(ListenerCount(), 0);
        EXPECT_EQ(converter->GetConverter().GetConverterUnit(), UnitIds::Minutes);
        EXPECT_EQ(converter->GetConverter().GetBaseUnit(), UnitIds::Seconds);
    }
}

// ---- New data sets ----

struct GroupCase {
    int groupType;
    bool specialOnly;
    // False binds the input with a null data set id, so it has a column but names no run.
    bool withDataSet;
    bool follows;
};

// Types 1, 14 and 15 are followed in any case of the ordinary mode shown here. Types 2 and 3 are
// followed only by an input that has no data set yet. Type 0x600 needs the special mode, and that
// mode in turn refuses type 1.
TEST_F(RecoveryTest, NewDataSetsAreFollowedOnlyForTheirGroupTypes)
{
    const GroupCase cases[] = {
        {1, false, true, true},     {14, false, true, true},   {15, false, true, true},
        {2, false, true, false},    {3, false, true, false},   {2, false, false, true},
        {3, false, false, true},    {5, false, true, false},   {0x600, false, true, false},
        {0x600, true, true, true},  {1, true, true, false},
    };
    // In mode 0, which the fixture sets, the input would stay on its run whatever the group type.
    input->SetTrackingMode(3);
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.groupType);
        bundle->SetSpecialGroupOnly(c.specialOnly);
        // An input that followed in the previous case sits on the data set added there, so each
        // case binds it again. The log is cleared afterwards to drop what the binding raised.
        bundle->BindInput(input, column, c.withDataSet ? run : QUuid(), true, false, false);
        log->lines.clear();
        const QUuid added = column->AddDataSet(2);
        ZData::ZDataSetAddedEventArgs args(added, c.groupType, 1, column->GetDataSet(added));
        column->ZDataSetAdded.Raise(*column, args);
        // Comparing two truth values checks both directions: where following is not expected, the
        // input must not move and no replacement line may appear.
        EXPECT_EQ(input->GetSourceToken().GetDataSetID() == added, c.follows);
        EXPECT_EQ(log->lines.contains(QStringLiteral("data set replaced 0")), c.follows);
    }
}

// The fixture's mode 0 is still in force, so this is the counterpart to the followed cases above.
TEST_F(RecoveryTest, AnInputThatStaysKeepsItsPinnedDataSetAndRaisesNothing)
{
    const QUuid added = column->AddDataSet(2);
    column->RaiseDataSetAdded(added);
    EXPECT_EQ(input->GetSourceToken().GetDataSetID(), run);
    EXPECT_TRUE(log->lines.isEmpty());
}

// ---- Data changes and frames ----

TEST_F(BundleTest, WithoutAlignmentDataChangesPassThroughWithReasonThree)
{
    auto* column = AddColumn(5);
    ASSERT_EQ(AddInputFor(*column), 0);
    bundle->SetAlignmentMode(0);
    // The assertion below reads the effective mode, so it is worked out explicitly after the
    // requested one is set.
    bundle->ComputeEffectiveAlignmentMode();
    ASSERT_EQ(bundle->GetEffectiveAlignmentMode(), 0);
    // Drops the changes reported while the input was added, so that entry 0 is the one from the
    // append.
    owner.changes.clear();
    ZData::ZDataChangedEventArgs appended(3, 4, ZDataChangeKind::Appended, true, false, false, false);
    bundle->OnInputDataChanged(*bundle->GetInput(0), appended);
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes[0].FirstIndex, 3);
    EXPECT_EQ(owner.changes[0].LastIndex, 4);
    EXPECT_EQ(owner.changes[0].Reason, 3);
    EXPECT_EQ(bundle->GetLastReportedIndex(), 4);
    // A change with the bounds -1 and -1 covers no rows and must not reach the owner, so the count
    // stays at one.
    ZData::ZDataChangedEventArgs empty(-1, -1, ZDataChangeKind::Appended, true, false, false, false);
    bundle->OnInputDataChanged(*bundle->GetInput(0), empty);
    EXPECT_EQ(owner.changes.size(), 1);
}

// The removal has to come first in the queue: rows 2 to 3 are gone from the source, and whatever
// realigns afterwards must not work with them still in place.
TEST_F(BundleTest, ADeletionQueuesTheRemovalAheadOfTheRealign)
{
    auto* column = AddColumn(5);
    ASSERT_EQ(AddInputFor(*column), 0);
    // Empties the queue of what adding the input left there, so that record 0 belongs to the
    // deletion.
    bundle->ProcessPendingChanges();
    ASSERT_EQ(bundle->GetChangeQueue().Size(), 0);
    ZData::ZDataChangedEventArgs deleted(2, 3, ZDataChangeKind::Deleted, false, false, false, true);
    bundle->OnInputDataChanged(*bundle->GetInput(0), deleted);
    // A lower bound, because the realignment may add records behind the removal.
    ASSERT_GE(bundle->GetChangeQueue().Size(), 1);
    const ZBundleChangeRecord& first = bundle->GetChangeQueue().At(0);
    EXPECT_TRUE(first.IsRowsRemoved());
    // The bound is inclusive and equals the last deleted row of the event.
    EXPECT_EQ(first.last, 3u);
    EXPECT_NE(first.flags & ZBundleChangeRecord::IgnoreForCalculation, 0u);
    EXPECT_FALSE(bundle->IsAlignmentIdle());
}

// An append continues after the last aligned row and leaves the earlier ones untouched. A change
// that rebuilds the data from row 0 must instead start at 0 and carry the cut-back and preview
// flags.
TEST_F(BundleTest, AnAppendQueuesRowsAfterTheAlignedOnes)
{
    auto* column = AddColumn(5);
    ASSERT_EQ(AddInputFor(*column), 0);
    bundle->ProcessPendingChanges();
    ZData::ZDataChangedEventArgs appended(5, 6, ZDataChangeKind::Appended, true, false, false, false);
    bundle->OnInputDataChanged(*bundle->GetInput(0), appended);
    ASSERT_EQ(bundle->GetChangeQueue().Size(), 1);
    const ZBundleChangeRecord& record = bundle->GetChangeQueue().At(0);
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.subKind, 1);
    // Taken from the input's last output index and not from the event's own first index.
    EXPECT_EQ(record.first, static_cast<unsigned>(bundle->GetInput(0)->GetLastOutputIndex() + 1));
    EXPECT_EQ(record.flags & ZBundleChangeRecord::CutBack, 0u);

    ZData::ZDataChangedEventArgs rebuilt(0, 6, ZDataChangeKind::Modified, true, true, false, false);
    bundle->OnInputDataChanged(*bundle->GetInput(0), rebuilt);
    // Read from the end of the queue, so the check holds whether the second change was merged into
    // the waiting record or queued behind it.
    const ZBundleChangeRecord& merged = bundle->GetChangeQueue().At(bundle->GetChangeQueue().Size() - 1);
    EXPECT_EQ(merged.first, 0u);
    EXPECT_NE(merged.flags & ZBundleChangeRecord::CutBack, 0u);
    EXPECT_NE(merged.flags & ZBundleChangeRecord::ReevaluatePreviews, 0u);
}

// While one of the two frames is open, nothing is reported. The second completion reports rows 0
// to 3 and leaves the queue empty, without a call to ProcessPendingChanges.
TEST_F(BundleTest, TheSecondOfTwoInputsToCompleteItsFrameAlignsFromRowZeroAtOnce)
{
    auto* first = AddColumn(4);
    auto* second = AddColumn(4);
    ASSERT_EQ(AddInputFor(*first), 0);
    ASSERT_EQ(AddInputFor(*second), 1);
    bundle->ProcessPendingChanges();
    ZDataInput* a = bundle->GetInput(0);
    ZDataInput* b = bundle->GetInput(1);
    a->RaiseFillStarted();
    b->RaiseFillStarted();
    // Cleared after both fills have started, so that only the completions can add entries.
    owner.changes.clear();
    a->RaiseFillCompleted();
    EXPECT_TRUE(owner.changes.isEmpty());
    b->RaiseFillCompleted();
    ASSERT_FALSE(owner.changes.isEmpty());
    EXPECT_EQ(owner.changes[0].FirstIndex, 0);
    EXPECT_EQ(owner.changes.last().LastIndex, 3);
    EXPECT_EQ(bundle->GetChangeQueue().Size(), 0);
}

// ---- Offsets and undo ----

TEST_F(BundleTest, DataOffsetsNeedAValidInputWithADataSet)
{
    auto* column = AddColumn(3);
    ASSERT_EQ(AddInputFor(*column), 0);
    EXPECT_EQ(bundle->SetInputDataOffset(4, 1.0), static_cast<int>(ZDataResultCode::InputIndexInvalid));
    EXPECT_EQ(bundle->AddInputDataOffset(-1, 1.0), static_cast<int>(ZDataResultCode::InputIndexInvalid));
    // The null id takes the data set away while the input itself remains, which separates the two
    // failures.
    bundle->RebindInput(0, QUuid());
    EXPECT_EQ(bundle->SetInputDataOffset(0, 1.0), static_cast<int>(ZDataResultCode::NoDataConnection));
}

// The offsets through the bundle's own face: the one set is answered, an
// added one adds to the stored one.
TEST_F(BundleTest, DataOffsetsThroughTheBundleFaceAreStoredOnTheDataSet)
{
    auto* column = AddColumn(3);
    ASSERT_EQ(AddInputFor(*column), 0);
    // The calls go through the interface, so they test what a caller without the concrete type
    // gets.
    ZData::IDataBundle& face = *bundle;
    ZDataInput* input = bundle->GetInput(0);
    EXPECT_EQ(face.SetInputDataOffset(0, 2.0), 0);
    EXPECT_DOUBLE_EQ(input->GetDataInfo()->GetDependentDataOffset(), 2.0);
    EXPECT_DOUBLE_EQ(face.GetInputDataOffset(0), 2.0);
    EXPECT_EQ(face.AddInputDataOffset(0, 1.5), 0);
    // Read from the data set as well as from the bundle: 2.0 + 1.5 = 3.5 must be stored there, not
    // merely kept by the input.
    EXPECT_DOUBLE_EQ(input->GetDataInfo()->GetDependentDataOffset(), 3.5);
    EXPECT_DOUBLE_EQ(face.GetInputDataOffset(0), 3.5);
    // Reading at an invalid index answers 0.0, the same as an offset of zero. Only the calls that
    // change the offset report the bad index.
    EXPECT_EQ(face.GetInputDataOffset(1), 0.0);
    EXPECT_EQ(face.AddInputDataOffset(1, 1.0), static_cast<int>(ZDataResultCode::InputIndexInvalid));
}

// Zero from UndoLastDeletion therefore does not prove that something was undone;
// GetDeletionUndoDepth tells whether a group was waiting.
TEST_F(BundleTest, UndoOnEmptyStacksAnswersZeroForDeletionsAndFourteenForExclusions)
{
    EXPECT_EQ(bundle->UndoLastDeletion(), 0);
    EXPECT_EQ(bundle->UndoLastExclusion(), static_cast<int>(ZDataResultCode::TransactionIDNotFound));
}

// Deletions and exclusions have separate stacks, and a group leaves its stack when it is undone. A
// second undo of the exclusion therefore finds nothing and answers with the not-found code.
TEST_F(BundleTest, UndoTakesTheNewestGroupAndAnswersItsFirstRealFailure)
{
    auto* column = AddColumn(6);
    ASSERT_EQ(AddInputFor(*column), 0);
    ZDataInput* input = bundle->GetInput(0);
    QUuid deleted;
    // Rows 1 to 2 inclusive go, so four of six remain. The call fills in the id by which the undo
    // later finds the block.
    ASSERT_EQ(input->DeleteBlock(deleted, 1, 2, true), ZDataResultCode::NoError);
    ASSERT_EQ(input->GetSampleCount(), 4u);
    ZBundleEditGroup group;
    // A record names the data set, the deleted block and the selection shift that went with it.
    // The null id means that no selections were moved.
    group.records.push_back({input->GetSourceToken(), deleted, QUuid(), 0});
    // A block the data set never handed out counts as no failure.
    group.records.push_back({input->GetSourceToken(), QUuid::createUuid(), QUuid(), 0});
    bundle->PushDeletionGroup(std::move(group));
    EXPECT_EQ(bundle->UndoLastDeletion(), 0);
    // The group is used up although one of its two records matched no block.
    EXPECT_EQ(bundle->GetDeletionUndoDepth(), 0);
    EXPECT_EQ(input->GetSampleCount(), 6u);

    QUuid excluded;
    ASSERT_EQ(input->ExludeData(excluded, 0, 1), ZDataResultCode::NoError);
    ASSERT_TRUE(input->HasExcludedData());
    ZBundleEditGroup exclusion;
    exclusion.records.push_back({input->GetSourceToken(), excluded, QUuid(), 0});
    bundle->PushExclusionGroup(std::move(exclusion));
    EXPECT_EQ(bundle->UndoLastExclusion(), 0);
    EXPECT_FALSE(input->HasExcludedData());
    EXPECT_EQ(bundle->UndoLastExclusion(), static_cast<int>(ZDataResultCode::TransactionIDNotFound));
}

// Here the test performs the two steps itself, deleting rows and shifting selections, and ties
// them together in one record so that a single undo reverses both.
TEST_F(BundleTest, UndoingADeletionPutsBackTheSelectionRowsItMoved)
{
    auto* column = AddColumn(60);
    ASSERT_EQ(AddInputFor(*column), 0);
    ZDataInput* input = bundle->GetInput(0);
    ZSelectionManager* manager = ZSelectionManager::ExistingInstance();
    ASSERT_NE(manager, nullptr);
    const QUuid scope = QUuid::createUuid();
    const QUuid set = manager->CreateSelection(input->GetSourceToken(), scope);
    const ZSelection rows = SelectionTests::RowSelection(input->GetSourceToken(), 30, 40);
    manager->FindSelectionSet(set)->AddSelection(rows, false);
    QUuid deleted;
    ASSERT_EQ(input->DeleteBlock(deleted, 0, 9, true), ZDataResultCode::NoError);
    // Ten rows vanish ahead of the selection, so 30 to 40 becomes 20 to 30. The returned id is
    // what lets the undo reverse this shift.
    const QUuid shift = manager->ShiftSelectionsForDeletedRows(scope, 0, 9, set);
    ASSERT_EQ(manager->FindSelectionSet(set)->GetSelection(rows.GetId()).GetLowIndex(), 20u);
    ZBundleEditGroup group;
    // The third field now carries the shift id. With a null id there, the rows would return but
    // the record would name no shift to reverse.
    group.records.push_back({input->GetSourceToken(), deleted, shift, 0});
    bundle->PushDeletionGroup(std::move(group));

    EXPECT_EQ(bundle->UndoLastDeletion(), 0);
    EXPECT_EQ(input->GetSampleCount(), 60u);
    const ZSelection restored = manager->FindSelectionSet(set)->GetSelection(rows.GetId());
    EXPECT_EQ(restored.GetLowIndex(), 30u);
    EXPECT_EQ(restored.GetHighIndex(), 40u);
}

// The deletion through the bundle moves the input's row selections itself
// and its undo puts rows and selections back.
TEST_F(BundleTest, DeletingRowsThroughTheBundleMovesTheSelectionsAndItsUndoRestoresThem)
{
    auto* column = AddColumn(60);
    ASSERT_EQ(AddInputFor(*column), 0);
    bundle->SetSelectionScope(QUuid::createUuid());
    const QUuid set = bundle->GetInputSelectionSetId(0);
    ZSelectionManager* manager = ZSelectionManager::ExistingInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->FindSelectionSet(set), nullptr);
    const ZDataToken token = bundle->GetInput(0)->GetSourceToken();
    // The three selections lie behind, partly inside and wholly inside the ranges deleted below,
    // one for each way a deletion can affect a selection.
    const ZSelection after = SelectionTests::RowSelection(token, 30, 40);
    const ZSelection across = SelectionTests::RowSelection(token, 15, 25);
    const ZSelection inside = SelectionTests::RowSelection(token, 5, 8);
    for (const ZSelection& selection : {after, across, inside})
        manager->FindSelectionSet(set)->AddSelection(selection, false);

    // Each entry gives input, first row and last row, and 20 rows go in total. The selection 30 to
    // 40 moves down by 20 to 10 to 20. Of 15 to 25 only rows 15 to 19 survive and become 5 to 9.
    // Rows 5 to 8 are deleted entirely, and their selection with them.
    ASSERT_EQ(bundle->DeleteInputRanges({{0, 20, 29}, {0, 0, 9}}), 0);
    EXPECT_EQ(bundle->GetInput(0)->GetSampleCount(), 40u);
    ZSelectionSet* selections = manager->FindSelectionSet(set);
    EXPECT_EQ(selections->GetSelection(after.GetId()).GetLowIndex(), 10u);
    EXPECT_EQ(selections->GetSelection(after.GetId()).GetHighIndex(), 20u);
    EXPECT_EQ(selections->GetSelection(across.GetId()).GetLowIndex(), 5u);
    EXPECT_EQ(selections->GetSelection(across.GetId()).GetHighIndex(), 9u);
    EXPECT_FALSE(selections->HasSelection(inside.GetId()));
    // Both ranges form a single undo step.
    EXPECT_EQ(bundle->GetDeletionUndoDepth(), 1);

    EXPECT_EQ(bundle->UndoLastDeletion(), 0);
    EXPECT_EQ(bundle->GetInput(0)->GetSampleCount(), 60u);
    // The copies made before the deletion still hold the old bounds. The selection that was
    // removed must come back under its own id.
    for (const ZSelection& selection : {after, across, inside}) {
        ASSERT_TRUE(selections->HasSelection(selection.GetId()));
        EXPECT_EQ(selections->GetSelection(selection.GetId()).GetLowIndex(), selection.GetLowIndex());
        EXPECT_EQ(selections->GetSelection(selection.GetId()).GetHighIndex(), selection.GetHighIndex());
    }
}

}  // namespace

namespace {

using namespace BundleTests;

// Column A holds X and its current data set Y; column B holds a data set
// with X's id and its own current one.
class ResolutionTest : public BundleTest {
protected:
    // X exists in both columns under the same id, and in neither test does a token for column B
    // name it. The input can reach X there only by carrying over the id it already reads.
    void SetUp() override
    {
        BundleTest::SetUp();
        a = AddColumn(4);
        x = a->AddDataSet(3);
        b = AddColumn(2);
        b->AddDataSet(3, 1, x);
        ASSERT_EQ(bundle->AddInput(ZDataToken(a->GetEUID(), x, a->GetDataSourceType(), -1)), 0);
        ASSERT_EQ(bundle->GetInput(0)->GetSourceToken().GetDataSetID(), x);
        // If X were the current data set of A, the tests could not tell which of the two had been
        // kept.
        ASSERT_NE(a->currentDataSet, x);
    }

    InputTests::FakeMeasurement* a = nullptr;
    InputTests::FakeMeasurement* b = nullptr;
    QUuid x;
};

// The new token names a column but no data set. The gap is filled from the data set the input was
// reading, not from the current one of either column.
TEST_F(ResolutionTest, ANewColumnKeepsTheDataSetTheInputReadsNotItsOldColumnsCurrentOne)
{
    bundle->SetInputSource(0, ZDataToken(b->GetEUID(), QUuid(), b->GetDataSourceType(), -1));
    EXPECT_EQ(bundle->GetInput(0)->GetDataSource(), static_cast<ZData::IDataSource*>(b));
    EXPECT_EQ(bundle->GetInput(0)->GetSourceToken().GetDataSetID(), x);
}

// The second input has read nothing so far, so the id can only come from input 0, which reads X.
TEST_F(ResolutionTest, TheRunOfTheOtherInputIsTheDataSetThatInputReads)
{
    bundle->SetGenericTokenMode(2);
    // An empty token still creates an input, at index 1, which the next call then connects.
    ASSERT_EQ(bundle->AddInput(ZDataToken()), 1);
    bundle->SetInputSource(1, ZDataToken(b->GetEUID(), QUuid(), b->GetDataSourceType(), -1));
    EXPECT_EQ(bundle->GetInput(1)->GetSourceToken().GetDataSetID(), x);
}

}  // namespace

namespace {

using namespace BundleTests;

// The repository's own removal: a kept deletion, then undo or the final one,
// which the column announces right before it is destroyed.
class RepositoryRemovalTest : public BundleTest {
protected:
    // Uses a column registered with the repository, so the deletion events come from the real
    // removal path and are not raised by hand.
    void SetUp() override
    {
        BundleTest::SetUp();
        column = new InputTests::FakeMeasurement(ZDataSourceType::UserEnteredData);
        column->currentDataSet = column->AddDataSet(4);
        repository->AddDataSource(column);
        // Stored separately so that a test can name the column without touching it, which matters
        // once the final deletion has destroyed it.
        euid = column->GetEUID();
        ASSERT_EQ(AddInputFor(*column), 0);
        log = std::make_unique<RecoveryLog>(*bundle);
    }

    // Keeps the lines that begin with "source" and so leaves out whatever the rebinding says about
    // display units.
    QStringList Events() const
    {
        return log->lines.filter(QRegularExpression(QStringLiteral("^source")));
    }

    InputTests::FakeMeasurement* column = nullptr;
    QUuid euid;
    std::unique_ptr<RecoveryLog> log;
};

// While the deletion is kept, the input has no source. The undeletion reconnects it to the very
// same column object and releases the listener.
TEST_F(RepositoryRemovalTest, AKeptDeletionIsUndoneThroughTheRepository)
{
    ASSERT_TRUE(repository->DeleteDataSource(euid, true));
    EXPECT_TRUE(bundle->InputHasNoSource(0));
    ASSERT_TRUE(repository->UndeleteDataSource(euid));
    EXPECT_EQ(Events(), QStringList({"source deleted 0 kept", "source restored 0"}));
    EXPECT_EQ(bundle->GetInput(0)->GetDataSource(), static_cast<ZData::IDataSource*>(column));
    EXPECT_TRUE(bundle->GetRecoveryListeners().empty());
}

// After the first deletion the input is no longer connected to the column, so the second notice
// has to come through the waiting listener. It still carries input index 0, and the listener is
// gone afterwards.
TEST_F(RepositoryRemovalTest, TheFinalDeletionOfAKeptColumnReachesTheBundleThroughItsListener)
{
    ASSERT_TRUE(repository->DeleteDataSource(euid, true));
    ASSERT_TRUE(repository->DeleteDataSource(euid, false));
    EXPECT_EQ(Events(), QStringList({"source deleted 0 kept", "source deleted 0 final"}));
    EXPECT_TRUE(bundle->GetRecoveryListeners().empty());
    EXPECT_TRUE(bundle->InputHasNoSource(0));
}

}  // namespace

}  // namespace ZDataBundleRecoveryTests
