/*
 * Runs the time line as a replay clock, whose position is the last value in its data set.
 * Attaching clears what was kept of the former run, and UpdateReplayRange then works out start,
 * end and step; playback commands are refused until m_ready is set. Seeks and steps add a value to
 * the time line, and OnTickValueAppended tells listeners, moves the clients along and handles the
 * end. One client can be the time source, whose events then move the clock instead of the own
 * timer. A change of clients or of the time offset works the range out again.
 */
#include "data/measurements/clocks/ZDataTimer.h"

#include "core/events/ZDelegate.h"
#include "core/support/NumberHelpers.h"
#include "data/datasets/ZDataSet.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IDataTimeSyncAndControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <cmath>

namespace {
using TimeSyncDelegate = ZTwoArgDelegate<ZDataTimer, ZDataTimer, ZData::IDataTimeSyncAndControl&,
                                         ZData::ZDataReplayTimeUpdatedEventArgs&>;
using OffsetDelegate = ZTwoArgDelegate<ZDataTimer, ZDataTimer, ZData::IDataTimeSyncAndControl&,
                                       ZData::ZDataReplayTimeOffsetChangedEventArgs&>;

constexpr double kSecondsPerMinute = 60.0;
constexpr double kMachineTolerance = 2.220446049250313e-16;
constexpr double kEmptyTimeLine = -0.05;

double Number(const ZDataValue& value)
{
    return value.ToDouble();
}
}  // namespace

// ---- Range ----

int ZDataTimer::HighestSpeedExponentFor(double lastTime)
{
    // A run that ends at or before its start has no speed to derive.
    if (!(lastTime > 0.0) || !std::isfinite(lastTime))
        return DefaultHighestSpeedExponent;
    // Chosen so that a long run plays in about a minute at top speed: 3600 s gives log2(60) = 5.9,
    // so 6, and 64 times speed needs 56 s. A run of 600 s gives 3, which is raised to the default
    // of 4.
    const double exponent = std::round(std::log2(lastTime / kSecondsPerMinute));
    return int(std::clamp(exponent, double(DefaultHighestSpeedExponent), double(LargestHighestSpeedExponent)));
}

double ZDataTimer::RecordedStep() const
{
    // Zero stands for "none found yet", so the first usable period is always taken. Periods of 0.5
    // and 0.02 give 0.02; no manager or no usable rate gives DefaultPeriod.
    double step = 0.0;
    if (ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager()) {
        QVariant rates;
        manager->GetRunParameterValue(rates, m_replayedRunId, RatesParameterID);
        const QVariantMap periods = rates.toMap();
        for (const QVariant& entry : periods) {
            // The rates come from the workbook: a zero or broken period spaces nothing.
            const double period = entry.toDouble();
            if (IsUsablePeriod(period) && (step == 0.0 || period < step))
                step = period;
        }
    }
    return step > 0.0 ? step : DefaultPeriod;
}

ZDataValue ZDataTimer::GetStartValue() const
{
    // The replay is attached before its range is known, so in between the base start value still
    // answers.
    return IsReplayTimerAttached() && m_replayStart.IsPresent() ? m_replayStart : ZClockTimerBase::GetStartValue();
}

bool ZDataTimer::TakeRangeFromMasterTime()
{
    ZDataSet* times = m_masterTime != nullptr ? m_masterTime->GetDataSetByID(m_replayedRunId) : nullptr;
    const unsigned count = times != nullptr ? times->GetSampleCount() : 0;
    ZDataValue first;
    ZDataValue last;
    // The count is tested first, which also covers a missing data set: the pointer is not used
    // when it is null.
    if (count == 0 || times->GetDependentValue(0, first) != ZDataResultCode::NoError ||
        times->GetDependentValue(count - 1, last) != ZDataResultCode::NoError)
        return false;
    // The kept range only grows while a run is attached: kept 0 to 10 with recorded 1 to 12 gives
    // 0 to 12. AttachReplayTimer has to clear it, or one run would stretch the next.
    if (!m_keptStart.IsPresent() || Number(first) < Number(m_keptStart))
        m_keptStart = first;
    m_highestSpeedExponent = HighestSpeedExponentFor(Number(last));
    if (!m_keptEnd.IsPresent() || Number(last) > Number(m_keptEnd))
        m_keptEnd = last;
    return true;
}

void ZDataTimer::UpdateReplayRange()
{
    if (!IsReplayTimerAttached())
        return;
    m_timeOffset = 0.0;
    ZDataValue start = m_keptStart;
    ZDataValue end = m_keptEnd;
    if (TakeRangeFromMasterTime()) {
        start = m_keptStart;
        end = m_keptEnd;
    } else if (m_timeSync != nullptr && !m_keptStart.IsPresent()) {
        // Used when the run has no master times and nothing was kept: the time source alone then
        // gives the range, from zero.
        start = ZDataValue(0.0);
        end = ZDataValue(m_timeSync->GetEndTime(m_replayedRunId));
    }
    // Without both ends nothing is changed except the offset, so a clock that was not ready stays
    // that way.
    if (!start.IsPresent() || !end.IsPresent())
        return;
    // Set before the seeks below, which would otherwise return at once.
    m_ready = true;

    double step = 0.0;
    double endCandidate = 0.0;
    if (m_timeSync == nullptr) {
        step = RecordedStep();
    } else {
        step = m_timeSync->GetTimeResolution();
        m_timeOffset = m_timeSync->GetTimeOffset(m_replayedRunId);
        endCandidate = m_timeSync->GetEndTime(m_replayedRunId);
        // A source that begins before the recorded data pulls the start back to its own.
        if (m_timeSync->GetStartTime() < Number(start))
            start = ZDataValue(m_timeSync->GetStartTime());
    }
    if (!IsUsablePeriod(step))
        step = DefaultPeriod;
    m_replayStep = step;
    // The snapshot keeps the start without the lead-in added below, and GetReplayStartTime answers
    // it.
    SetStartValueSnapshot(Number(start));
    // Only the clock's period is capped; m_replayStep keeps the full step for StepForward and
    // StepBack. A recorded period of 0.5 gives steps of 0.5 while the clock runs at 0.1.
    step = std::min(step, DefaultPeriod);

    // The range begins one step early, so that the first tick lands on the start: start 0 and step
    // 0.1 give -0.1.
    double first = Number(start) - step;
    double last = Number(end);
    // A positive offset widens both sides: start 0, end 10, step 0.1 and offset 2 give -2.1 to 12.
    // A negative one only moves the source's end: end 15 and offset -2 give 17, used if it is
    // later than the run's end.
    if (m_timeOffset > 0.0) {
        first -= m_timeOffset;
        endCandidate = last + m_timeOffset;
    } else {
        endCandidate -= m_timeOffset;
    }
    if (endCandidate > last)
        last = endCandidate;
    m_replayStart = ZDataValue(first);
    m_replayEnd = ZDataValue(last);

    // Read before SetPeriod, which may give the time line fresh storages; the seek afterwards puts
    // the position back.
    const ZDataValue position = ReadLastValue();
    SetPeriod(step);
    if (position.IsValid())
        Seek(Number(position));

    // Up to the step grid: rounding down would stop the replay before the
    // last recorded time when that lies between two steps.
    const double period = ZClockTimerBase::GetPeriod();
    // From -0.1 to 10.03 at 0.1 is 101.3 steps, rounded up to 102, so the end becomes 10.1. Taking
    // off Tolerance keeps rounding noise just above a whole number from adding a step.
    const double steps = std::ceil((last - first) / period - Tolerance);
    m_replayEnd = ZDataValue(first + steps * period);

    // Seek parks a target beyond the end. It is carried out here once the range has grown far
    // enough, and is cleared first so that it runs once.
    if (m_pendingSeek.IsPresent() && Number(m_pendingSeek) <= Number(m_replayEnd) + Tolerance) {
        const double target = Number(m_pendingSeek);
        m_pendingSeek = ZDataValue();
        Seek(target);
    }
}

void ZDataTimer::GetReplayRange(ZDataValue& start, ZDataValue& end) const
{
    if (IsReplayTimerAttached()) {
        start = m_replayStart;
        end = m_replayEnd;
    } else {
        start = ZDataValue(0.0);
        end = ZDataValue(0.0);
    }
}

double ZDataTimer::GetReplayTime() const
{
    const ZDataValue last = ReadLastValue();
    // An empty time line, as Rewind leaves it, and a value before the range both count as standing
    // at the start.
    if (!last.IsPresent() || (m_replayStart.IsPresent() && Number(last) < Number(m_replayStart)))
        return Number(m_replayStart);
    return Number(last);
}

// ---- Attaching ----

void ZDataTimer::AttachReplayTimer(const QUuid& runId, ZData::IDataReplayControl* timer)
{
    // A second attach is ignored, so changing to another run needs DetachReplayTimer first.
    if (IsReplayTimerAttached())
        return;
    StopFollowingSensor();
    m_replayedRunId = runId;
    m_pendingSeek = ZDataValue();
    m_keptStart = ZDataValue();
    m_keptEnd = ZDataValue();
    // Has to come before UpdateReplayRange, which does nothing while no replay is attached.
    ZClockTimerBase::AttachReplayTimer(runId, timer);
    UpdateReplayRange();
    SetReferenceTimeToNow();
    if (m_replayStart.IsPresent() && m_replayEnd.IsPresent() && GetRecordingDataSet() != nullptr) {
        m_ready = true;
        SubscribeToTimeSync();
        m_playing = false;
        SetTimerInterval(SmallestTimerInterval);
    } else {
        // Without a range or a time line, Play, Seek and the step commands stay refused.
        m_ready = false;
    }
}

void ZDataTimer::DetachReplayTimer()
{
    if (!IsReplayTimerAttached())
        return;
    PauseClients();
    StopClients();
    StopTimer();
    UnsubscribeFromTimeSync();
    ZClockTimerBase::DetachReplayTimer();
    m_keptStart = ZDataValue();
    m_keptEnd = ZDataValue();
    m_replayStart = ZDataValue();
    m_replayEnd = ZDataValue();
    // Reset directly, because SetSpeedExponent does nothing once the replay is detached.
    m_speedExponent = 0;
    SetSpeed(1.0);
    m_ready = false;
    m_playing = false;
    m_replayedRunId = QUuid();
}

// ---- Playback ----

void ZDataTimer::StartOwnTimerForReplay()
{
    SetReferenceTimeToNow();
    StartTimer();
}

void ZDataTimer::Play(int, int)
{
    if (!m_ready || m_playing)
        return;
    // Playing from the end starts the run over.
    if (GetReplayTime() >= Number(m_replayEnd) - Tolerance)
        Rewind();
    m_playing = true;
    if (ZDataReplayStarted.HandlerCount() > 0)
        ZDataReplayStarted.Raise(*this);
    bool clientsStarted = false;
    // Clients wait until the time plus the offset reaches zero. With offset -3 and time 1 the sum
    // is -2, so OnTickValueAppended starts them later, at time 3.
    if (GetReplayTime() + m_timeOffset >= 0.0) {
        StartClients();
        clientsStarted = true;
    }
    SetReferenceTimeToNow();
    // A started time source moves the clock through its events. In every other case the own timer
    // has to, also while a source still waits for its offset.
    if (!(m_timeSync != nullptr && clientsStarted))
        StartTimer();
}

void ZDataTimer::Pause()
{
    if (!m_ready || !m_playing)
        return;
    StopTimer();
    PauseClients();
    // Cleared before the event, so listeners that ask IsPlaying get the new state.
    m_playing = false;
    if (ZDataReplayPaused.HandlerCount() > 0)
        ZDataReplayPaused.Raise(*this);
}

void ZDataTimer::Seek(double time)
{
    // A listener that seeks in answer to a time update is ignored, or each update could set off
    // another.
    if (!m_ready || m_raisingTimeEvent)
        return;
    m_clientsPlaying = false;
    // The two sides differ: in a range of 0 to 10 a seek to 15 is parked until the end moves,
    // while one to -5 is dropped.
    if (time > Number(m_replayEnd) + Tolerance) {
        m_pendingSeek = ZDataValue(time);
        return;
    }
    if (time < Number(m_replayStart) - Tolerance)
        return;
    AdvanceToValue(ZDataValue(time), true);
    if (m_clients.isEmpty())
        return;
    // Running clients are paused for the jump and started again after it.
    if (m_playing)
        PauseClients();
    SeekClients(time);
    if (m_playing)
        StartClients();
}

void ZDataTimer::StepForward()
{
    if (!m_ready || m_playing)
        return;
    const double now = GetReplayTime();
    const double end = Number(m_replayEnd);
    if (!(now < end - Tolerance))
        return;
    double target = now >= Number(m_replayStart) - Tolerance ? now + m_replayStep : Number(m_replayStart);
    // The last step is cut short: from 9.8 with step 0.5 and end 10 the clock goes to 10, not
    // 10.3.
    if (target >= end - Tolerance) {
        GoToEnd();
        target = end;
    }
    AdvanceToValue(ZDataValue(target), true);
}

void ZDataTimer::StepBack()
{
    if (!m_ready || m_playing)
        return;
    const double start = Number(m_replayStart);
    const ZDataValue last = ReadLastValue();
    const double target = last.IsPresent() ? Number(last) - m_replayStep : start;
    // A step that would land on or before the start becomes a rewind: start -0.1, last 0.3 and
    // step 0.5 give -0.2, so the time line is emptied.
    if (target > start + Tolerance)
        AdvanceToValue(ZDataValue(target), true);
    else
        Rewind();
}

void ZDataTimer::Rewind()
{
    if (!m_ready)
        return;
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->Rewind();
    if (ZDataSet* timeLine = GetRecordingDataSet())
        timeLine->DeleteAll();
    // Lets OnTickValueAppended start the clients again when playback goes on. m_playing is left
    // alone, since Play and looping both rewind in the middle of playing.
    m_clientsPlaying = false;
    SetReferenceTimeToNow();
    // No value was added to the time line, so listeners have to be told here; the time is now the
    // replay start.
    RaiseTimeUpdated(ZDataValue(GetReplayTime()));
}

void ZDataTimer::GoToEnd()
{
    if (!m_ready)
        return;
    StopClients();
    AdvanceToValue(m_replayEnd, true);
}

void ZDataTimer::SetSpeedExponent(int exponent)
{
    if (!IsReplayTimerAttached())
        return;
    exponent = std::clamp(exponent, int(LowestSpeedExponent), m_highestSpeedExponent);
    if (exponent == m_speedExponent)
        return;
    m_speedExponent = exponent;
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->SetSpeedExponent(exponent);
    // The speed is a power of two: exponent 3 plays at 8 times, -2 at a quarter.
    SetSpeed(std::ldexp(1.0, exponent));
    if (ZDataReplaySpeedChanged.HandlerCount() > 0)
        ZDataReplaySpeedChanged.Raise(*this);
}

void ZDataTimer::GetSpeedExponentRange(int& lowest, int& highest) const
{
    lowest = LowestSpeedExponent;
    highest = m_highestSpeedExponent;
}

void ZDataTimer::SetMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->SetMuted(muted);
    RaiseVolumeChanged();
}

void ZDataTimer::SetVolume(double volume)
{
    // Differences within rounding count as no change, so neither clients nor listeners are told
    // again.
    if (CompareWithTolerance(volume, m_volume, kMachineTolerance) == 0)
        return;
    m_volume = volume;
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->SetVolume(volume);
    RaiseVolumeChanged();
}

bool ZDataTimer::QueryTimeSync(int first, int second) const
{
    return m_timeSync != nullptr && m_timeSync->QueryTimeSync(first, second);
}

void ZDataTimer::RaiseVolumeChanged()
{
    if (ZDataReplayVolumeChanged.HandlerCount() == 0)
        return;
    ZData::ZDataReplayVolumeChangedEventArgs args(m_volume, m_muted);
    ZDataReplayVolumeChanged.Raise(*this, args);
}

void ZDataTimer::RaiseTimeUpdated(const ZDataValue& time)
{
    // While this is set, Seek returns at once.
    m_raisingTimeEvent = true;
    if (ZDataReplayTimeUpdated.HandlerCount() > 0) {
        ZData::ZDataReplayTimeUpdatedEventArgs args(time);
        ZDataReplayTimeUpdated.Raise(*this, args);
    }
    m_raisingTimeEvent = false;
}

void ZDataTimer::OnTickValueAppended(const ZDataValue& value)
{
    if (!IsReplayTimerAttached())
        return;
    const double time = Number(value);
    // The place where clients held back by Play, or reset by a seek or rewind, are started.
    if (!m_clientsPlaying && m_playing && time + m_timeOffset >= -Tolerance) {
        StartClients();
        // The time source takes over from the own timer.
        if (m_timeSync != nullptr)
            StopTimer();
    }
    RaiseTimeUpdated(value);
    if (time < Number(m_replayEnd) - Tolerance) {
        // Clients are moved with every value short of the end, which keeps them in step with the
        // clock.
        SeekClients(time);
    } else if (m_playing && m_looping) {
        Rewind();
        StartOwnTimerForReplay();
    } else {
        // Comes before the flags are cleared, because Pause acts only while m_playing is still
        // true. When the end is reached without playing it does nothing, and the clients are
        // stopped all the same.
        Pause();
        StopClients();
        m_playing = false;
        m_clientsPlaying = false;
    }
}

// ---- Clients ----

void ZDataTimer::AddClient(ZData::IDataTimeSyncAndControl* client)
{
    // A client added twice would get every command twice.
    if (client == nullptr || m_clients.contains(client))
        return;
    m_clients.append(client);
    ChooseTimeSync();
}

void ZDataTimer::RemoveClient(ZData::IDataTimeSyncAndControl* client)
{
    if (!m_clients.removeOne(client))
        return;
    // The removed client may be the current time source, and its handlers are taken off here, so
    // it must still exist during this call.
    ChooseTimeSync();
}

void ZDataTimer::ChooseTimeSync()
{
    // Has to run before m_timeSync changes, since it takes the handlers off the source stored
    // there.
    UnsubscribeFromTimeSync();
    m_timeSync = nullptr;
    double best = std::numeric_limits<double>::max();
    bool offsetChosen = false;
    for (ZData::IDataTimeSyncAndControl* client : m_clients) {
        const double resolution = client->GetTimeResolution();
        // NaN counts as an offset too.
        const bool hasOffset = !(client->GetTimeOffset(m_replayedRunId) == 0.0);
        // A client with an offset beats those without, even finer ones: of 0.04 without, 0.1 with
        // and 0.03 without, the 0.1 client is chosen. Within the same kind the smallest positive
        // resolution wins.
        if (hasOffset && !offsetChosen) {
            m_timeSync = client;
            best = resolution;
            offsetChosen = true;
            continue;
        }
        if (offsetChosen && !hasOffset)
            continue;
        if (resolution > 0.0 && resolution < best) {
            m_timeSync = client;
            best = resolution;
        }
    }
    SubscribeToTimeSync();
    UpdateReplayRange();
}

void ZDataTimer::SubscribeToTimeSync()
{
    // Both ChooseTimeSync and AttachReplayTimer come here; the flag keeps the handlers from being
    // added twice.
    if (m_subscribedToTimeSync || m_timeSync == nullptr)
        return;
    m_timeSync->ZDataReplayTimeUpdated.AddHandler(TimeSyncDelegate(this, &ZDataTimer::OnTimeSyncTimeUpdated));
    m_timeSync->ZDataReplayEnded.AddHandler(TimeSyncDelegate(this, &ZDataTimer::OnTimeSyncEnded));
    m_timeSync->ZDataReplayTimeOffsetChanged.AddHandler(OffsetDelegate(this, &ZDataTimer::OnTimeSyncOffsetChanged));
    m_subscribedToTimeSync = true;
}

void ZDataTimer::UnsubscribeFromTimeSync()
{
    if (!m_subscribedToTimeSync || m_timeSync == nullptr)
        return;
    m_timeSync->ZDataReplayTimeUpdated.RemoveHandler(TimeSyncDelegate(this, &ZDataTimer::OnTimeSyncTimeUpdated));
    m_timeSync->ZDataReplayEnded.RemoveHandler(TimeSyncDelegate(this, &ZDataTimer::OnTimeSyncEnded));
    m_timeSync->ZDataReplayTimeOffsetChanged.RemoveHandler(
        OffsetDelegate(this, &ZDataTimer::OnTimeSyncOffsetChanged));
    m_subscribedToTimeSync = false;
}

void ZDataTimer::StartClients()
{
    // Set before the calls, so that a time update raised from within Play does not start the
    // clients a second time.
    m_clientsPlaying = true;
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->Play();
}

void ZDataTimer::PauseClients()
{
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->Pause();
}

void ZDataTimer::SeekClients(double time)
{
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->Seek(time);
}

void ZDataTimer::StopClients()
{
    for (ZData::IDataTimeSyncAndControl* client : m_clients)
        client->Stop();
}

void ZDataTimer::OnTimeSyncTimeUpdated(ZData::IDataTimeSyncAndControl&, ZData::ZDataReplayTimeUpdatedEventArgs& args)
{
    const double time = Number(args.time);
    const double last = LastTime(kEmptyTimeLine);
    // Drops times before the range and those too close to the last value. A time behind the last
    // value gives a negative distance and is dropped too, so the source cannot move the clock
    // back.
    if (CompareWithTolerance(time, Number(m_replayStart), kMachineTolerance) >= 0 &&
        SecondsToMilliseconds(time - last) >= SmallestTimerInterval)
        AdvanceToValue(args.time, true);
}

void ZDataTimer::OnTimeSyncEnded(ZData::IDataTimeSyncAndControl&, ZData::ZDataReplayTimeUpdatedEventArgs&)
{
    // The source may be shorter than the run: if it ends at 8 and the replay at 10, the own timer
    // plays the rest.
    if (m_playing && LastTime(Number(m_replayStart)) < Number(m_replayEnd) - Tolerance) {
        StartOwnTimerForReplay();
    } else if (m_looping) {
        Rewind();
        StartOwnTimerForReplay();
    }
}

void ZDataTimer::OnTimeSyncOffsetChanged(ZData::IDataTimeSyncAndControl&,
                                         ZData::ZDataReplayTimeOffsetChangedEventArgs& args)
{
    if (!IsReplayTimerAttached())
        return;
    m_timeOffset = args.offset;
    // A new offset can move both ends, so the range, the step grid and the position are worked out
    // again.
    UpdateReplayRange();
}
