/*
 * Tests how the experiment controller numbers, selects, deletes, restores and names runs, and what
 * this does to the playback run and the controller state. RunModel holds the expected rules in
 * plain lists and numbers; the random test applies an operation to the controller and to the
 * model, then compares the two through ExpectMatches. The other tests set up one situation each
 * and look at the controller, the settings set or the calls recorded by runControl. The random
 * test starts in PlayingBack and creates runs only while the model is Idle, so its loop creates
 * none until a deletion has emptied the live list.
 */
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/ExperimentFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <algorithm>
#include <random>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

namespace {

// Builds an id in the ordinary run namespace; calibration runs have a namespace of their own, so
// this helper does not fit them.
ZNumberedObjectID RunId(int number)
{
    return ZNumberedObjectID(RunNamespaceName, number);
}

// What the controller's runs should be, after the numbering rules of the
// run registry and the playback rules of the settings set: the live
// numbers in registry order, the released ones, the current run, the played
// run, the state and the playback deletions that can be undone.
struct RunModel {
    // Stays in ascending order, as Create appends a number above the last and Undelete inserts in
    // place; last() is therefore also the highest live number.
    QList<int> live;
    QSet<int> released;
    // 0 means no run, here and in playback; created runs are numbered from 1.
    int current = 0;
    int playback = 0;
    int state = Idle;
    // Keyed by run number and filled only when a run is deleted but kept while it is playing;
    // Undelete takes the entry out again.
    QMap<int, QUuid> playbackDeletions;
    // The runs the set's playback run replaced while playing back; a
    // restored one becomes the playback run again.
    QList<int> replaced;

    // Selecting the current run again changes nothing, not even a playback run of 0, because the
    // early return comes first.
    void Select(int number)
    {
        if (number == current)
            return;
        current = number;
        // A set without a playback run follows the current run.
        if (playback == 0)
            playback = number;
    }
    int Create()
    {
        // Counts on from the highest live run, so a released number can be used again: with 1 and
        // 2 live and 3 released, the new run is 3, and it must then leave the released set.
        const int number = live.isEmpty() ? 1 : live.last() + 1;
        live << number;
        released.remove(number);
        Select(number);
        return number;
    }
    // Takes the run out of the live list first, so that live.last() below is already the run to
    // fall back on. A run that is not kept gets no released entry and cannot be undeleted.
    void Delete(int number, bool keep, const QUuid& deletionId)
    {
        // Read before playback moves on below; afterwards the number would no longer match it.
        const bool playingTheRun = state == PlayingBack && number == playback;
        live.removeAll(number);
        if (keep)
            released.insert(number);
        if (current == number)
            current = live.isEmpty() ? 0 : live.last();
        // A run that is playing gives way whether it is kept or not. Otherwise playback moves only
        // for a kept run: in Idle, deleting playback run 1 without keeping it leaves playback at
        // 1.
        if (playingTheRun) {
            replaced << playback;
            playback = live.isEmpty() ? 0 : live.last();
            if (keep)
                playbackDeletions.insert(number, deletionId);
        } else if (keep && number == playback) {
            replaced << playback;
            playback = live.isEmpty() ? 0 : live.last();
        }
        // A run that is not kept cannot become the playback run again, so its latest entry goes,
        // even if the branch above has only just added it.
        if (!keep && replaced.contains(number))
            replaced.removeAt(replaced.lastIndexOf(number));
        // Without a live run there is nothing to play; an Undelete that finds a stored deletion id
        // starts playing back again.
        if (live.isEmpty())
            state = Idle;
    }
    // Puts a released run back and returns the id stored for its deletion, or a null id when there
    // is none.
    QUuid Undelete(int number)
    {
        const QUuid deletionId = playbackDeletions.take(number);
        released.remove(number);
        // Inserting before the first higher number keeps the order: 2 goes between 1 and 3, and a
        // number above all the others goes to the end.
        live.insert(std::find_if(live.begin(), live.end(), [number](int n) { return n > number; }), number);
        if (replaced.contains(number)) {
            replaced.removeAt(replaced.lastIndexOf(number));
            playback = number;
        }
        // Undoing the deletion of a played run also resumes playback. Example: run 1 is the only
        // run and is playing; deleting and keeping it leaves current and playback at 0 and the
        // state Idle. Undeleting it sets both to 1 and the state to PlayingBack.
        if (!deletionId.isNull()) {
            if (state == PlayingBack)
                replaced << playback;
            playback = number;
            if (state != PlayingBack) {
                if (current == 0)
                    Select(number);
                state = PlayingBack;
            }
        }
        return deletionId;
    }
};

}  // namespace

class RunsTest : public ExperimentFixture {
protected:
    // The base fixture is complete before this member is set, so AddActiveSettings can already be
    // called here.
    RunsTest() : settings(AddActiveSettings(1)) {}

    // The ASSERT checks leave only this helper at the first difference; a caller that should stop
    // too has to ask HasFatalFailure, as the random test does after each step.
    void ExpectMatches(const RunModel& model, const QString& step)
    {
        SCOPED_TRACE(step.toStdString());
        ASSERT_EQ(control->GetRunNumbers(), model.live);
        QList<int> released = ZNumberedObjectID::ReleasedNumbers(RunNamespaceName);
        // The released numbers are sorted on both sides because a QSet has no fixed order; the
        // live numbers are compared as they come, since their order is part of the rules.
        std::sort(released.begin(), released.end());
        QList<int> expectedReleased = model.released.values();
        std::sort(expectedReleased.begin(), expectedReleased.end());
        ASSERT_EQ(released, expectedReleased);
        ASSERT_EQ(control->GetCurrentRunId().GetNumber(), model.current);
        ASSERT_EQ(control->GetState(), model.state);
        ASSERT_EQ(settings.GetPlaybackRun().GetNumber(), model.playback);
    }

    ZExperimentSettings& settings;
};

// Random creations, deletions (kept or not), undeletions and selections,
// with the settings set playing back, against a plain model.
TEST_F(RunsTest, RandomRunOperationsFollowTheModel)
{
    RunModel model;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(control->CreateRun(), model.Create());
    // In the model, the first run created became the playback run; set and model both move from
    // there to the current run, 3, before playback starts.
    settings.SetPlaybackRun(RunId(model.current), true);
    model.playback = model.current;
    EnterState(PlayingBack);
    model.state = PlayingBack;
    ExpectMatches(model, QStringLiteral("start"));

    // The fixed seed gives the same draws every time; adding or removing a random() call shifts
    // all the draws after it.
    std::mt19937 random(67);
    for (int step = 0; step < 400; ++step) {
        const int kind = static_cast<int>(random() % 4);
        const QList<int> live = model.live;
        const QList<int> released = model.released.values();
        QString description;
        // A draw that does not fit, such as a creation while playing back or an undeletion with
        // nothing released, falls through to the continue and is not compared.
        if (kind == 0 && model.state == Idle) {
            const int number = control->CreateRun();
            description = QStringLiteral("create %1").arg(number);
            EXPECT_EQ(number, model.Create());
            EXPECT_EQ(runControl.calls.last(), QStringLiteral("CreateEmptyRun %1").arg(number));
        } else if (kind == 1 && !live.isEmpty()) {
            const int number = live[static_cast<int>(random() % live.size())];
            // About two of three deletions keep the run, which supplies the released numbers that
            // kind 2 needs.
            const bool keep = random() % 3 != 0;
            const QUuid deletionId = QUuid::createUuid();
            description = QStringLiteral("delete %1 keep %2").arg(number).arg(keep);
            // Has to be worked out before model.Delete, which moves the playback run on.
            const bool playingTheRun = model.state == PlayingBack && number == model.playback;
            control->DeleteRun(RunId(number), keep, 3, deletionId);
            EXPECT_TRUE(runControl.calls.contains(
                QStringLiteral("DeleteRunByNumber %1 %2 3").arg(number).arg(keep ? 1 : 0)));
            model.Delete(number, keep, deletionId);
            // The run left to play is replayed.
            if (playingTheRun && model.playback != 0) {
                EXPECT_EQ(runControl.calls.filter(QStringLiteral("StartReplay")).last(),
                          QStringLiteral("StartReplay %1").arg(model.playback));
            }
        } else if (kind == 2 && !released.isEmpty()) {
            const int number = released[static_cast<int>(random() % released.size())];
            description = QStringLiteral("undelete %1").arg(number);
            const int restoresBefore = runControl.Count(QStringLiteral("RestoreRun"));
            // Here the model goes first, because it holds the deletion id that the controller is
            // to be given.
            const QUuid deletionId = model.Undelete(number);
            control->UndeleteRun(number, QUuid::createUuid(), deletionId);
            EXPECT_EQ(runControl.Count(QStringLiteral("RestoreRun")), restoresBefore + 1);
        } else if (kind == 3 && !live.isEmpty()) {
            const int number = live[static_cast<int>(random() % live.size())];
            description = QStringLiteral("select %1").arg(number);
            control->SelectRun(RunId(number));
            model.Select(number);
        } else {
            continue;
        }
        ExpectMatches(model, QStringLiteral("step %1: %2").arg(step).arg(description));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(RunsTest, DeletingThePlayedRunReplaysTheLastRunLeftAtItsStoredPositionAndUndeletingGivesItBack)
{
    for (int i = 0; i < 3; ++i)
        control->CreateRun();
    settings.SetPlaybackRun(RunId(2), true);
    // The position belongs to run 3 and not to run 2, which is playing, so the later seek to 4.5
    // shows that the replacement run's own position is used.
    settings.SetPlaybackPosition(3, 4.5);
    EnterState(PlayingBack);
    const QUuid deletion = QUuid::createUuid();

    control->DeleteRun(RunId(2), true, 3, deletion);
    EXPECT_EQ(settings.GetPlaybackRun(), RunId(3));
    EXPECT_TRUE(runControl.calls.contains(QStringLiteral("StartReplay 3")));
    ASSERT_FALSE(runControl.replayClock.seeks.empty());
    EXPECT_EQ(runControl.replayClock.seeks.back(), 4.5);

    // The undeletion is expected to replay run 2 even when the tool is in record mode. It is given
    // the same deletion id as the DeleteRun above.
    settings.SetToolMode(ToolModeRecord);
    control->UndeleteRun(2, QUuid::createUuid(), deletion);
    EXPECT_EQ(settings.GetPlaybackRun(), RunId(2));
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1, 2, 3}));
    EXPECT_EQ(runControl.calls.last(), QStringLiteral("StartReplay 2"));
}

// Run 2 is playing when all the runs go, so the controller has to leave playback and the tool mode
// has to return from playback to record. A further DeleteLastRun then reports that there are no
// runs.
TEST_F(RunsTest, DeletingEveryRunLeavesNoCurrentRunAndTheControllerIdle)
{
    control->CreateRun();
    control->CreateRun();
    settings.SetPlaybackRun(RunId(2), true);
    EnterState(PlayingBack);
    settings.SetToolMode(ToolModePlayback);
    control->DeleteAllRuns(false, 3);
    EXPECT_TRUE(control->GetRunNumbers().isEmpty());
    EXPECT_EQ(control->GetCurrentRunId().GetNumber(), 0);
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_EQ(settings.GetToolMode(), ToolModeRecord);
    EXPECT_EQ(control->DeleteLastRun(false, 3), NoRunsExits);
}

TEST_F(RunsTest, TheCalibrationGroupDrawsItsOwnRunsAndReportsItsOwnCurrentRun)
{
    control->SetDataGroup(ZExperimentControl::CalibrationDataGroup);
    const ZNumberedObjectID id = control->NewRunId();
    EXPECT_EQ(id.GetNamespace(), CalibrationRunNamespaceName);
    control->SelectRun(id);
    EXPECT_EQ(control->GetCurrentRunId(), id);
    // No run was ever selected in group 1, so number 0 shows that the calibration selection does
    // not carry over.
    control->SetDataGroup(1);
    EXPECT_EQ(control->GetCurrentRunId().GetNumber(), 0);
}

TEST_F(RunsTest, NamesComeFromTheRunNameParameterOrTheFactorysFallbacks)
{
    ZDataParameterManager* parameters = ZDataParameterManager::Current();
    const QUuid runIdentifier = QUuid::createUuid();
    parameters->EnsureRun(runIdentifier);
    // The number parameter links run 1 to the identifier and so to the name; no CreateRun is
    // needed for the lookup.
    parameters->SetRunParameterValue(runIdentifier, RunNumberParameterID, 1, true, false);
    parameters->SetRunParameterValue(runIdentifier, RunNameParameterID, QStringLiteral("Cooling"), true, false);

    EXPECT_EQ(control->GetRunName(1), QStringLiteral("Cooling"));
    EXPECT_EQ(control->GetRunIdentifier(RunId(1)), runIdentifier);
    // The fallback names belong to the factory, so they are checked only if one exists: the
    // undefined name for an empty id, the none name for 7, which has no parameters.
    if (Namespaces::ZNamespaceFactory::HasInstance()) {
        const Namespaces::ZNamespaceFactory* names = Namespaces::ZNamespaceFactory::Instance();
        EXPECT_EQ(control->GetRunName(ZNumberedObjectID()), names->GetUndefinedName(RunNamespaceName));
        EXPECT_EQ(control->GetRunName(7), names->GetNoneName(RunNamespaceName));
    }
}

TEST_F(RunsTest, DeletingByIdentifierFindsTheRunAndAnUnknownIdentifierDoesNothing)
{
    ZDataParameterManager* parameters = ZDataParameterManager::Current();
    control->CreateRun();
    control->CreateRun();
    const QUuid second = QUuid::createUuid();
    parameters->EnsureRun(second);
    // Ties the identifier to run 2; without this number it would be as unknown as the fresh one
    // used first below.
    parameters->SetRunParameterValue(second, RunNumberParameterID, 2, true, false);

    control->DeleteRun(QUuid::createUuid(), true, 3, QUuid());
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1, 2}));
    control->DeleteRun(second, true, 3, QUuid());
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1}));
}

TEST_F(RunsTest, ReconcilingRemovesRunsWithoutDataAndBringsThemBackWithTheirIdentifiers)
{
    control->CreateRun();
    control->CreateRun();
    control->CreateRun();
    // Only run 2 has data, so the first call removes 1 and 3 and notes them in the map. The second
    // call gets true and the same map and brings back 3, which has data by then; 1 still has none
    // and stays out.
    runControl.runsWithRecordedData << 2;
    QMap<int, QUuid> identifiers;
    control->ReconcileRunsWithData(false, &identifiers);
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({2}));
    EXPECT_EQ(identifiers.keys(), QList<int>({1, 3}));
    EXPECT_TRUE(runControl.calls.contains(QStringLiteral("DeleteRunByNumber 1 1 5")));

    runControl.runsWithRecordedData << 3;
    control->ReconcileRunsWithData(true, &identifiers);
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({2, 3}));
}

TEST_F(RunsTest, AChangedParameterOfTheMonitorRunRenamesItAndEveryChangeIsPassedOn)
{
    int passedOn = 0;
    struct Counter : ZEventHandlerHost {
        int* count;
        void On(IExperimentControl&, ZRunEventArgs&) { ++*count; }
    } counter;
    // Must be set before the handler is added, because On writes through this pointer and it has
    // no initial value.
    counter.count = &passedOn;
    control->RunParameterChanged.AddHandler(
        ZTwoArgDelegate<Counter, Counter, IExperimentControl&, ZRunEventArgs&>(&counter, &Counter::On));
    ZDataParameterManager* parameters = ZDataParameterManager::Current();
    const QUuid monitorRun = QUuid::createUuid();
    parameters->EnsureRun(monitorRun);
    parameters->SetRunParameterValue(monitorRun, RunNumberParameterID, -4, true, false);
    parameters->SetRunParameterValue(monitorRun, RunNameParameterID, QStringLiteral("Live view"), true, false);
    // Only a lower bound: the test leaves open how many events the parameter changes raise.
    EXPECT_GE(passedOn, 1);
    EXPECT_EQ(control->GetRunName(-4), QStringLiteral("Live view"));
}

TEST_F(RunsTest, TheExperimentTimeIsTheReplayPositionWhilePlayingBack)
{
    control->CreateRun();
    EnterState(PlayingBack);
    // The clock moves after playback was entered, so a position copied on entry and left at that
    // would not give 12.5.
    runControl.replayClock.Seek(12.5);
    const ZPhysicalQuantity time = control->GetExperimentTime();
    EXPECT_EQ(time.GetUnit(), 0);
    EXPECT_DOUBLE_EQ(time.ToDouble(), 12.5);
}
