/*
 * Stores live samples, swaps frames and settles pending values. OnNewData has ScanSamples pick the
 * usable part of a block and PlacedSamples shift its times, appends it to the live segment under
 * the write lock, and sends notices after unlocking. For frames, BeginRefill empties the live
 * segment and EndRefill exchanges it with the completed one. Values may first be stored as
 * pending; they are then committed, removed, kept as a single point, or cut to a trigger by a
 * timer that retries until the target time is found. The sample time offset, end limit and kept
 * time steer which samples are stored and where.
 */
#include "data/datasets/ZDataSet.h"

#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataCodeNames.h"
#include "hardware/api/IDataStreamProvider.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

namespace {
constexpr int TimeGenericType = 1;
// Trigger times are kept as multiples of this.
constexpr double TriggerTimeStep = 1e-10;

using FillTimerDelegate = ZTwoArgDelegate<ZDataSet, ZDataSet, ZTimer&, ZTimerElapsedEventArgs&>;

// The interval storage, when the storage is one whose interval is not the
// period (a period of 0 stands for none and changes nothing).
ZIntervalCache* IntervalOtherThan(IDataStorage* storage, double period)
{
    // Null tells the caller to leave the interval as it is.
    if (storage == nullptr || storage->GetStorageType() != IDataStorage::IntervalCacheType || period <= 0.0)
        return nullptr;
    // The cast relies on the storage type tested just above.
    auto* interval = static_cast<ZIntervalCache*>(storage);
    return std::abs(interval->GetInterval() - period) < ZDataValue::Tolerance ? nullptr : interval;
}

// Storage positions first..last of the segment as data-set indices; none
// stays none.
void ToDataSetIndices(const ZDataSegment& segment, unsigned& first, unsigned& last)
{
    // For a segment starting at 100, positions 3..7 become 103..107. The test matters because
    // adding to NoIndex would wrap round to an index that looks valid.
    if (first == IDataStorage::NoIndex || last == IDataStorage::NoIndex)
        return;
    first += segment.GetStartIndex();
    last += segment.GetStartIndex();
}

// Toward zero, to a multiple of TriggerTimeStep.
double TruncatedTriggerTime(double time)
{
    // 1.23456789012 becomes about 1.2345678901. A time that gives no finite number of steps is
    // returned unchanged.
    const double steps = time / TriggerTimeStep;
    return std::isfinite(steps) ? std::trunc(steps) * TriggerTimeStep : time;
}
}  // namespace

void ZDataSet::SetLive(bool live)
{
    m_isLive = live;
}

void ZDataSet::SetMonitoring(bool monitoring)
{
    m_isMonitoring = monitoring;
}

void ZDataSet::SetPendingMode(bool pending)
{
    m_pendingMode = pending;
}

void ZDataSet::SetZeroOffset(double start)
{
    // ScanSamples adds the offset to raw times, so with a start of 2.5 a sample at 2.5 is placed
    // at 0.
    if (m_independentVariableType == TimeVariable)
        m_sampleTimeOffset = -start;
}

void ZDataSet::SetEndLimit(double limit)
{
    // The trim places the pending values first; the limit then applies to
    // the placed times.
    if (m_pendingMode && m_triggerTrim) {
        m_triggerTrim->deferredEndLimit = limit;
        return;
    }
    // Kept for every variable type, as ScanSamples checks later samples against it; only time data
    // also has its stored values cut below.
    m_endLimit = limit;
    if (m_independentVariableType != TimeVariable)
        return;
    unsigned count = 0;
    // The index can equal the count: if the last of ten values lies at the limit, the result is 10
    // and nothing is deleted.
    const unsigned first = FirstIndexBeyond(limit, count);
    if (first == NoIndex || first >= count)
        return;
    // Values beyond the limit are gone for good: nothing kept, no record.
    QUuid noTransaction;
    DeleteBlock(noTransaction, first, count - 1, false, true);
}

unsigned ZDataSet::FirstIndexBeyond(double limit, unsigned& count) const
{
    // The count is read under the same lock as the index, so the caller gets two numbers that
    // belong together.
    ZDataSetReadLocker locker(m_lock);
    count = StoredCount();
    // The limit may fall in any segment of a recording resumed after it.
    for (const auto& segment : m_segments) {
        const IDataStorage* independent = segment->GetIndependentStorage();
        if (independent == nullptr || !independent->IsAscending())
            continue;
        // For times 0, 1, 2, 3 and a limit of 2 the search finds position 2, which is at the limit
        // and kept, so 3 is returned.
        const unsigned position = independent->FindNearestIndex(ZDataValue(limit), true, true);
        if (position == NoIndex)
            continue;
        unsigned first = segment->GetStartIndex() + position;
        ZDataValue time;
        // A value at the limit is kept.
        if (segment->GetIndependentValue(first, time) == ZDataResultCode::NoError &&
            std::abs(time.ToDouble() - limit) < ZDataValue::Tolerance)
            ++first;
        return first;
    }
    return NoIndex;
}

// --- Live append, on the thread that delivers the samples

ZDataSet::SampleRun ZDataSet::ScanSamples(const double* samples, int count) const
{
    SampleRun run;
    if (samples == nullptr || count <= 0)
        return run;
    // Offset, limit and kept time are read once, so the whole block is judged by the same values
    // even if one changes meanwhile.
    const double offset = m_sampleTimeOffset.load();
    const double endLimit = m_endLimit.load();
    const ZDataValue kept = m_keptIndependentValue.Load();
    const bool hasKept = kept.IsValid();
    const double keptTime = kept.ToDouble();
    run.first = samples;
    // Samples are pairs of raw time and value, hence the step of two doubles.
    for (int i = 0; i < count; ++i) {
        const double* sample = samples + 2 * static_cast<qsizetype>(i);
        const double time = offset + sample[0];
        // With a kept time of 5, samples at 4, 5 and 6 give a run of one that starts at the third.
        if (hasKept && time - keptTime < ZDataValue::Tolerance) {
            // At or before the kept point: the run starts after it, so that
            // every appended sample was checked.
            run.first = sample + 2;
            run.count = 0;
            continue;
        }
        // A sample beyond the limit ends the run, while one at the limit is still counted. With a
        // limit of 10, times 9, 10 and 11 give a run of two, and the limit is reported as reached.
        if (time - endLimit >= ZDataValue::Tolerance) {
            run.endLimitReached = true;
            break;
        }
        ++run.count;
        if (endLimit - time < ZDataValue::Tolerance)
            run.endLimitReached = true;
    }
    return run;
}

// Returns either the caller's samples or the shared buffer m_placedSamples, so the result must be
// used before the next call. OnNewData calls it with the write lock held.
const double* ZDataSet::PlacedSamples(const SampleRun& run, const IDataStorage* independent)
{
    // A trigger trim shifts the stored times by the storage's read offset as
    // well as setting the sample time offset: store what reads back as the
    // placed time, or later samples would be shifted twice.
    const double readOffset =
        independent != nullptr && independent->SupportsDataOffset() ? independent->GetDataOffset() : 0.0;
    // After a trim to a trigger at 2, both offsets are -2 and cancel out: the raw time is stored
    // and the storage's read offset shifts it.
    const double offset = m_sampleTimeOffset.load() - readOffset;
    if (offset == 0.0)
        return run.first;
    const std::size_t doubles = 2 * static_cast<std::size_t>(run.count);
    // Grows to the largest block once; later blocks reuse it.
    if (m_placedSamples.size() < doubles)
        m_placedSamples.resize(doubles);
    for (std::size_t k = 0; k < doubles; k += 2) {
        m_placedSamples[k] = run.first[k] + offset;
        m_placedSamples[k + 1] = run.first[k + 1];
    }
    return m_placedSamples.data();
}

void ZDataSet::OnNewData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
{
    // Scanned before any lock is taken, since the scan reads only the block and members that are
    // loaded as single values.
    const SampleRun run = ScanSamples(args.samples, args.count);
    // The exchange clears the request as it reads it, so one request causes one restart. This must
    // precede the write lock below, because RestartIntervalValues locks for itself.
    if (m_resetIntervalOnNextData.exchange(false))
        RestartIntervalValues();
    const unsigned attributes = m_pendingMode ? ZDataValue::Pending : 0;
    ZDataResultCode result = ZDataResultCode::NoError;
    unsigned oldEnd = NoIndex;
    unsigned newEnd = NoIndex;
    {
        ZDataSetWriteLocker locker(m_lock);
        if (m_liveSegment != nullptr) {
            // The end index before and after the append tells which values are new, even if only
            // part of the block was stored.
            oldEnd = m_liveSegment->GetEndIndex();
            if (run.count > 0) {
                const double* first = PlacedSamples(run, m_liveSegment->GetIndependentStorage());
                result = m_liveSegment->AppendDoubles(first, first + 2 * static_cast<std::size_t>(run.count),
                                                      run.count, 2, attributes);
            }
            newEnd = m_liveSegment->GetEndIndex();
        }
    }
    // Runs after the lock is released, as do the notices below, because it may reach the owner.
    ReportAppendResult(result, run.count);
    // NoIndex + 1 is 0: an empty segment's first new index.
    if (newEnd != NoIndex && (oldEnd == NoIndex || newEnd > oldEnd))
        NotifyCollection(oldEnd + 1, newEnd, ZDataChangeKind::Appended, OwnerIsChangingRecording());
    // Reported last, once the samples up to the limit are stored and announced.
    if (run.endLimitReached)
        ReportEndLimitReached();
}

// Takes the value of the first pair in the block; a block without samples sets the current value
// to 0.0.
void ZDataSet::OnCurrentValue(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
{
    const bool hasSample = args.count > 0 && args.samples != nullptr;
    m_currentValue.Store(ZDataValue(hasSample ? args.samples[1] : 0.0));
}

void ZDataSet::OnFrameStarted(Drosk::IDrosk&, Drosk::MeasurementEventArgs&)
{
    BeginRefill();
}

void ZDataSet::OnFrameCompleted(Drosk::IDrosk&, Drosk::MeasurementEventArgs&)
{
    EndRefill();
}

void ZDataSet::ReportAppendResult(ZDataResultCode result, unsigned count)
{
    // A success arms the report again, so a later failure is logged and passed on anew.
    if (result == ZDataResultCode::NoError) {
        m_appendFailing = false;
        return;
    }
    // Every block fails alike while the disk is full; one line tells it,
    // and the owner hears it once, so the recording does not go on storing
    // nothing.
    if (m_appendFailing.exchange(true))
        return;
    qWarning().noquote() << QStringLiteral("ZDataSet::OnNewData: %1 samples were not stored, %2")
                                .arg(count)
                                .arg(FormatErrorNameCode(result));
    ReportStorageFull(result);
}

void ZDataSet::NotifyCollection(unsigned first, unsigned last, qint32 kind, bool rebuild)
{
    Notify(ZData::ZDataChangedEventArgs(static_cast<qint32>(first), static_cast<qint32>(last), kind, true, rebuild,
                                        false, false));
}

void ZDataSet::NotifyPendingValues(unsigned first, unsigned last, qint32 kind, bool rebuild)
{
    // The same notice as NotifyCollection, but marked as concerning pending values.
    ZData::ZDataChangedEventArgs change(static_cast<qint32>(first), static_cast<qint32>(last), kind, true, rebuild,
                                        false, false);
    change.pendingValues = true;
    Notify(change);
}

// --- Frames

double ZDataSet::UsableSamplePeriod() const
{
    // No owner, zero, negative, infinite and NaN all end as 0.0, which IntervalOtherThan takes as
    // no period.
    const double period = m_owner != nullptr ? m_owner->GetSamplePeriod() : 0.0;
    // An interval storage cannot take a period that spaces no grid.
    return std::isfinite(period) && period > 0.0 ? period : 0.0;
}

// The caller must hold the write lock and have checked that there is a live segment. Null is
// returned if the repository or either storage is lacking.
std::unique_ptr<ZDataSegment> ZDataSet::MakeSpareSegment()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    IDataStorage* liveDependent = m_liveSegment->GetDependentStorage();
    IDataStorage* liveIndependent = m_liveSegment->GetIndependentStorage();
    if (repository == nullptr || liveDependent == nullptr || liveIndependent == nullptr)
        return nullptr;
    const double period = UsableSamplePeriod();
    // The spare's storages are modelled on the live ones, except that an interval storage whose
    // period is out of date is made with the current period.
    std::unique_ptr<IDataStorage> dependent(repository->CreateStorageCache(liveDependent));
    std::unique_ptr<IDataStorage> independent(IntervalOtherThan(liveIndependent, period) != nullptr
                                                  ? repository->CreateIntervalCache(period)
                                                  : repository->CreateStorageCache(liveIndependent));
    if (!dependent || !independent)
        return nullptr;
    auto spare = std::make_unique<ZDataSegment>(std::move(dependent), std::move(independent), this);
    spare->SetStartIndex(0);
    return spare;
}

// While m_completedSegment equals m_liveSegment, m_segments owns the one segment. Once a spare
// exists, the completed segment lies outside m_segments and is held by a bare pointer, so each
// path that replaces it has to hand over or delete it.
void ZDataSet::BeginRefill()
{
    {
        ZDataSetWriteLocker locker(m_lock);
        if (m_liveSegment != nullptr) {
            if (m_completedSegment == m_liveSegment) {
                // Made once; the two segments then take turns.
                if (std::unique_ptr<ZDataSegment> spare = MakeSpareSegment())
                    m_completedSegment = spare.release();
                else
                    qWarning().noquote() << QStringLiteral(
                        "ZDataSet::BeginRefill: no spare segment could be made; frames are filled in place");
            }
            const double period = UsableSamplePeriod();
            // The owner's sample period may have changed since the last frame, so the interval is
            // brought into line before new values arrive.
            if (ZIntervalCache* interval = IntervalOtherThan(m_liveSegment->GetIndependentStorage(), period))
                interval->Reset(period);
            m_liveSegment->ClearStorages();
        }
        // The live values have just been cleared, so a restart still waiting for the next data is
        // dropped; it would clear them once more in the middle of the frame.
        m_resetIntervalOnNextData = false;
        ++m_fillCount;
    }
    NotifyFill(&ZDataSet::DataSetFillStarted);
}

// Without a spare the frame stays in the live segment and only the event is sent.
void ZDataSet::EndRefill()
{
    {
        ZDataSetWriteLocker locker(m_lock);
        if (m_completedSegment != m_liveSegment && !m_segments.empty()) {
            // The frame just filled becomes the completed one; the frame
            // before is filled next.
            ZDataSegment* filled = m_segments.back().release();
            // The slot gave up its segment just before, so this reset doesn't delete the frame
            // that was just filled. The new live segment still holds the older frame until
            // BeginRefill clears it.
            m_segments.back().reset(m_completedSegment);
            m_completedSegment = filled;
            m_liveSegment = m_segments.back().get();
            RenumberSegments();
        }
    }
    NotifyFill(&ZDataSet::DataSetFillCompleted);
}

// Ends a fill without the swap: the live segment keeps the new values, and a completed segment
// outside m_segments is deleted.
void ZDataSet::EndSingleRefill()
{
    {
        ZDataSetWriteLocker locker(m_lock);
        DeleteDetachedCompletedSegment();
    }
    NotifyFill(&ZDataSet::DataSetFillCompleted);
}

void ZDataSet::CancelRefill()
{
    ZDataSetWriteLocker locker(m_lock);
    if (m_completedSegment == m_liveSegment || m_segments.empty())
        return;
    // The reset deletes the partly filled segment and puts the completed one back in its place.
    // Both pointers then name the same segment again, so the next BeginRefill makes a new spare.
    // No fill event is raised.
    m_segments.back().reset(m_completedSegment);
    m_liveSegment = m_segments.back().get();
    RenumberSegments();
}

void ZDataSet::NotifyFill(ZEvent<ZDataSet&, ZNullTypelist> ZDataSet::*event)
{
    // The event is chosen by member pointer, so started and completed share this path through the
    // notifier.
    m_notifier.Deliver([this, event] { (this->*event).Raise(*this); });
}

// --- Pending values

void ZDataSet::CommitPendingValues()
{
    // Only the last segment is asked for pending values. Its positions are converted under the
    // same lock, while its start index still fits them.
    unsigned first = NoIndex;
    unsigned last = NoIndex;
    {
        ZDataSetWriteLocker locker(m_lock);
        if (!m_segments.empty()) {
            ZDataSegment& segment = *m_segments.back();
            segment.CommitPending(first, last);
            ToDataSetIndices(segment, first, last);
        }
    }
    // If nothing was committed, a notice without a range is still sent while the owner is changing
    // the recording, because listeners then have to rebuild; otherwise there is none.
    const bool rebuild = OwnerIsChangingRecording();
    if (first != NoIndex)
        NotifyPendingValues(first, last, ZDataChangeKind::Attribute_Preview, rebuild);
    else if (rebuild)
        NotifyPendingValues(NoIndex, NoIndex, ZDataChangeKind::Attribute_Preview, true);
}

void ZDataSet::RemovePendingValues()
{
    unsigned first = NoIndex;
    unsigned last = NoIndex;
    {
        ZDataSetWriteLocker locker(m_lock);
        // The timer and the trim go first, so no later tick can try to trim to a trigger that has
        // been given up.
        StopFillTimer();
        m_triggerTrim.reset();
        // An empty value lifts the kept time, so ScanSamples no longer skips samples that lie
        // before it.
        m_keptIndependentValue.Store(ZDataValue());
        if (!m_segments.empty()) {
            ZDataSegment& segment = *m_segments.back();
            segment.RemovePending(first, last);
            ToDataSetIndices(segment, first, last);
        }
    }
    if (first != NoIndex)
        NotifyPendingValues(first, last, ZDataChangeKind::Deleted, OwnerIsChangingRecording());
}

// Replaces the pending values with a single lasting point at the index, using the reading of the
// last stored value. The independent value is also an output: the caller gets it back without its
// pending mark. InvalidIndex is returned when nothing is stored.
ZDataResultCode ZDataSet::KeepPendingValue(unsigned index, ZDataValue& independentValue)
{
    ZDataSetWriteLocker locker(m_lock);
    const unsigned count = StoredCount();
    ZDataSegment* lastHolder = count > 0 ? FindSegment(count - 1) : nullptr;
    if (lastHolder == nullptr)
        return ZDataResultCode::InvalidIndex;
    ZDataValue value;
    lastHolder->GetDependentValue(count - 1, value);
    // Without a pending reading the reading kept before is kept again.
    if ((value.GetAttributes() & ZDataValue::Pending) == 0)
        value = m_keptValue.Load();
    unsigned removedFirst = NoIndex;
    unsigned removedLast = NoIndex;
    lastHolder->RemovePending(removedFirst, removedLast);
    ToDataSetIndices(*lastHolder, removedFirst, removedLast);
    // Without the pending mark the point survives a later RemovePendingValues.
    value.SetAttributes(value.GetAttributes() & ~ZDataValue::Pending);
    independentValue.SetAttributes(independentValue.GetAttributes() & ~ZDataValue::Pending);
    m_keptIndependentValue.Store(independentValue);
    // An index that is still stored after the removal is overwritten; otherwise the point is
    // inserted into the last segment.
    ZDataSegment* holder = FindSegment(index);
    const ZDataResultCode result = holder != nullptr
                                       ? holder->SetDataPoint(index, independentValue, value)
                                       : m_segments.back()->InsertDataPoint(index, independentValue, value);
    locker.Unlock();
    if (result != ZDataResultCode::NoError)
        return result;
    // The copy kept for the next call carries the pending mark again, and that call strips it
    // before storing.
    value.SetAttributes(value.GetAttributes() | ZDataValue::Pending);
    m_keptValue.Store(value);
    // Removed values 11..14 and a point at 10 are reported as 10..14. NoIndex is tested first
    // because it's the largest unsigned value and would win the maximum.
    const unsigned first = removedFirst == NoIndex ? index : std::min(removedFirst, index);
    const unsigned last = removedLast == NoIndex ? index : std::max(removedLast, index);
    NotifyPendingValues(first, last, ZDataChangeKind::Modified, OwnerIsChangingRecording());
    return result;
}

// --- Trigger trim, on the owning thread

void ZDataSet::StartTimedFill(double triggerTime, double preTriggerSpan)
{
    m_triggerTrim = std::make_unique<TriggerTrim>(TriggerTrim{TruncatedTriggerTime(triggerTime), preTriggerSpan, 0.0});
    // Created and connected once; later fills reuse it, so the handler isn't added twice.
    if (!m_fillTimer) {
        m_fillTimer = std::make_unique<ZTimer>(false);
        // An interval of 0 makes Qt fire each time the event loop has handled its waiting events,
        // so the trim is retried without a fixed delay.
        m_fillTimer->QtTimer().setInterval(0);
        m_fillTimer->Elapsed.AddHandler(FillTimerDelegate(this, &ZDataSet::OnFillTimer));
    }
    // Started before the first try, so that a trim that succeeds at once can stop it.
    m_fillTimer->Start();
    ZTimerElapsedEventArgs now(m_fillTimer->QtTimer().timerId());
    OnFillTimer(*m_fillTimer, now);
}

void ZDataSet::StopFillTimer()
{
    if (m_fillTimer)
        m_fillTimer->Stop();
}

void ZDataSet::OnFillTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    // RemovePendingValues may have dropped the trim, in which case there is nothing left to wait
    // for.
    if (!m_triggerTrim) {
        StopFillTimer();
        return;
    }
    unsigned last = NoIndex;
    unsigned dependentCount = 0;
    ZDataSetWriteLocker locker(m_lock);
    const bool done = TrimToTrigger(*m_triggerTrim, last, dependentCount);
    locker.Unlock();
    if (done) {
        StopFillTimer();
        // Copied out before the reset destroys it; 0.0 means no limit was set during the trim.
        // SetEndLimit takes its own locks, so it's called after the unlock.
        const double deferredEndLimit = m_triggerTrim->deferredEndLimit;
        m_triggerTrim.reset();
        if (deferredEndLimit != 0.0)
            SetEndLimit(deferredEndLimit);
    }
    // A finished trim moves or removes values from the start, so everything from 0 is reported as
    // modified. A try that finds no dependent values sends a notice without a range, and other
    // tries stay silent.
    if (last != NoIndex)
        NotifyCollection(0, last, ZDataChangeKind::Modified, true);
    else if (dependentCount == 0)
        NotifyCollection(NoIndex, NoIndex, ZDataChangeKind::Attribute_Preview, true);
}

// False means try again on the next tick. True ends the trim, also when a later step fails. The
// caller must hold the write lock.
bool ZDataSet::TrimToTrigger(const TriggerTrim& trim, unsigned& last, unsigned& dependentCount)
{
    last = NoIndex;
    dependentCount = 0;
    ZDataSegment* segment = m_segments.empty() ? nullptr : m_segments.back().get();
    const IDataStorage* independent = segment != nullptr ? segment->GetIndependentStorage() : nullptr;
    const IDataStorage* dependent = segment != nullptr ? segment->GetDependentStorage() : nullptr;
    if (independent == nullptr || dependent == nullptr)
        return false;
    dependentCount = dependent->GetCount();
    // A trigger at 5 with a span of 2 gives the target 3; a trigger at 1 with the same span gives
    // 0, never a negative time.
    const double target = trim.triggerTime > trim.preTriggerSpan ? trim.triggerTime - trim.preTriggerSpan : 0.0;
    const unsigned k = independent->FindNearestIndex(ZDataValue(target), true, true);
    if (k == NoIndex)
        return false;

    // Makes the trigger the zero of the time axis; a trigger within the tolerance of 0 shifts
    // nothing.
    const double offset = std::abs(trim.triggerTime) < ZDataValue::Tolerance ? 0.0 : -trim.triggerTime;
    // From here on OnNewData places new samples relative to the trigger and stores them without
    // the pending mark.
    m_sampleTimeOffset = offset;
    m_pendingMode = false;
    const unsigned start = segment->GetStartIndex();
    ZDataValue atTarget;
    if (segment->GetIndependentValue(start + k, atTarget) != ZDataResultCode::NoError)
        return true;
    // Values already stored are shifted through the read offset instead of being rewritten, which
    // PlacedSamples allows for. If the measurement itself is of the time type, its dependent
    // values are times too and get the same shift.
    segment->SetIndependentDataOffset(offset);
    const ZData::IDataMeasurement* measurement = GetDataMeasurement();
    if (measurement != nullptr && measurement->GetGenericType() == TimeGenericType)
        segment->SetDependentDataOffset(offset);
    // With a start of 0 and k of 3, indices 0..2 are removed. The test for 0 also keeps k - 1 from
    // wrapping round.
    if (k > 0 && segment->RemoveRange(start, start + k - 1) != ZDataResultCode::NoError)
        return true;
    unsigned committedFirst = NoIndex;
    unsigned committedLast = NoIndex;
    // Committed after the removal, so only the values that remain are affected.
    segment->CommitPending(committedFirst, committedLast);
    ToDataSetIndices(*segment, committedFirst, committedLast);
    last = segment->GetEndIndex();
    // The reported end is the larger of the segment's end and the committed end, with NoIndex not
    // counting as an end.
    if (committedLast != NoIndex && (last == NoIndex || committedLast > last))
        last = committedLast;
    return true;
}

// --- Restart of the recorded values

void ZDataSet::SetResetIntervalOnNextData(bool reset)
{
    m_resetIntervalOnNextData = reset;
}

bool ZDataSet::IsResetIntervalOnNextData() const
{
    return m_resetIntervalOnNextData;
}

void ZDataSet::ResetFillCount()
{
    ZDataSetWriteLocker locker(m_lock);
    m_fillCount = 0;
}

void ZDataSet::RestartIntervalValues()
{
    // A lambda, because the live segment has to be looked up twice: DeleteAll runs between the two
    // locks and the segment may differ afterwards.
    const auto liveInterval = [this]() -> ZIntervalCache* {
        IDataStorage* times = m_liveSegment != nullptr ? m_liveSegment->GetIndependentStorage() : nullptr;
        return times != nullptr && times->GetStorageType() == IDataStorage::IntervalCacheType
                   ? static_cast<ZIntervalCache*>(times)
                   : nullptr;
    };
    {
        ZDataSetReadLocker locker(m_lock);
        // Any storage other than an interval storage keeps its values.
        if (liveInterval() == nullptr)
            return;
    }
    DeleteAll();
    const double period = UsableSamplePeriod();
    ZDataSetWriteLocker locker(m_lock);
    ZIntervalCache* interval = liveInterval();
    // Without a usable period the old interval stays, though the values are already deleted.
    if (interval != nullptr && period > 0.0)
        interval->Reset(period);
}
