/*
 * Runs the state machine behind an experiment: it decides which moves between the five states are
 * allowed, carries them out and cleans up when sampling ends. ChangeState announces a move, looks
 * up its handler in the transition table, lets the handler set m_state and announces the outcome.
 * OnReturnToIdle calls StopSampling before it sets Idle, because the clean-up picks its steps by
 * the state being left. NoteStart records how a run began, and the stop path uses that to end the
 * right collection and drop an empty run.
 */
#include "experiment/ZExperimentControl.h"

#include "core/events/ZDelegate.h"
#include "data/repository/IRepositoryRunControl.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/ZExperimentSettings.h"
#include "experiment/triggers/ZTriggerManager.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <limits>

using namespace ExperimentControls;

namespace {

constexpr int StateCount = 5;

// Guards the table index: without the range check, target 5 from state 0 would land in slot 5,
// which belongs to state 1.
bool IsState(int state)
{
    return state >= 0 && state < StateCount;
}

// Sets the flag for as long as the scope lives, restoring what it was.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    // Puts back the earlier value instead of false, so a ChangeState nested in another leaves the
    // flag set until the outer one ends.
    ~FlagScope() { m_flag = m_previous; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

}  // namespace

const std::array<ZExperimentControl::TransitionHandler, 25>& ZExperimentControl::TransitionTable()
{
    // Indexed by current state * 5 + target; an empty entry forbids the
    // transition.
    static const std::array<TransitionHandler, 25> table = {
        nullptr, &ZExperimentControl::OnEnterWaitingForTrigger, &ZExperimentControl::OnStartRecording,
        &ZExperimentControl::OnStartPlayback, &ZExperimentControl::OnStartMonitoring,
        &ZExperimentControl::OnReturnToIdle, nullptr, &ZExperimentControl::OnTriggeredRecording, nullptr, nullptr,
        &ZExperimentControl::OnReturnToIdle, nullptr, nullptr, nullptr, nullptr,
        &ZExperimentControl::OnReturnToIdle, nullptr, nullptr, nullptr, nullptr,
        &ZExperimentControl::OnReturnToIdle, nullptr, nullptr, nullptr, nullptr,
    };
    return table;
}

ZExperimentControl::TransitionHandler ZExperimentControl::FindTransition(int from, int target) const
{
    if (!IsState(from) || !IsState(target))
        return nullptr;
    // For example, state 1 to target 2 gives 1 * 5 + 2 = 7, the OnTriggeredRecording entry.
    return TransitionTable()[static_cast<std::size_t>(from * StateCount + target)];
}

bool ZExperimentControl::IsTransitionAllowed(int target) const
{
    return FindTransition(m_state, target) != nullptr;
}

// Tries every target against the table row of the current state: from state 1 the result is 0 and
// 2, from state 2 just 0.
std::vector<int> ZExperimentControl::GetAllowedTargetStates() const
{
    std::vector<int> targets;
    for (int target = 0; target < StateCount; ++target)
        if (IsTransitionAllowed(target))
            targets.push_back(target);
    return targets;
}

std::vector<int> ZExperimentControl::GetAllStates()
{
    return {Idle, WaitingForTrigger, Recording, PlayingBack, Monitoring};
}

// Judges by the controller's own state, not by the hardware; playback does not count as sampling.
bool ZExperimentControl::IsSampling() const
{
    return m_state == WaitingForTrigger || m_state == Recording || m_state == Monitoring;
}

void ZExperimentControl::RaiseRecordingState(ZEvent<IExperimentControl&, ZExperimentControlEventArgs&>& event,
                                             int oldState, int newState, int mode, bool conditionInitiated)
{
    // The run is read at each raise, so the changed event shows a run that was switched during the
    // transition.
    ZExperimentControlEventArgs args(m_currentRun, oldState, newState, mode, mode, conditionInitiated);
    event.Raise(*this, args);
}

bool ZExperimentControl::ChangeState(int target)
{
    // Rate changes that the transition's handlers cause belong to it.
    const FlagScope changing(m_changingState);
    m_runningSettingsId = 0;
    if (target == m_state && m_state != Idle)
        return false;
    const int oldState = m_state;
    // Read once up front, so both events carry the same mode even if the handler alters the
    // settings.
    const int mode = GetActiveExperimentSettings().GetRecordingMode();
    RaiseRecordingState(RecordingStateChanging, oldState, target, mode, false);
    const TransitionHandler handler = FindTransition(m_state, target);
    if (handler == nullptr) {
        REPORT_EXPERIMENT_CONTROL_ERROR(StateTransitionIsInvalid);
        return false;
    }
    // The handler gets m_state by reference and sets it itself, so the state reached can differ
    // from the target: OnEnterWaitingForTrigger ends in Idle.
    const int result = (this->*handler)(m_state);
    if (result != Ok) {
        REPORT_EXPERIMENT_CONTROL_ERROR(result);
        // A failed handler may have changed m_state already, so it is forced to Idle before
        // listeners are told.
        m_state = Idle;
        RaiseRecordingState(RecordingStateChanged, oldState, Idle, mode, false);
        return false;
    }
    m_runningSettingsId = m_state != Idle ? GetActiveExperimentSettings().GetId() : 0;
    RaiseRecordingState(RecordingStateChanged, oldState, m_state, mode, m_conditionInitiated);
    if (m_state != Idle)
        ZTriggerManager::OnStateChanged(m_currentRun.GetNumber());
    return true;
}

void ZExperimentControl::Stop()
{
    // Idle to Idle has no table entry and would be reported as an invalid transition.
    if (m_state != Idle)
        ChangeState(Idle);
}

int ZExperimentControl::OnEnterWaitingForTrigger(int& state)
{
    // Waiting for a trigger is reached through the recording start, which
    // knows whether the recording waits.
    state = Idle;
    return Ok;
}

int ZExperimentControl::OnTriggeredRecording(int& state)
{
    state = Recording;
    return Ok;
}

int ZExperimentControl::OnReturnToIdle(int& state)
{
    StopSampling();
    state = Idle;
    return Ok;
}

void ZExperimentControl::NoteStart(StartKind kind, CollectionKind collection, const ZNumberedObjectID& startedRun)
{
    m_startKind = kind;
    m_collectionKind = collection;
    // Only a start that made a new run remembers it, which keeps the empty-run deletion away from
    // runs that existed before.
    m_startedRun = kind == NewRunStart ? startedRun : ZNumberedObjectID();
}

// Each collection kind has its own stop call, so this depends on the kind passed to NoteStart when
// the collection began.
void ZExperimentControl::EndCollection()
{
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (runControl == nullptr)
        return;
    switch (m_collectionKind) {
    case CollectionKind::ManualSampling:
        runControl->StopManualSampling();
        break;
    case CollectionKind::Harvest:
        runControl->StopHarvest();
        break;
    case CollectionKind::HarvestIntoRun:
        runControl->StopHarvestIntoRun();
        break;
    case CollectionKind::Recording:
        runControl->StopRecording();
        break;
    }
}

void ZExperimentControl::StopSampling()
{
    // A stop put off to the next loop turn must not end a start that
    // follows this stop at once.
    CancelDeferredStop();
    SetKeepSystemAwake(0);
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware != nullptr && hardware->IsSampling()) {
        // Raising the stopped event runs this again, nested, before the
        // stop returns.
        hardware->StopSampling(m_state == Recording, false);
        hardware->SetAuxiliaryFlag(true);
    }
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (m_state == PlayingBack && runControl != nullptr)
        runControl->StopReplay();
    if (IsSampling())
        EndCollection();
    UnsubscribeConditions();
    if (auto* working = dynamic_cast<ZExperimentSettings*>(m_workingSettings.get()))
        working->ClearSensorSettings();
    // Needs m_startKind as the start left it, so it comes before the reset below; after a nested
    // stop it finds NoStart and does nothing.
    DeleteStartedRunWhenEmpty();
    if (m_state == Recording || m_state == Monitoring)
        ForgetPlaybackRunAfterRecording();
    m_startKind = NoStart;
    ZTriggerManager::TeardownAll();
}

void ZExperimentControl::DeleteStartedRunWhenEmpty()
{
    // A run still waiting for its trigger goes even when empty runs are kept; for recording and
    // monitoring m_keepEmptyRuns decides.
    const bool emptyRunGoes =
        ((m_state == Recording || m_state == Monitoring) && !m_keepEmptyRuns) || m_state == WaitingForTrigger;
    if (!emptyRunGoes || m_startKind != NewRunStart)
        return;
    // Only the run this start began is tested and deleted: the current run
    // may have been switched to an older one meanwhile.
    const ZNumberedObjectID started = m_startedRun;
    // Cleared before DeleteRun, so a stop nested in the deletion finds nothing left to delete.
    m_startKind = NoStart;
    m_startedRun = ZNumberedObjectID();
    if (started.GetNumber() == 0 || !GetRunNumbers().contains(started.GetNumber()))
        return;
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (runControl != nullptr &&
        runControl->HasRecordedDataForGroup(m_runDataGroup, started.GetNumber()))
        return;
    DeleteRun(started, false, 7, QUuid());
}

void ZExperimentControl::ForgetPlaybackRunAfterRecording()
{
    const QList<int> live = GetRunNumbers();
    if (live.isEmpty())
        return;
    IExperimentSettings& active = GetActiveExperimentSettings();
    // Infinity stands for no remembered place in the last live run.
    active.SetPlaybackPosition(live.last(), std::numeric_limits<double>::infinity());
    active.SetPlaybackRun(m_currentRun, false);
}
