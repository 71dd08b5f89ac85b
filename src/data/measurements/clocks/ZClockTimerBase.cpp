/*
 * Generates a time line from elapsed clock time and stores it in a column's recording data set.
 * SetRecordingState and SetRecordingDataSet start it, both ending in BeginTicking; OnTimerElapsed
 * then turns the time since m_referenceTime into whole periods and appends them. AdvanceToValue is
 * the other way in, used by OnClockTick, and it moves the same reference time so that later ticks
 * count from the pushed value. StopRecordingAt clears m_running, without which the next start
 * would return early.
 */
#include "data/measurements/clocks/ZClockTimerBase.h"

#include "core/events/ZDelegate.h"
#include "core/support/XmlAttributes.h"
#include "core/threads/ZTimer.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/measurements/base/ZDataReplayTimeUpdatedEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/storage/ZIntervalCache.h"
#include "platform/clock/IMonotonicClock.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using ClockTimerDelegate = ZTwoArgDelegate<ZClockTimerBase, ZClockTimerBase, ZTimer&, ZTimerElapsedEventArgs&>;

constexpr int kTimeGenericType = 1;
constexpr int kSecondsUnit = 0x100;
constexpr int kClockTimerDecimals = 2;
constexpr qint64 kNanosecondsPerMillisecond = 1000000;
const QString kPeriodIsDoubleAttribute = QStringLiteral("PeriodIsDouble");
const QString kPeriodAttribute = QStringLiteral("Period");

// Answers null when there is no repository, so callers test the result before they use it.
ZIntervalCache* MakeIntervalCache(double period)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr ? repository->CreateIntervalCache(period) : nullptr;
}
}  // namespace

qint32 ZClockTimerBase::SecondsToMilliseconds(double seconds)
{
    // NaN fails both range checks below and would reach the integer cast, whose result is then
    // undefined.
    if (std::isnan(seconds))
        return 0;
    // Half a unit is added away from zero before the cut: 0.0625 s is 62.5 ms and gives 63, and
    // -0.0625 s gives -63.
    const double milliseconds = std::trunc(seconds * MillisecondsPerSecond + (seconds >= 0.0 ? 0.5 : -0.5));
    // The limits are compared as doubles before the cast, since casting a double outside the
    // integer range is undefined.
    if (milliseconds >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (milliseconds <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(milliseconds);
}

bool ZClockTimerBase::IsUsablePeriod(double period)
{
    return std::isfinite(period) && period > 0.0;
}

ZClockTimerBase::ZClockTimerBase(const QUuid& euid) : ZDataMeasurement(euid), m_timer(std::make_unique<ZTimer>(false))
{
    // The destructor builds an equal delegate from the same object and method to take this handler
    // off again.
    m_timer->Elapsed.AddHandler(ClockTimerDelegate(this, &ZClockTimerBase::OnTimerElapsedEvent));
}

void ZClockTimerBase::ApplyClockUnits()
{
    SetGenericTypeAndUnits(kTimeGenericType, kSecondsUnit, true, false, 0);
    // A local copy: the changes below take effect only through StoreNumberFormatter. It is fetched
    // after the units are set, so it starts from what they left.
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    formatter.SetFixedDecimals(kClockTimerDecimals);
    formatter.SetOutputFormatMode(kFixedDecimalsMode);
    StoreNumberFormatter(formatter);
}

ZClockTimerBase::~ZClockTimerBase()
{
    // The face has deleted the data sets already: only the timer is left to stop.
    m_timer->Stop();
    m_running = false;
    m_timer->Elapsed.RemoveHandler(ClockTimerDelegate(this, &ZClockTimerBase::OnTimerElapsedEvent));
}

qint64 ZClockTimerBase::NowMilliseconds()
{
    return Platform::CurrentClock().Nanoseconds() / kNanosecondsPerMillisecond;
}

// ---- Clock operations ----

void ZClockTimerBase::ResetClock()
{
    // With the data set emptied and the start value at 0.0, the next due tick takes the empty
    // branch of OnTimerElapsed and fills from the start value.
    if (ZDataSet* dataSet = GetRecordingDataSet())
        dataSet->DeleteAll();
    m_startValue = ZDataValue(0.0);
    m_startValueSnapshot = 0.0;
    SetReferenceTimeToNow();
}

bool ZClockTimerBase::SetPeriod(double period)
{
    if (IsUsablePeriod(period))
        m_period = period;
    else
        qDebug() << "ZClockTimerBase::SetPeriod: ignored the period" << period;
    return true;
}

ZDataValue ZClockTimerBase::ReadLastValue() const
{
    ZDataValue last;
    const ZDataSet* dataSet = GetRecordingDataSet();
    // A missing data set and a failed read both give an empty value, so callers need only test
    // IsPresent.
    if (dataSet == nullptr || dataSet->GetLastDependentValue(last) != ZDataResultCode::NoError)
        return ZDataValue();
    return last;
}

void ZClockTimerBase::AnnounceValue(const ZDataValue& value)
{
    // The reference time moves first, so the next tick measures from this value and a hook that
    // sets the reference time itself has the last word.
    SetReferenceTimeToNow();
    OnTickValueAppended(value);
}

void ZClockTimerBase::AnnounceCurrent(const ZDataValue& value)
{
    if (value.IsPresent()) {
        AnnounceValue(value);
        return;
    }
    const ZDataValue last = ReadLastValue();
    if (last.IsPresent())
        AnnounceValue(last);
}

void ZClockTimerBase::AdvanceToValue(const ZDataValue& target, bool allowTruncation)
{
    ZDataSet* dataSet = GetRecordingDataSet();
    if (dataSet == nullptr)
        return;
    ZDataValue value = target;
    const ZDataValue last = ReadLastValue();
    // With nothing stored there is no last value to compare with, so the range from the start
    // value to the target is filled in one go.
    if (dataSet->GetSampleCount() == 0 || !last.IsPresent()) {
        if (dataSet->FillRange(GetStartValue().ToDouble(), value.ToDouble(), false, true) == ZDataResultCode::NoError)
            AnnounceCurrent(value);
        return;
    }
    const double lastTime = last.ToDouble();
    // A target that the clamp brought down to the last value or below ends here. With a last value
    // of 10 and a limit of 10, a target of 12 becomes 10 and changes nothing; without this exit a
    // clamped value could reach the cut-back further down.
    if (ClampTickValue(value) && value.ToDouble() <= lastTime + Tolerance)
        return;
    const double time = value.ToDouble();
    // From here there are three cases. With a last value of 5.0, a target of 7.0 extends the data
    // set, 5.0 is only announced, and 3.0 goes on to hold the clock or cut back.
    if (time > lastTime + Tolerance) {
        if (dataSet->ExtendToValue(time, false, true) == ZDataResultCode::NoError)
            AnnounceCurrent(value);
        return;
    }
    if (time >= lastTime - Tolerance) {
        AnnounceCurrent(value);
        return;
    }
    if (!allowTruncation) {
        // Hold: nothing is appended until the wall clock reaches the last value.
        m_referenceTime = NowMilliseconds() + SecondsToMilliseconds(lastTime - time);
        return;
    }
    // Deletion starts one past the index found, so the value at or before the target stays. If 0
    // to 5 are stored and 3.0 is found at index 3, deletion starts at index 4. A negative index
    // deletes nothing, yet the value is still announced.
    const qint32 index = dataSet->FindIndexAtOrBefore(value);
    if (index >= 0) {
        QUuid transactionId;
        const unsigned count = dataSet->GetSampleCount();
        // A failed deletion returns before the announcement, leaving the reference time as it was
        // and the hook uncalled.
        if (dataSet->DeleteBlock(transactionId, unsigned(index) + 1, count, true, false) != ZDataResultCode::NoError)
            return;
    }
    AnnounceCurrent(value);
}

void ZClockTimerBase::OnTimerElapsedEvent(ZTimer&, ZTimerElapsedEventArgs&)
{
    OnTimerElapsed();
}

void ZClockTimerBase::OnTimerElapsed()
{
    ZDataSet* dataSet = GetRecordingDataSet();
    if (dataSet == nullptr)
        return;
    const qint64 now = NowMilliseconds();
    // Wall time is scaled by the speed and cut to whole milliseconds: 600 ms at speed 2 count as
    // 1.2 s.
    const double elapsed = std::trunc(double(now - m_referenceTime) * m_speed) / MillisecondsPerSecond;
    // The reference time is left alone here, so time too short for a period keeps adding up over
    // the following ticks.
    if (elapsed + Tolerance < m_period)
        return;
    const double start = GetStartValue().ToDouble();
    const ZDataValue last = ReadLastValue();
    const unsigned count = dataSet->GetSampleCount();
    // The tolerance keeps a whole number of periods from reading as one less.
    const double periods = std::trunc(elapsed / m_period + Tolerance);
    // The stored values hold indexes 0 to count - 1, so the newest due index is count + periods -
    // 1. With a period of 0.5, a start of 0 and the values 0, 0.5 and 1.0 stored, 1.0 s elapsed is
    // 2 periods and gives (3 + 2 - 1) × 0.5 = 2.0; extending to it adds 1.5 as well.
    ZDataValue value((double(count) + periods - 1.0) * m_period + start);
    ClampTickValue(value);
    bool stored = false;
    if (count == 0)
        stored = dataSet->FillRange(start, value.ToDouble(), m_appendsPending, true) == ZDataResultCode::NoError;
    else if (last.IsPresent() && value.ToDouble() > last.ToDouble() + Tolerance)
        stored = dataSet->ExtendToValue(value.ToDouble(), m_appendsPending, true) == ZDataResultCode::NoError;
    // Moves on by the periods used up, not to the present, so the remainder counts toward the next
    // tick. At speed 1 and a period of 1.0, 1.3 s elapsed moves it by 1000 ms and leaves 300 ms.
    // It moves even when nothing was stored, so a clamped time line builds up no backlog.
    m_referenceTime += qint64(std::trunc(periods * m_period / m_speed * MillisecondsPerSecond));
    if (stored)
        OnTickValueAppended(value);
}

// ---- Timer ----

int ZClockTimerBase::GetTimerInterval() const
{
    return m_timer->QtTimer().interval();
}

bool ZClockTimerBase::IsTimerActive() const
{
    return m_timer->QtTimer().isActive();
}

void ZClockTimerBase::SetTimerInterval(int milliseconds)
{
    m_timer->QtTimer().setInterval(milliseconds);
}

void ZClockTimerBase::StartTimer()
{
    m_timer->Start();
}

void ZClockTimerBase::StopTimer()
{
    m_timer->Stop();
}

QObject& ZClockTimerBase::ThreadContext() const
{
    return m_timer->QtTimer();
}

int ZClockTimerBase::ApplyInterval()
{
    // A period of 0.01 s would be 10 ms and is raised to 50 ms; each tick then finds about five
    // periods due at speed 1. The interval is returned even when the own timer is not in use,
    // because BeginTicking needs it for the reference time.
    const int interval = std::max(SecondsToMilliseconds(m_period), SmallestTimerInterval);
    if (m_useOwnTimer)
        SetTimerInterval(interval);
    return interval;
}

void ZClockTimerBase::SetRunning(bool running)
{
    // A clock already ticking keeps its reference time, so its time line
    // never steps back.
    if (!m_running || !m_useOwnTimer || running == IsTimerActive())
        return;
    // Starting again sets a new reference time, so the time spent stopped is not filled in as due
    // periods.
    if (running)
        BeginTicking(GetTimerInterval());
    else
        StopTimer();
}

void ZClockTimerBase::BeginTicking(int interval)
{
    m_startValueSnapshot = m_startValue.ToDouble();
    // With a period of 1.0 and a start of 0, the first tick comes after 1 s but sees 2 s, so it
    // stores 0.0 and 1.0. Without the shift it would store 0.0 alone and the time line would trail
    // the clock by one period.
    m_referenceTime = NowMilliseconds() - interval;
    if (m_useOwnTimer)
        StartTimer();
}

// ---- Data sets ----

ZDataSet* ZClockTimerBase::MakeTimeDataSet(const QUuid& id, int dataGroupType, int dataGroupNumber,
                                           bool readOnly) const
{
    ZIntervalCache* independent = MakeIntervalCache(m_period);
    ZIntervalCache* dependent = MakeIntervalCache(m_period);
    // If either cache is missing, the other has to be freed here, as no data set exists to take
    // it. Deleting the null one does nothing.
    if (independent == nullptr || dependent == nullptr) {
        delete independent;
        delete dependent;
        return nullptr;
    }
    return new ZDataSet(id, dataGroupNumber, dataGroupType, readOnly, kTimeVariable, independent, dependent,
                        const_cast<ZClockTimerBase*>(this));
}

void ZClockTimerBase::ReplaceWithIntervalCaches(ZDataSet& dataSet, double extendTo) const
{
    // Both caches are made before anything is replaced, so a failure leaves the data set with its
    // old storages.
    std::unique_ptr<IDataStorage> first(MakeIntervalCache(m_period));
    std::unique_ptr<IDataStorage> second(MakeIntervalCache(m_period));
    if (first == nullptr || second == nullptr)
        return;
    // NaN stands for "no end": the new storages then go in without being extended.
    if (!std::isnan(extendTo)) {
        first->ExtendToValue(ZDataValue(extendTo), false);
        second->ExtendToValue(ZDataValue(extendTo), false);
    }
    dataSet.ReplaceStorages(std::move(first), std::move(second));
}

// ---- Collection ----

void ZClockTimerBase::SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                                        double startValue, bool startFlag, double endLimit, bool collecting)
{
    // The base call comes before the m_running test, so a repeated call while running still
    // reaches the base but does not restart the clock.
    ZDataMeasurement::SetRecordingState(dataSetId, dataGroupType, dataGroupNumber, state, startValue, startFlag,
                                        endLimit, collecting);
    if (m_running)
        return;
    m_running = true;
    const int interval = ApplyInterval();
    ZDataSet* recording = GetRecordingDataSet();
    // A permanent data set is emptied and used again; otherwise each recording gets a data set of
    // its own.
    if (!DataSets().isEmpty() && m_permanentDataSet && recording != nullptr) {
        recording->DeleteAll();
    } else if (ZDataSet* dataSet = MakeTimeDataSet(dataSetId, dataGroupType, dataGroupNumber, true)) {
        AddDataSetInternal(dataSet);
        // Named with its class on purpose: m_running is already true, so the override in this
        // class would return without doing anything.
        ZDataMeasurement::SetRecordingDataSet(dataSet->GetDataSetID(), state);
        recording = dataSet;
    }
    if (recording != nullptr)
        recording->SetEndLimit(endLimit);
    BeginTicking(interval);
}

void ZClockTimerBase::SetRecordingDataSet(const QUuid& dataSetId, int state)
{
    if (m_running)
        return;
    m_running = true;
    const int interval = ApplyInterval();
    if (m_permanentDataSet) {
        // A permanent data set stays the recording one, so the given id is ignored and only the
        // state is taken over.
        SetRecordingStateValue(state);
        if (ZDataSet* dataSet = GetRecordingDataSet())
            dataSet->DeleteAll();
    } else {
        ZDataMeasurement::SetRecordingDataSet(dataSetId, state);
    }
    BeginTicking(interval);
}

void ZClockTimerBase::StopRecordingAt(double endLimit)
{
    StopTimer();
    m_running = false;
    // The end limit has to be set before ClearRecordingDataSet, after which the data set can no
    // longer be reached this way.
    if (ZDataSet* dataSet = GetRecordingDataSet())
        dataSet->SetEndLimit(endLimit);
    if (!m_permanentDataSet)
        ClearRecordingDataSet();
    ResetRecordingState();
}

void ZClockTimerBase::AttachReplayTimer(const QUuid& dataSetId, ZData::IDataReplayControl*)
{
    // Neither m_running nor the own timer is touched, since during a replay the values arrive
    // through OnClockTick.
    if (!m_permanentDataSet)
        ZDataMeasurement::SetRecordingDataSet(dataSetId, GetRecordingState());
    SetReplayTimerAttached(true);
}

void ZClockTimerBase::DetachReplayTimer()
{
    SetReplayTimerAttached(false);
    if (!m_permanentDataSet)
        ClearRecordingDataSet();
}

void ZClockTimerBase::OnClockTick(ZData::ZDataReplayTimeUpdatedEventArgs& args)
{
    // Truncation is allowed, so a replay that jumps back cuts the data set to the earlier time
    // instead of holding the clock.
    AdvanceToValue(args.time, true);
}

// ---- XML ----

void ZClockTimerBase::WritePeriod(QDomElement& element) const
{
    WriteBoolAttribute(element, kPeriodIsDoubleAttribute, true);
    WriteDoubleAttribute(element, kPeriodAttribute, m_period);
}

double ZClockTimerBase::ReadPeriod(const QDomElement& element, double current)
{
    bool periodIsDouble = false;
    ReadBoolAttribute(element, kPeriodIsDoubleAttribute, periodIsDouble);
    double period = 0.0;
    if (periodIsDouble) {
        ReadDoubleAttribute(element, kPeriodAttribute, period);
    } else {
        bool converted = false;
        // Whole milliseconds: "250" gives 0.25 s. Text that does not convert leaves the period at
        // 0.0, which the check below turns into the current period.
        const qulonglong milliseconds = element.attribute(kPeriodAttribute).toULongLong(&converted);
        if (converted)
            period = double(milliseconds) / MillisecondsPerSecond;
    }
    if (IsUsablePeriod(period))
        return period;
    qDebug() << "ZClockTimerBase::ReadPeriod: kept the period" << current << "in place of" << period;
    return current;
}

void ZClockTimerBase::SaveToXml(QDomElement& element) const
{
    WritePeriod(element);
    ZDataMeasurement::SaveToXml(element);
}

bool ZClockTimerBase::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataMeasurement::LoadFromXml(element);
    // Read after the base element and even when that failed, so the data sets are loaded before
    // the period changes.
    m_period = ReadPeriod(element, m_period);
    return loaded;
}
