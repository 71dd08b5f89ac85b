// Playback: entering PlayingBack at the played run's stored position, the
// playback operations forwarded to the repository's replay clock, and the
// clock's events turned into PlaybackChanged.
#include "experiment/ZExperimentControl.h"

#include "core/events/ZDelegate.h"
#include "core/support/NumberHelpers.h"
#include "data/measurements/base/IDataReplayControl.h"
#include "data/repository/IRepositoryRunControl.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/IExperimentSettings.h"

#include <cmath>
#include <limits>

using namespace ExperimentControls;

namespace {

using ReplayDelegate = ZOneArgDelegate<ZExperimentControl, ZExperimentControl, ZData::IDataReplayControl&>;
using ReplayTimeDelegate = ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, ZData::IDataReplayControl&,
                                           ZData::ZDataReplayTimeUpdatedEventArgs&>;
using ReplayVolumeDelegate = ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, ZData::IDataReplayControl&,
                                             ZData::ZDataReplayVolumeChangedEventArgs&>;

// The gap between 1.0 and the next larger double: the start and end tests forgive rounding error,
// not a real distance in time.
constexpr double PlaybackTimeTolerance = 2.220446049250313e-16;
// These three values travel as the kind of PlaybackEventArgs, so listeners depend on the numbers
// as well as on the names.
constexpr int PlaybackPlaying = 0;
constexpr int PlaybackPaused = 1;
constexpr int PlaybackTimeUpdated = 2;

// Adding and removing share one path, so the two lists of events cannot drift apart. The delegate
// is built anew for each call, so removal relies on delegates matching by object and method, not
// by identity.
template <class Event, class Delegate>
void SetReplayHandler(Event& event, const Delegate& handler, bool subscribe)
{
    if (subscribe)
        event.AddHandler(handler);
    else
        event.RemoveHandler(handler);
}

}  // namespace

// Looked up on every call and never kept, because the run control it comes from can be absent. The
// result may be null, and each caller checks it before use.
ZData::IDataReplayControl* ZExperimentControl::ReplayClock() const
{
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    return runControl != nullptr ? runControl->GetReplayControl() : nullptr;
}

// ---- Entering and leaving ----

bool ZExperimentControl::CanStartPlayback()
{
    return IsTransitionAllowed(PlayingBack) && !GetRunNumbers().isEmpty();
}

bool ZExperimentControl::StartPlayback()
{
    // Handlers are attached before the state changes, so whatever the clock raises during the
    // change already reaches PlaybackChanged.
    SetReplaySubscribed(true);
    return ChangeState(PlayingBack);
}

void ZExperimentControl::StopPlayback()
{
    // The reverse order of StartPlayback: the handlers stay attached until the change to Idle is
    // done, so the clock's last events are still passed on.
    ChangeState(Idle);
    SetReplaySubscribed(false);
}

void ZExperimentControl::SetReplaySubscribed(bool subscribe)
{
    ZData::IDataReplayControl* clock = ReplayClock();
    if (clock == nullptr)
        return;
    SetReplayHandler(clock->ZDataReplayStarted, ReplayDelegate(this, &ZExperimentControl::OnReplayStarted), subscribe);
    SetReplayHandler(clock->ZDataReplayPaused, ReplayDelegate(this, &ZExperimentControl::OnReplayPaused), subscribe);
    SetReplayHandler(clock->ZDataReplayTimeUpdated, ReplayTimeDelegate(this, &ZExperimentControl::OnReplayTimeUpdated),
                     subscribe);
    SetReplayHandler(clock->ZDataReplaySpeedChanged, ReplayDelegate(this, &ZExperimentControl::OnReplaySpeedChanged),
                     subscribe);
    SetReplayHandler(clock->ZDataReplayVolumeChanged,
                     ReplayVolumeDelegate(this, &ZExperimentControl::OnReplayVolumeChanged), subscribe);
}

int ZExperimentControl::OnStartPlayback(int& state)
{
    // Set first so that the error return below leaves the caller in Idle; PlayingBack is written
    // only after the clock has been positioned.
    state = Idle;
    // A default-constructed ID stands for no run, so its number is what an empty selection is
    // compared with.
    if (GetCurrentRunId().GetNumber() == ZNumberedObjectID().GetNumber()) {
        REPORT_EXPERIMENT_CONTROL_ERROR(NoCurrentRun);
        return NoCurrentRun;
    }
    IExperimentSettings& set = GetActiveExperimentSettings();
    // The run to play comes from the settings, not from the current run; the check above only
    // ensures that some run is selected.
    const int playbackRun = set.GetPlaybackRun().GetNumber();
    // Replay starts before the position is worked out, because the time range read below comes
    // from the replay clock.
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
        runControl->StartReplay(static_cast<unsigned>(playbackRun));
    double position = set.GetPlaybackPosition(playbackRun);
    // Infinity marks a position that was never set, and playback then begins at the start of the
    // range. With a range of 2 to 10, position becomes 2 and last is discarded. A stored 7 is used
    // as it is.
    if (position == std::numeric_limits<double>::infinity()) {
        double last = 0.0;
        GetPlaybackTimeRange(position, last);
    }
    SetPlaybackSpeed(set.GetPlaybackSpeed());
    if (ZData::IDataReplayControl* clock = ReplayClock())
        clock->Seek(position);
    state = PlayingBack;
    SetKeepSystemAwake(2);
    return Ok;
}

// ---- Forwarded to the replay clock ----

void ZExperimentControl::PausePlayback()
{
    ZData::IDataReplayControl* clock = ReplayClock();
    if (clock != nullptr && clock->IsPlaying())
        clock->Pause();
}

void ZExperimentControl::ResumePlayback()
{
    ZData::IDataReplayControl* clock = ReplayClock();
    // Paused replay still counts as active, so this lets a resume through but stops Play from
    // reaching a clock with no replay.
    if (clock == nullptr || !clock->IsReplayActive())
        return;
    // Applied again before Play, so a speed changed in the settings during a pause takes effect on
    // resuming.
    SetPlaybackSpeed(GetActiveExperimentSettings().GetPlaybackSpeed());
    clock->Play(0, 0);
}

bool ZExperimentControl::IsPlaybackReady() const
{
    const ZData::IDataReplayControl* clock = ReplayClock();
    return clock != nullptr && clock->IsReplayActive();
}

bool ZExperimentControl::IsPlaybackRunning() const
{
    const ZData::IDataReplayControl* clock = ReplayClock();
    return clock != nullptr && clock->IsPlaying();
}

void ZExperimentControl::SetPlaybackSpeed(int exponent)
{
    if (ZData::IDataReplayControl* clock = ReplayClock())
        clock->SetSpeedExponent(exponent);
}

int ZExperimentControl::GetPlaybackSpeed() const
{
    const ZData::IDataReplayControl* clock = ReplayClock();
    return clock != nullptr ? clock->GetSpeedExponent() : 0;
}

void ZExperimentControl::GetPlaybackSpeedRange(int& lowest, int& highest) const
{
    // Zeroed first so that a missing clock gives the range 0 to 0. GetPlaybackSpeed then returns 0
    // as well, and both CanPlaybackFaster and CanPlaybackSlower answer false.
    lowest = 0;
    highest = 0;
    if (const ZData::IDataReplayControl* clock = ReplayClock())
        clock->GetSpeedExponentRange(lowest, highest);
}

void ZExperimentControl::ReservedPlaybackOperation1()
{
    REPORT_EXPERIMENT_CONTROL_ERROR(NotImplemented);
}

void ZExperimentControl::ReservedPlaybackOperation2()
{
    REPORT_EXPERIMENT_CONTROL_ERROR(NotImplemented);
}

bool ZExperimentControl::CanPlaybackFaster() const
{
    int lowest = 0;
    int highest = 0;
    GetPlaybackSpeedRange(lowest, highest);
    // Strict, so the top speed itself gives false: with a range of -2 to 3, speed 2 can go faster
    // and speed 3 cannot.
    return GetPlaybackSpeed() < highest;
}

bool ZExperimentControl::CanPlaybackSlower() const
{
    int lowest = 0;
    int highest = 0;
    GetPlaybackSpeedRange(lowest, highest);
    return lowest < GetPlaybackSpeed();
}

// Clamps the request to the replay range before seeking: with a range of 0 to 10, 12 seeks to 10
// and -1 seeks to 0.
void ZExperimentControl::SetPlaybackTime(double time)
{
    double first = 0.0;
    double last = 0.0;
    GetPlaybackTimeRange(first, last);
    // A NaN bound clamps nothing.
    if (time < first)
        time = first;
    if (time > last)
        time = last;
    if (ZData::IDataReplayControl* clock = ReplayClock())
        clock->Seek(time);
}

double ZExperimentControl::GetPlaybackTime() const
{
    const ZData::IDataReplayControl* clock = ReplayClock();
    return clock != nullptr ? clock->GetReplayTime() : std::numeric_limits<double>::quiet_NaN();
}

void ZExperimentControl::GetPlaybackTimeRange(double& first, double& last) const
{
    // NaN marks a bound as unknown. Both are set before the clock is looked up, so callers never
    // read stale values after the early return.
    first = std::numeric_limits<double>::quiet_NaN();
    last = std::numeric_limits<double>::quiet_NaN();
    const ZData::IDataReplayControl* clock = ReplayClock();
    if (clock == nullptr)
        return;
    ZDataValue start;
    ZDataValue end;
    clock->GetReplayRange(start, end);
    first = NumberOrNaN(start);
    last = NumberOrNaN(end);
}

void ZExperimentControl::StepPlayback(int kind)
{
    ZData::IDataReplayControl* clock = ReplayClock();
    if (clock == nullptr)
        return;
    // Kinds 1 and 2 do the same single step back, and 3 and 4 the same step forward; 0 and 5 jump
    // to the ends. Any other kind is ignored without an error.
    switch (kind) {
    case 0:
        clock->Rewind();
        break;
    case 1:
    case 2:
        clock->StepBack();
        break;
    case 3:
    case 4:
        clock->StepForward();
        break;
    case 5:
        clock->GoToEnd();
        break;
    default:
        break;
    }
}

void ZExperimentControl::SetPlaybackVolume(double volume)
{
    if (ZData::IDataReplayControl* clock = ReplayClock())
        clock->SetVolume(volume);
}

void ZExperimentControl::SetPlaybackMuted(bool muted)
{
    if (ZData::IDataReplayControl* clock = ReplayClock())
        clock->SetMuted(muted);
}

bool ZExperimentControl::IsPlaybackMuted() const
{
    const ZData::IDataReplayControl* clock = ReplayClock();
    return clock != nullptr && clock->IsMuted();
}

bool ZExperimentControl::IsPlaybackAtStart() const
{
    double first = 0.0;
    double last = 0.0;
    GetPlaybackTimeRange(first, last);
    // Compared with a tolerance because the clock's time and the range bound are separate doubles
    // that may differ by rounding.
    return CompareWithTolerance(GetPlaybackTime(), first, PlaybackTimeTolerance) == 0;
}

bool ZExperimentControl::IsPlaybackAtEnd() const
{
    double first = 0.0;
    double last = 0.0;
    GetPlaybackTimeRange(first, last);
    return CompareWithTolerance(GetPlaybackTime(), last, PlaybackTimeTolerance) == 0;
}

void ZExperimentControl::SetPlaybackLoop(bool loop)
{
    if (ZData::IDataReplayControl* clock = ReplayClock())
        clock->SetLooping(loop);
}

// ---- The replay clock's events ----

void ZExperimentControl::RaisePlaybackChanged(int kind, double time)
{
    // The time passed in is the one the event is about, while clockTime is read from the clock
    // here; a listener can compare the two. Without a clock, speed is 0 and clockTime is NaN.
    const ZData::IDataReplayControl* clock = ReplayClock();
    PlaybackEventArgs args;
    args.kind = kind;
    args.time = time;
    args.speed = GetPlaybackSpeed();
    // The clock's time at its last update is its replay time.
    args.clockTime = clock != nullptr ? clock->GetReplayTime() : std::numeric_limits<double>::quiet_NaN();
    PlaybackChanged.Raise(*this, args);
}

void ZExperimentControl::OnReplayStarted(ZData::IDataReplayControl&)
{
    RaisePlaybackChanged(PlaybackPlaying, GetPlaybackTime());
}

void ZExperimentControl::OnReplayPaused(ZData::IDataReplayControl&)
{
    RaisePlaybackChanged(PlaybackPaused, GetPlaybackTime());
}

void ZExperimentControl::OnReplaySpeedChanged(ZData::IDataReplayControl&)
{
    // A speed change has no kind of its own: it repeats the present state with the new speed in
    // the arguments. Changing speed while paused therefore raises PlaybackPaused again, so
    // listeners must not take that kind as proof of a fresh pause.
    RaisePlaybackChanged(IsPlaybackRunning() ? PlaybackPlaying : PlaybackPaused, GetPlaybackTime());
}

void ZExperimentControl::OnReplayVolumeChanged(ZData::IDataReplayControl&, ZData::ZDataReplayVolumeChangedEventArgs&)
{
    // Handled like a speed change. The volume itself is not passed on, so a listener learns only
    // that something changed.
    RaisePlaybackChanged(IsPlaybackRunning() ? PlaybackPlaying : PlaybackPaused, GetPlaybackTime());
}

void ZExperimentControl::OnReplayTimeUpdated(ZData::IDataReplayControl&, ZData::ZDataReplayTimeUpdatedEventArgs& args)
{
    // The time is taken from the event, not asked of the clock, and becomes NaN when the value
    // holds no number.
    m_playbackTime = NumberOrNaN(args.time);
    RaisePlaybackChanged(PlaybackTimeUpdated, m_playbackTime);
    IExperimentSettings& running = GetRunningExperimentSettings();
    // Stored under the run's number, the same key OnStartPlayback reads with, so each run keeps
    // its own position. This happens after PlaybackChanged is raised, so listeners run while the
    // settings still hold the previous position.
    running.SetPlaybackPosition(running.GetPlaybackRun().GetNumber(), m_playbackTime);
}
