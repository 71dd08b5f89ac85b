/*
 * Checks the parameter store: its built-in parameters, the result codes of writes, and how trials,
 * runs and their values change together. Tests work on a store from the fixture and attach a log
 * to it once the setup is done, so the log holds just the events under test. Direct writes raise
 * their events at once, while deferred ones wait for the event loop. The last test uses a
 * parameter group on its own to check the index from numbers to rows and the undoing of a
 * deletion.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/parameters/ParameterStoreTest.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

namespace {

// No built-in parameter has this ID, so it is undefined until a test adds it.
const QUuid kUserParameter{"{11111111-2222-3333-4444-555555555555}"};

// Writes the store's value and row events into a log.
class StoreEventLog : public ZEventHandlerHost {
public:
    // Handlers are attached here, so whatever happened to the store earlier is not in the log.
    explicit StoreEventLog(ZData::IDataParameterControl& store)
    {
        using ValueDelegate = ZTwoArgDelegate<StoreEventLog, StoreEventLog, ZData::IDataParameterControl&,
                                              ZData::ZDataParameterValueChangedEventArgs&>;
        using RowDelegate = ZTwoArgDelegate<StoreEventLog, StoreEventLog, ZData::IDataParameterControl&,
                                            ZData::ZDataParameterRowChangedEventArgs&>;
        store.ZRunParameterValueChanged.AddHandler(ValueDelegate(this, &StoreEventLog::OnRunValue));
        store.ZRunNameChanged.AddHandler(ValueDelegate(this, &StoreEventLog::OnRunName));
        store.ZRunDeleted.AddHandler(RowDelegate(this, &StoreEventLog::OnRunDeleted));
        store.ZRunUndeleted.AddHandler(RowDelegate(this, &StoreEventLog::OnRunUndeleted));
    }

    QStringList lines;

private:
    void OnRunValue(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args)
    {
        lines.append(QStringLiteral("value %1 run %2").arg(args.newValue.toString()).arg(args.rowNumber));
    }
    void OnRunName(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args)
    {
        lines.append(QStringLiteral("name %1 run %2").arg(args.newValue.toString()).arg(args.rowNumber));
    }
    // The name is read through the event's accessor while the event is running. The number after
    // "read" is the result code, 0 for success, or -1 if no accessor came along.
    void OnRunDeleted(ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs& args)
    {
        QVariant name;
        const int read = args.accessor != nullptr ? args.accessor->GetValue(RunNameParameterID, name) : -1;
        lines.append(QStringLiteral("deleted %1 (%2) read %3").arg(args.rowNumber).arg(name.toString()).arg(read));
    }
    void OnRunUndeleted(ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs& args)
    {
        lines.append(QStringLiteral("undeleted %1").arg(args.rowNumber));
    }
};

class ParameterManagerTest : public ParameterStoreTest {};

TEST_F(ParameterManagerTest, AFreshStoreHasTheBuiltInParametersInTheirOrder)
{
    ASSERT_NE(m, nullptr);
    QList<QUuid> ids;
    EXPECT_EQ(m->GetDataParameterIDs(4095, ids), 0);
    // TrialIDParameterID is not in this list, yet GetDataParameterInfo below answers for it.
    EXPECT_EQ(ids, (QList<QUuid>{TrialNumberParameterID, TrialNameParameterID, RunNumberParameterID,
                                 RunNameParameterID, StartTimeParameterID, StopTimeParameterID,
                                 RecordingStartParameterID, RatesParameterID, ModeParameterID,
                                 RunCommentParameterID}));
    EXPECT_EQ(m->GetLastTrialNumber(), 0u);
    EXPECT_EQ(m->GetNextTrialNumber(), 1u);
    EXPECT_EQ(m->GetRunCount(), 0);
    int kind = 0;
    QString name;
    int attributes = 0;
    EXPECT_EQ(m->GetDataParameterInfo(TrialIDParameterID, kind, name, attributes), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(name, QStringLiteral("!TrialID!"));
    EXPECT_EQ(attributes, 0x200);
    // An unknown ID gives 6 and also overwrites kind, which still held 1.
    EXPECT_EQ(m->GetDataParameterInfo(QUuid::createUuid(), kind, name, attributes), 6);
    EXPECT_EQ(kind, 4095);
}

TEST_F(ParameterManagerTest, WritesAnswerTheirResultCodes)
{
    const QUuid run = AddRun(1, QUuid());
    // Run 2 is there so that renumbering run 1 to 2 meets a number in use.
    AddRun(2, QUuid());
    struct Case {
        const char* what;
        int result;
    };
    // Braces evaluate from left to right, and the cases depend on it: kUserParameter stays
    // undefined until "add twice", so moving that case up would change the undefined ones. Its
    // comma drops the first result and keeps the second.
    const Case cases[] = {
        {"read-only, not forced", m->SetRunParameterValue(run, StartTimeParameterID, QDateTime(), false, false)},
        {"undefined, not forced", m->SetRunParameterValue(run, kUserParameter, 1, false, false)},
        {"undefined, forced", m->SetRunParameterValue(run, kUserParameter, 1, true, false)},
        {"unknown run", m->SetRunParameterValue(QUuid::createUuid(), RunNameParameterID, 1, false, false)},
        {"null number", m->SetRunParameterValue(run, RunNumberParameterID, QVariant(), true, false)},
        {"number used", m->SetRunParameterValue(run, RunNumberParameterID, 2u, true, false)},
        {"add twice", (m->AddRunParameter(kUserParameter, QStringLiteral("Mass"), 1),
                       m->AddRunParameter(kUserParameter, QStringLiteral("Mass"), 1))},
        {"rename to same", m->SetDataParameterName(kUserParameter, QStringLiteral("Mass"))},
        {"no preset", [&] {
             QVariant value;
             return m->GetParameterPreset(kUserParameter, QUuid::createUuid(), value);
         }()},
        {"delete built-in", m->DeleteParameter(RunNameParameterID, true)},
    };
    // Codes are matched to cases by position, and the loop runs over the cases, so a new case
    // needs its code at the same place. An undefined parameter gives 4 like a read-only one when
    // not forced, and 6 once forced.
    const int expected[] = {4, 4, 6, 5, 7, 8, 3, 6, 10, 6};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, expected[i]) << cases[i].what;
    QList<QUuid> ids;
    m->GetDataParameterIDs(1, ids);
    EXPECT_EQ(ids.count(kUserParameter), 1) << "added once to the order";
}

TEST_F(ParameterManagerTest, ARenamedRunRaisesItsValueThenItsNameWithItsNumber)
{
    const QUuid run = AddRun(3, QUuid());
    StoreEventLog log(*m);
    // The first write goes by number, the second by ID with the same name. The second succeeds
    // with 0 too, but adds no lines.
    EXPECT_EQ(m->SetRunParameterValueByRunNumber(3, RunNameParameterID, QStringLiteral("Fast")), 0);
    EXPECT_EQ(m->SetRunParameterValue(run, RunNameParameterID, QStringLiteral("Fast"), false, false), 0);
    EXPECT_EQ(log.lines, (QStringList{"value Fast run 3", "name Fast run 3"})) << "an equal value is not reported";
}

TEST_F(ParameterManagerTest, DeferredChangesComeOnePerTimerTurnInOrder)
{
    AddRun(1, QUuid());
    StoreEventLog log(*m);
    // Each write is queued on its own; a later name for the same run does not replace an earlier
    // one. Three writes give six lines, a value and a name each.
    for (const char* name : {"a", "b", "c"})
        m->SetParameterValueByNumberDeferred(1, RunNameParameterID, QString::fromLatin1(name));
    EXPECT_TRUE(log.lines.isEmpty());
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return log.lines.size() >= 6; }));
    EXPECT_EQ(log.lines, (QStringList{"value a run 1", "name a run 1", "value b run 1", "name b run 1",
                                      "value c run 1", "name c run 1"}));
}

TEST_F(ParameterManagerTest, ResetForgetsTrialsRunsAndQueuedReports)
{
    const QUuid trial = AddTrial(1);
    AddRun(1, trial);
    m->SetParameterValueByNumberDeferred(1, RunNameParameterID, QStringLiteral("late"));
    EXPECT_EQ(m->GetRunCountForTrial(1), 1);
    // The queued name must go with the data. The log is attached after the reset, and the event
    // loop is then run for a while to show that no report arrives late.
    m->Reset();
    StoreEventLog log(*m);
    EXPECT_EQ(m->GetRunCountForTrial(1), 0);
    EXPECT_EQ(m->PendingValueChangeCount(), 0);
    TestSupport::ProcessEventsFor(50);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ParameterManagerTest, ADeletedRunIsReadableDuringItsEventAndComesBackWhole)
{
    const QUuid run = AddRun(4, QUuid(), QStringLiteral("Kept"));
    StoreEventLog log(*m);
    // During the event the name Kept can still be read, though HasRun is false afterwards. With
    // true the run can be brought back under its old ID and number; the call with false at the end
    // raises the same readable event.
    m->SetRunDeleted(run, true);
    EXPECT_FALSE(m->HasRun(run));
    EXPECT_FALSE(m->RunNumberExists(4));
    m->UndeleteRun(run);
    EXPECT_TRUE(m->HasRun(run));
    EXPECT_EQ(m->GetRunIDForRunNumber(4), run);
    m->SetRunDeleted(run, false);
    EXPECT_EQ(log.lines, (QStringList{"deleted 4 (Kept) read 0", "undeleted 4", "deleted 4 (Kept) read 0"}));
}

TEST_F(ParameterManagerTest, RunsMoveBetweenTrialsWithTheirCodes)
{
    const QUuid first = AddTrial(1);
    AddTrial(2);
    AddRun(1, first);
    AddRun(-4, QUuid());
    int old = -1;
    // Moving to the trial the run is already in gives 3, a missing trial 6 and a missing run 5.
    // The real move comes last and sets old to the trial left, 1.
    EXPECT_EQ(m->MoveRunToTrial(1, 1, old), 3);
    EXPECT_EQ(m->MoveRunToTrial(1, 9, old), 6);
    EXPECT_EQ(m->MoveRunToTrial(7, 2, old), 5);
    EXPECT_EQ(m->MoveRunToTrial(1, 2, old), 0);
    EXPECT_EQ(old, 1);
    EXPECT_EQ(m->GetTrialNumberForRun(1), 2u);
    EXPECT_EQ(m->GetRunNumbersForTrial(1), QVector<int>());
    EXPECT_EQ(m->GetTrialNumberForRun(-4), 0u) << "the monitor run has no trial";
    // The list is not in ascending order: 1 comes before -4.
    EXPECT_EQ(m->GetRunNumbers(), (QVector<int>{1, -4}));
}

TEST_F(ParameterManagerTest, TheFirstRunOfATrialTakesItsPresets)
{
    m->AddRunParameter(kUserParameter, QStringLiteral("Mass"), 1);
    const QUuid trial = AddTrial(1);
    EXPECT_EQ(m->SetParameterPreset(kUserParameter, trial, 2.5), 0);
    AddRun(1, trial);
    // The middle argument is 0 for the first run and 1 for the second, the same numbers
    // GetPreviousRunInTrial reports below. With 0 the preset 2.5 is written, with 1 it is not.
    m->ApplyTrialPresets(1, 0, trial);
    AddRun(2, trial);
    m->ApplyTrialPresets(2, 1, trial);
    // This variable carries the request in and the result out: NoFormat asks for the stored value
    // instead of display text. Each call overwrites it, so it has to be set again before the next.
    QVariant value = QStringLiteral("NoFormat");
    m->GetRunParameterDisplayText(value, 1, kUserParameter);
    EXPECT_EQ(value, QVariant(2.5));
    value = QStringLiteral("NoFormat");
    m->GetRunParameterDisplayText(value, 2, kUserParameter);
    EXPECT_FALSE(value.isValid()) << "the second run keeps no preset";
    int previous = 0;
    EXPECT_TRUE(m->GetPreviousRunInTrial(2, trial, previous));
    EXPECT_EQ(previous, 1);
    // A failed search sets previous to 0 rather than leaving the 1 found before.
    EXPECT_FALSE(m->GetPreviousRunInTrial(1, trial, previous));
    EXPECT_EQ(previous, 0);
}

TEST_F(ParameterManagerTest, ANewTrialCopiesOnlyWritableUserValues)
{
    const QUuid writable = QUuid::createUuid();
    const QUuid readOnly = QUuid::createUuid();
    // The attributes differ in 0x100, which the read-only parameter has. Its value can still be
    // set below because the fourth argument forces the write.
    m->AddDataParameter(writable, QStringLiteral("Writable"), 0x001);
    m->AddDataParameter(readOnly, QStringLiteral("Fixed"), 0x101);
    const QUuid source = AddTrial(1);
    m->SetDataParameterValue(source, writable, 7, true, false);
    m->SetDataParameterValue(source, readOnly, 8, true, false);
    const QUuid target = AddTrial(2);
    // The target number comes first, then the source: values go from trial 1 to trial 2.
    m->CopyTrialParameterValues(2, 1);
    QVariant value;
    m->GetDataParameterValue(value, target, writable);
    EXPECT_EQ(value, QVariant(7));
    m->GetDataParameterValue(value, target, readOnly);
    // The variable still held 7 from the read before, so reading a parameter without a value must
    // clear it.
    EXPECT_FALSE(value.isValid());
}

TEST_F(ParameterManagerTest, ModesAndUnknownRatesStayUnformatted)
{
    const QUuid run = AddRun(1, QUuid());
    m->SetModeDisplayName(1, QStringLiteral("Time based"));
    struct Case {
        int mode;
        QVariant expected;
    };
    // Mode 1 alone was given a display name; modes 5 and 3 come back as plain numbers, not as
    // text.
    const Case cases[] = {{1, QStringLiteral("Time based")}, {5, 5}, {3, 3}};
    for (const Case& c : cases) {
        m->SetRunParameterValue(run, ModeParameterID, c.mode, true, false);
        QVariant value;
        EXPECT_EQ(m->GetRunParameterDisplayText(value, 1, ModeParameterID), 0);
        EXPECT_EQ(value, c.expected) << c.mode;
    }
    QVariantMap rates;
    rates.insert(QUuid::createUuid().toString(), 0.1);
    m->SetRunParameterValue(run, RatesParameterID, rates, true, false);
    QVariant value;
    m->GetRunParameterDisplayText(value, 1, RatesParameterID);
    EXPECT_EQ(value.toString(), QString()) << "sensors the hardware does not know are left out";
    value = QStringLiteral("NoFormat");
    m->GetRunParameterDisplayText(value, 1, RatesParameterID);
    EXPECT_EQ(value.toMap(), rates);
    // A condition on a parameter the store does not know matches no run, while an empty list of
    // conditions matches them all.
    EXPECT_TRUE(m->FindRunNumbers({qMakePair(kUserParameter, QVariant(1))}).isEmpty());
    EXPECT_EQ(m->FindRunNumbers({}), QList<int>{1});
}

TEST(ParameterGroup, ClearingRowsEmptiesTheIndexAndRenumberingMovesTheKey)
{
    ZParameterGroup group(1, nullptr);
    group.AddParameter(RunNumberParameterID, QStringLiteral("!Number!"), 0x500, false, QVariant());
    const QUuid row = QUuid::createUuid();
    group.AddRow(row);
    // Writing 5 over 3 has to drop the key 3 and add the key 5, or a lookup by the old number
    // would still find the row.
    EXPECT_EQ(group.SetValue(row, RunNumberParameterID, 3u, false), 0);
    EXPECT_EQ(group.SetValue(row, RunNumberParameterID, 5u, false), 0);
    EXPECT_TRUE(group.FindRowByAltKey(RunNumberParameterID, 3u).isNull()) << "the old number is gone";
    EXPECT_EQ(group.FindRowByAltKey(RunNumberParameterID, 5u), row);
    // Rows and index must be emptied together, as a key left behind would lead to a row that is
    // gone.
    group.DeleteAllRows();
    EXPECT_TRUE(group.GetAltKeys(RunNumberParameterID).isEmpty());
    EXPECT_EQ(group.GetRowValuesByAltKey(RunNumberParameterID, 5u), nullptr);

    group.AddParameter(kUserParameter, QStringLiteral("Mass"), 1, false, QVariant());
    group.AddRow(row);
    group.SetValue(row, kUserParameter, 4, false);
    // With true the definition and the row's value are set aside, so undeleting brings back the 4.
    // A parameter that was not deleted cannot be undeleted.
    EXPECT_TRUE(group.DeleteParameter(kUserParameter, true));
    EXPECT_EQ(group.Definition(kUserParameter), nullptr);
    EXPECT_FALSE(group.UndeleteParameter(RunNumberParameterID));
    EXPECT_TRUE(group.UndeleteParameter(kUserParameter));
    EXPECT_EQ(group.Row(row)->value(kUserParameter), QVariant(4));
    const auto accessor = group.CreateRowAccessor(row);
    QVariant value;
    EXPECT_EQ(accessor->GetValue(QUuid::createUuid(), value), 6);
}

}  // namespace
