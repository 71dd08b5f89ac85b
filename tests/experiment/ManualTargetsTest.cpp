/*
 * Sets manual sampling targets on an experiment control and checks two outcomes: the change events
 * it raises and the calls it passes to the run control. The test class activates settings set 1
 * and then hooks an event log to the control, so a test sees old and new target lists in the order
 * they were announced. Log and call list both grow through a test, which is why the tests clear
 * the log or remember a call count just before the step they judge.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

class TargetEventLog : public ZEventHandlerHost {
public:
    explicit TargetEventLog(IExperimentControl& control)
    {
        control.ActiveManualTargetsChanged.AddHandler(
            ZTwoArgDelegate<TargetEventLog, TargetEventLog, IExperimentControl&, ZActiveManualTargetsEventArgs&>(
                this, &TargetEventLog::OnChanged));
    }
    // Old list first, new list second, one pair for each event in the order raised.
    std::vector<std::pair<QVector<ZDataToken>, QVector<ZDataToken>>> changes;

private:
    void OnChanged(IExperimentControl&, ZActiveManualTargetsEventArgs& args)
    {
        changes.emplace_back(args.oldTargets, args.targets);
    }
};

// The data set id is new on each call, so two tokens for the same source and index still differ in
// their data set.
static ZDataToken ManualTargetToken(const QUuid& source, int index)
{
    ZDataToken token(source, QUuid::createUuid(), 1, 0);
    token.SetRow(index);
    return token;
}

class ManualTargetsTest : public ExperimentFixture {
protected:
    // Members are built in the order they are declared, so set 1 is active before the log
    // subscribes; keep settings above log.
    ManualTargetsTest() : settings(AddActiveSettings(1)), log(*control) {}

    ZExperimentSettings& settings;
    TargetEventLog log;
    QUuid a = QUuid::createUuid();
    QUuid b = QUuid::createUuid();
    QUuid c = QUuid::createUuid();
};

TEST_F(ManualTargetsTest, ListsWithTheSameSourcesAndIndexesAreEqualWhateverTheirDataSets)
{
    control->SetActiveManualTargets({ManualTargetToken(a, 0), ManualTargetToken(b, 3)});
    // An ASSERT, since the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_TRUE(log.changes[0].first.isEmpty());
    // Setting the first list may itself reach the run control, so the later check compares with
    // this count and not with zero.
    const int repositoryCalls = runControl.calls.size();

    // Other data sets, same sources and indexes: no change.
    control->SetActiveManualTargets({ManualTargetToken(a, 0), ManualTargetToken(b, 3)});
    EXPECT_EQ(log.changes.size(), 1u);
    EXPECT_EQ(runControl.calls.size(), repositoryCalls);

    // One index moving from 3 to 4 is enough to make the lists differ, though both sources stay
    // the same.
    control->SetActiveManualTargets({ManualTargetToken(a, 0), ManualTargetToken(b, 4)});
    ASSERT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(log.changes[1].first.size(), 2);
    EXPECT_EQ(runControl.calls.last(), QStringLiteral("SetManualSamplingTargets 2"));
}

TEST_F(ManualTargetsTest, SettingTheStoredTargetAnswersItsIndex)
{
    EXPECT_EQ(control->SetManualTarget(ManualTargetToken(a, 7)), 7);
}

TEST_F(ManualTargetsTest, AKeptSampleOutsideManualModeOnlyReports)
{
    control->SetActiveManualTargets({ManualTargetToken(a, 0)});
    // The recording mode is left as the fixture made it; the unchanged count then shows that the
    // refused sample wrote nothing.
    const int calls = runControl.calls.size();
    EXPECT_EQ(control->RecordManualSample(), ValidInManualRecordingModeOnly);
    EXPECT_EQ(runControl.calls.size(), calls);
}

TEST_F(ManualTargetsTest, AfterAFailedTargetTheLaterTargetsKeepTheirIndexAndOneEventTellsTheNewList)
{
    settings.SetRecordingMode(RecordingModeManual);
    control->SetActiveManualTargets({ManualTargetToken(a, 0), ManualTargetToken(b, 5), ManualTargetToken(c, 9)});
    // Writes for b fail from here on; a stands before it in the list and c after it.
    runControl.failingManualTargets << b;
    // Drops the event of setting the three targets, so the one counted below comes from recording.
    log.changes.clear();

    EXPECT_NE(control->RecordManualSample(), Ok);
    // Every target was written, the failing one too.
    EXPECT_EQ(runControl.calls.filter(QStringLiteral("WriteManualSample")).size(), 3);
    ASSERT_EQ(log.changes.size(), 1u);
    const QVector<ZDataToken> next = control->GetActiveManualTargets();
    ASSERT_EQ(next.size(), 3);
    // Only a, ahead of the failure, moves to its next row, 0 to 1. The failing b stays at 5, and c
    // stays at 9 although its sample was written.
    EXPECT_EQ(next[0].GetRow(), 1);
    EXPECT_EQ(next[1].GetRow(), 5);
    EXPECT_EQ(next[2].GetRow(), 9);
}

TEST_F(ManualTargetsTest, ANewRunInManualModeStartsFromTheStoredTarget)
{
    settings.SetRecordingMode(RecordingModeManual);
    control->SetManualTarget(ManualTargetToken(a, 2));
    // The stored target and the active list are set separately; the new run empties the list and
    // refills it from the stored target.
    control->SetActiveManualTargets({ManualTargetToken(a, 2)});
    log.changes.clear();
    control->NewRunId();
    // Emptied silently, then set: the views hear of the stored target.
    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_TRUE(log.changes[0].first.isEmpty());
    EXPECT_EQ(control->GetActiveManualTargets().size(), 1);
}
