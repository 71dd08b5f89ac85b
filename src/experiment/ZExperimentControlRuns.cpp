// Runs: the live run numbers, the current run, names and identifiers,
// creation, deletion that can be undone (with the playback switch when the
// played run goes), reconciliation with the repository's data, and the
// experiment time.
#include "experiment/ZExperimentControl.h"

#include "data/measurements/clocks/IDataTimer.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/measurements/base/IDataReplayControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/IExperimentSettings.h"

using namespace ExperimentControls;

namespace {

ZData::IDataParameterControl* RunParameters()
{
    return ZData::IRepository::GetDataParameterManager();
}

// Only wraps an existing number in the ordinary run namespace; new numbers come from
// ZNumberedObjectID::Create.
ZNumberedObjectID OrdinaryRun(int number)
{
    return ZNumberedObjectID(RunNamespaceName, number);
}

}  // namespace

// ---- Live runs ----

QList<int> ZExperimentControl::GetRunNumbers() const
{
    // Released numbers belong to deleted runs that may still be restored, so they are taken out:
    // with 1, 2 and 3 in use and 2 released, the live runs are 1 and 3.
    const QList<int> released = ZNumberedObjectID::ReleasedNumbers(RunNamespaceName);
    QList<int> live;
    for (int number : ZNumberedObjectID::NumbersInUse(RunNamespaceName))
        if (!released.contains(number))
            live.append(number);
    return live;
}

QMap<int, ZNumberedObjectID> ZExperimentControl::GetRunIdMap() const
{
    QMap<int, ZNumberedObjectID> runs;
    for (int number : GetRunNumbers())
        runs.insert(number, OrdinaryRun(number));
    return runs;
}

// ---- The current run ----

ZNumberedObjectID ZExperimentControl::GetCurrentRunId() const
{
    return m_runDataGroup == CalibrationDataGroup ? m_currentCalibrationRun : m_currentRun;
}

int ZExperimentControl::SelectRun(ZNumberedObjectID runId)
{
    if (m_state != Idle && m_state != PlayingBack)
        REPORT_EXPERIMENT_CONTROL_ERROR(CanChangeModeWhenIdleOnly);
    // A reference to the slot of the data group in use, so the comparison and the assignment below
    // work on the same run.
    ZNumberedObjectID& current = m_runDataGroup == CalibrationDataGroup ? m_currentCalibrationRun : m_currentRun;
    // Selecting the run that is already current raises no event.
    if (runId != current) {
        current = runId;
        ZRunEventArgs args(runId.GetNumber(), 0);
        CurrentRunChanged.Raise(*this, args);
    }
    return Ok;
}

// ---- Creating ----

int ZExperimentControl::CreateRun()
{
    const ZNumberedObjectID id = ZNumberedObjectID::Create(RunNamespaceName);
    const QString name = MakeRunName(id);
    // The repository gets the run before it is selected and announced. Here CurrentRunChanged
    // comes before RunCreated, the reverse of a recording start.
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
        runControl->CreateEmptyRun(m_runDataGroup, static_cast<unsigned>(id.GetNumber()), name);
    SelectRun(id);
    ZRunEventArgs args(id.GetNumber(), 0);
    RunCreated.Raise(*this, args);
    return id.GetNumber();
}

ZNumberedObjectID ZExperimentControl::NewRunId()
{
    // Calibration runs are numbered in a namespace of their own, so GetRunNumbers, which reads the
    // ordinary one, does not list them.
    const ZNumberedObjectID id = ZNumberedObjectID::Create(
        m_runDataGroup == CalibrationDataGroup ? CalibrationRunNamespaceName : RunNamespaceName);
    if (GetActiveExperimentSettings().GetRecordingMode() == RecordingModeManual) {
        // Emptied without an event, so that the stored target always counts
        // as a change and reaches the views and the repository.
        m_activeManualTargets.clear();
        SetActiveManualTargets({m_manualTarget});
    }
    return id;
}

// ---- Names and identifiers ----

QString ZExperimentControl::GetRunName(int runNumber) const
{
    return GetRunName(OrdinaryRun(runNumber));
}

QString ZExperimentControl::GetRunName(ZNumberedObjectID runId) const
{
    const bool hasFactory = Namespaces::ZNamespaceFactory::HasInstance();
    // The number of a default-constructed id marks the undefined run, which gets a name of its own
    // and is not looked up.
    if (runId.GetNumber() == ZNumberedObjectID().GetNumber())
        return hasFactory ? Namespaces::ZNamespaceFactory::Instance()->GetUndefinedName(RunNamespaceName) : QString();
    QVariant text;
    ZData::IDataParameterControl* parameters = RunParameters();
    // A result of 0 means that the text was found. Otherwise, or without a parameter manager, the
    // factory's name for "none" is used, and without a factory an empty string.
    if (parameters != nullptr &&
        parameters->GetRunParameterDisplayText(text, static_cast<unsigned>(runId.GetNumber()),
                                               RunNameParameterID) == 0)
        return text.toString();
    return hasFactory ? Namespaces::ZNamespaceFactory::Instance()->GetNoneName(RunNamespaceName) : QString();
}

QUuid ZExperimentControl::GetRunIdentifier(ZNumberedObjectID runId) const
{
    const ZData::IDataParameterControl* parameters = RunParameters();
    return parameters != nullptr ? parameters->GetRunIDForRunNumber(static_cast<uint>(runId.GetNumber())) : QUuid();
}

// ---- Deleting ----

int ZExperimentControl::DeleteRun(ZNumberedObjectID runId, bool keep, int kind, QUuid deletionId)
{
    // Answers NoRunsExits before anything has changed.
    if (GetRunNumbers().isEmpty()) {
        REPORT_EXPERIMENT_CONTROL_ERROR(NoRunsExits);
        return NoRunsExits;
    }
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    DeletedRunRecord record;
    // Taken now because the state may have moved to Idle by the end of the deletion, and
    // UndeleteRun has to know that playback was running.
    record.wasPlayingBack = m_state == PlayingBack;
    ZNumberedObjectID newPlaybackRun;
    if (record.wasPlayingBack) {
        const ZNumberedObjectID playedRun = GetActiveExperimentSettings().GetPlaybackRun();
        const bool deletingPlaybackRun = runId == playedRun;
        // Replay is stopped before the sets are pointed elsewhere and the run's data is removed.
        if (runControl != nullptr)
            runControl->StopReplay();
        QList<int> runs = GetRunNumbers();
        if (!runs.isEmpty()) {
            // Chooses what plays next. With runs 1, 2 and 3 and run 3 playing, deleting 1 keeps 3,
            // while deleting 3 moves to 2. If the played run was the only one, the new run stays
            // undefined.
            if (!deletingPlaybackRun)
                newPlaybackRun = playedRun;
            else if (runs.removeOne(runId.GetNumber()), !runs.isEmpty())
                newPlaybackRun = OrdinaryRun(runs.last());
        }
        for (const auto& [id, settings] : m_settings) {
            if (settings->GetPlaybackRun() != runId)
                continue;
            // Remembers each set that played this run and whether its tool was in playback mode,
            // so that UndeleteRun can put both back.
            record.playbackSettings.insert(id, settings->GetToolMode() == ToolModePlayback);
            settings->SetPlaybackRun(newPlaybackRun, false);
        }
    }
    // Stored only when a set was affected and the caller gave an id; without that id UndeleteRun
    // could not find the record again.
    if (!record.playbackSettings.isEmpty() && !deletionId.isNull())
        m_deletedRunRecords.insert(deletionId, record);
    // The repository drops the run before the number is released, so the number is not free while
    // its data still stands.
    if (runControl != nullptr)
        runControl->DeleteRunByNumber(m_runDataGroup, static_cast<unsigned>(runId.GetNumber()), keep, kind);
    const bool wasCurrent = runId == m_currentRun;
    runId.Release(keep);
    const QList<int> live = GetRunNumbers();
    // The last live run takes over: with 1, 2 and 4 left, run 4 becomes current. With none left
    // the current run is undefined.
    if (wasCurrent)
        m_currentRun = live.isEmpty() ? ZNumberedObjectID() : OrdinaryRun(live.last());
    // A deletion inside a transition (the empty-run clean-up of a stop) is
    // already on its way to Idle.
    if (live.isEmpty() && m_state != Idle && !m_changingState) {
        ChangeState(Idle);
        GetActiveExperimentSettings().SetToolMode(ToolModeRecord);
    }
    // Playback resumes only when another run was chosen, and only after the deletion is complete.
    if (newPlaybackRun.GetNumber() != ZNumberedObjectID().GetNumber())
        ReplayRunAtStoredPosition(newPlaybackRun);
    ZRunEventArgs args(runId.GetNumber(), 0);
    (keep ? RunRemoved : RunDeleted).Raise(*this, args);
    return Ok;
}

int ZExperimentControl::DeleteRun(QUuid runIdentifier, bool keep, int kind, QUuid deletionId)
{
    // Live runs are searched before released ones, so a run already set aside can still be deleted
    // for good. An unknown identifier changes nothing and also gives Ok. The loops walk over
    // copies, which the deletion does not disturb.
    for (const QList<int>& numbers : {GetRunNumbers(), ZNumberedObjectID::ReleasedNumbers(RunNamespaceName)})
        for (int number : numbers)
            if (GetRunIdentifier(OrdinaryRun(number)) == runIdentifier)
                return DeleteRun(OrdinaryRun(number), keep, kind, deletionId);
    return Ok;
}

int ZExperimentControl::DeleteAllRuns(bool keep, int kind)
{
    // The list is read again after each deletion. The loop ends because DeleteRun releases the
    // number, which takes it off the live list.
    for (QList<int> live = GetRunNumbers(); !live.isEmpty(); live = GetRunNumbers())
        DeleteRun(OrdinaryRun(live.last()), keep, kind, QUuid());
    return Ok;
}

int ZExperimentControl::DeleteLastRun(bool keep, int kind)
{
    const QList<int> live = GetRunNumbers();
    if (live.isEmpty()) {
        REPORT_EXPERIMENT_CONTROL_ERROR(NoRunsExits);
        return NoRunsExits;
    }
    return DeleteRun(OrdinaryRun(live.last()), keep, kind, QUuid());
}

void ZExperimentControl::NotifyRunDeleted(IExperimentControl&, ZRunDeletedNoticeEventArgs& record)
{
    // Passes the notice on with run number 0 and deletes nothing itself, so subscribers cannot
    // tell from it which run went.
    ZRunEventArgs args(0, 0);
    (record.removed ? RunRemoved : RunDeleted).Raise(*this, args);
}

// ---- Undeleting ----

int ZExperimentControl::UndeleteRun(int runNumber, QUuid runIdentifier, QUuid deletionId)
{
    DeletedRunRecord record;
    // Taking the record out makes it usable once. An unknown id gives an empty record, and
    // playback is then left alone.
    if (!deletionId.isNull())
        record = m_deletedRunRecords.take(deletionId);
    const bool restorePlayback =
        (m_state == PlayingBack || record.wasPlayingBack) && !record.playbackSettings.isEmpty();
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (restorePlayback && runControl != nullptr)
        runControl->StopReplay();
    ZNumberedObjectID id = OrdinaryRun(runNumber);
    // A run that is still live skips this block, so a repeated call does not restore it or raise
    // the event again.
    if (id.IsReleased()) {
        id.Reclaim();
        if (runControl != nullptr)
            runControl->RestoreRun(runIdentifier);
        ZRunEventArgs args(runNumber, 0);
        RunRestored.Raise(*this, args);
    }
    if (!restorePlayback)
        return Ok;
    for (const auto& [settingsId, settings] : m_settings) {
        // Sets added since the deletion have no entry and keep their playback run.
        const auto recorded = record.playbackSettings.constFind(settingsId);
        if (recorded == record.playbackSettings.cend())
            continue;
        settings->SetPlaybackRun(id, true);
        // Only a set that was in playback mode at the deletion is returned to it.
        if (recorded.value() && settings->GetToolMode() != ToolModePlayback)
            settings->SetToolMode(ToolModePlayback);
    }
    if (m_state != PlayingBack) {
        // An undefined current run is replaced before the change to playback; a valid selection is
        // kept.
        if (GetCurrentRunId().GetNumber() == ZNumberedObjectID().GetNumber())
            SelectRun(id);
        ChangeState(PlayingBack);
    }
    // Comes after the state change, so that the seek acts on the replay started for the restored
    // run.
    ReplayRunAtStoredPosition(id);
    return Ok;
}

void ZExperimentControl::ReplayRunAtStoredPosition(const ZNumberedObjectID& run)
{
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (runControl == nullptr)
        return;
    // The replay is started before its control is asked for, and the seek then moves it to the
    // position the active set holds for this run.
    runControl->StartReplay(static_cast<unsigned>(run.GetNumber()));
    // The stored position goes as it is, +infinity included.
    if (ZData::IDataReplayControl* replay = runControl->GetReplayControl())
        replay->Seek(GetActiveExperimentSettings().GetPlaybackPosition(run.GetNumber()));
}

// ---- Runs without data ----

void ZExperimentControl::ReconcileRunsWithData(bool restore, QMap<int, QUuid>* runIdentifiers)
{
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (runControl == nullptr)
        return;
    // The two directions belong together: the first sets runs without data aside, and the second
    // brings back those that have data again. The caller can pass the same map to both.
    if (!restore) {
        for (int number : GetRunNumbers()) {
            if (runControl->HasDataSetForGroup(m_runDataGroup, number))
                continue;
            // Saved before the deletion, while the run can still be looked up. An identifier
            // already in the map is not overwritten.
            if (runIdentifiers != nullptr && !runIdentifiers->contains(number))
                runIdentifiers->insert(number, GetRunIdentifier(OrdinaryRun(number)));
            // Keep is true so that the number stays among the released ones, where the restoring
            // pass finds it.
            DeleteRun(OrdinaryRun(number), true, 5, QUuid());
        }
        return;
    }
    for (int number : ZNumberedObjectID::ReleasedNumbers(RunNamespaceName)) {
        if (!runControl->HasDataSetForGroup(m_runDataGroup, number))
            continue;
        // The saved identifier comes first, because a deleted run may no longer have one in the
        // parameter manager.
        const QUuid identifier = runIdentifiers != nullptr && runIdentifiers->contains(number)
                                     ? runIdentifiers->value(number)
                                     : GetRunIdentifier(OrdinaryRun(number));
        UndeleteRun(number, identifier, QUuid());
    }
}

// ---- Run parameters ----

void ZExperimentControl::OnRunParameterChanged(ZData::IDataParameterControl& parameters,
                                               ZData::ZDataParameterValueChangedEventArgs& args)
{
    constexpr int monitorRunNumber = -4;
    // The monitoring run's text is kept here, since OnStartMonitoring names the run anew at each
    // start.
    if (args.rowNumber == monitorRunNumber) {
        QVariant text;
        if (parameters.GetRunParameterDisplayText(text, static_cast<unsigned>(monitorRunNumber), args.parameterID) == 0)
            m_monitorRunName = text.toString();
    }
    // The event carries the current run's number, not the row that changed.
    ZRunEventArgs runArgs(GetCurrentRunId().GetNumber(), 0);
    RunParameterChanged.Raise(*this, runArgs);
}

// ---- Experiment time ----

ZPhysicalQuantity ZExperimentControl::GetExperimentTime()
{
    // Stays 0 when there is no run control, replay control or timer to ask.
    double time = 0.0;
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl()) {
        // During playback only the replay's time counts; the data timer is not used even if the
        // replay control is missing.
        if (m_state == PlayingBack) {
            if (const ZData::IDataReplayControl* replay = runControl->GetReplayControl())
                time = replay->GetReplayTime();
        } else if (const ZData::IDataTimer* timer = runControl->GetDataTimer()) {
            ZDataValue value;
            timer->GetCurrentTime(value);
            time = value.ToDouble();
        }
    }
    return ZPhysicalQuantity(time, 0);
}
