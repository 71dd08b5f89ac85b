/*
 * Sets up the hidden time line and drives it while data is collected. Construction makes one
 * permanent data set and binds it for recording, so later collection calls refill it. Such a call
 * sets the collection period, chooses between the own timer and a sensor, and goes on to the base
 * class with the time line's id. ClampTickValue then holds values back near the end limit until
 * SetEndReached lets the clock move onto it.
 */
#include "data/measurements/clocks/ZDataTimer.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/values/DataSourceTypes.h"

#include <cmath>

namespace {
const QString kTimerName = QStringLiteral("!DataTimer!");
constexpr int kDataTimerDecimals = 3;
constexpr int kRecordingState = 1;
constexpr int kNoTimeBaseState = 3;
}  // namespace

ZDataTimer::ZDataTimer(ZDataMeasurement* masterTime)
    : ZFixedSettingsColumnFace(ZExperimentUIDManager::Instance().CreateUID()),
      m_timeLineId(ZExperimentUIDManager::Instance().CreateUID()),
      m_masterTime(masterTime)
{
    ApplyClockUnits();
    ZDataSource::SetMeasurementName(kTimerName);
    ZDataSource::SetLongName(kTimerName);
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    formatter.SetFixedDecimals(kDataTimerDecimals);
    StoreNumberFormatter(formatter);
    SetPermanentDataSet(true);
    ZClockTimerBase::SetPeriod(DefaultPeriod);
    ZDataSource::SetVisible(false);
    SetDataGroup(TimeLineGroup);
    if (ZDataSet* timeLine = MakeTimeDataSet(m_timeLineId, TimeLineGroup, TimeLineNumber, true)) {
        AddDataSetInternal(timeLine);
        // The qualified call skips this class's override, which could start following a sensor
        // while the clock is still being built.
        ZDataMeasurement::SetRecordingDataSet(m_timeLineId, 0);
    }
}

ZDataTimer::~ZDataTimer()
{
    StopFollowingSensor();
    // The handlers on the time source are bound to this object, so they have to go before it does.
    UnsubscribeFromTimeSync();
    m_masterTime = nullptr;
}

int ZDataTimer::GetDataSourceType() const
{
    return ZDataSourceType::DataTimer;
}

ZDataResultCode ZDataTimer::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    minimum = ZDataValue(0.0);
    maximum = ZDataValue(kTypicalMaximum);
    return ZDataResultCode::NoError;
}

double ZDataTimer::LastTime(double fallback) const
{
    const ZDataValue last = ReadLastValue();
    return last.IsPresent() ? last.ToDouble() : fallback;
}

void ZDataTimer::GetCurrentTime(ZDataValue& time) const
{
    const ZDataValue last = ReadLastValue();
    const double start = GetStartValueSnapshot();
    // A last value before the start counts as no value: with start 2.0 and last 1.95 the answer is
    // 2.0.
    time = last.IsPresent() && !(last.ToDouble() < start) ? last : ZDataValue(start);
}

// ---- Period and end limit ----

bool ZDataTimer::SetPeriod(double period)
{
    const bool answer = ZClockTimerBase::SetPeriod(period);
    ZDataSet* timeLine = GetRecordingDataSet();
    const double current = ZClockTimerBase::GetPeriod();
    // Checked against the period now held, not the argument, which the base may have refused. A
    // time line already on that spacing keeps its storages.
    if (timeLine != nullptr && !(timeLine->HasUniformDependentInterval() && timeLine->GetDependentInterval() == current))
        ReplaceWithIntervalCaches(*timeLine, std::nan(""));
    return answer;
}

bool ZDataTimer::ClampTickValue(ZDataValue& value)
{
    const double time = value.ToDouble();
    if (m_playing) {
        // A replay tick at or past the end becomes exactly the end: with end 10.0, a tick of 10.05
        // gives 10.0. True tells the caller that the value was replaced.
        if (m_replayEnd.IsPresent() && time >= m_replayEnd.ToDouble() - Tolerance) {
            StopTimer();
            value = m_replayEnd;
            return true;
        }
        return false;
    }
    if (GetRecordingState() == kRecordingState && time >= m_endLimit) {
        // With limit 10 and period 0.05 the clock waits at 9.95, and reaches 10 only when the end
        // is marked as reached.
        value = ZDataValue(m_endReached ? m_endLimit : m_endLimit - ZClockTimerBase::GetPeriod());
        return true;
    }
    return false;
}

void ZDataTimer::SetEndReached(bool reached)
{
    const bool becameReached = reached && !m_endReached;
    m_endReached = reached;
    // Runs only on the change from false to true, and only for a real limit. The flag is already
    // set, so ClampTickValue would answer the limit itself, not one period less.
    if (becameReached && m_endLimit >= 0.0 && m_endLimit < NoEndLimit && GetRecordingState() != 0)
        AdvanceToValue(ZDataValue(m_endLimit), false);
}

// ---- Collection ----

void ZDataTimer::SetRecordingState(const QUuid&, int dataGroupType, int, int state, double startOffset,
                                   bool startFlag, double endLimit, bool collecting)
{
    StopFollowingSensor();
    SetPeriod(CollectionPeriod);
    SetUseOwnTimer(true);
    // The own timer is the default set just above; a free-running clock, or one without a time
    // base, stays on it.
    if (!m_freeRunning && state != kNoTimeBaseState)
        FollowFastestSensor();
    // The caller's data set id and group number are ignored, because the clock records into its
    // one time line.
    ZClockTimerBase::SetRecordingState(m_timeLineId, dataGroupType, TimeLineNumber, state, startOffset, startFlag,
                                       endLimit, collecting);
    m_startOffset = startOffset;
    m_endLimit = endLimit;
}

void ZDataTimer::BeginRecordingUnbound(const QUuid&, int dataGroupType, int, int state)
{
    SetPeriod(CollectionPeriod);
    SetUseOwnTimer(false);
    m_startOffset = 0.0;
    // With this value ClampTickValue has no limit to hold at, until a timed fill brings one.
    m_endLimit = NoEndLimit;
    ZClockTimerBase::SetRecordingState(m_timeLineId, dataGroupType, TimeLineNumber, state, 0.0, false, NoEndLimit,
                                       true);
}

void ZDataTimer::SetRecordingDataSet(const QUuid& dataSetId, int state)
{
    ZClockTimerBase::SetRecordingDataSet(dataSetId, state);
    if (GetRecordingState() != kNoTimeBaseState)
        FollowFastestSensor();
    // Offset and limit belong to a single collection, so values left from the last one must not
    // reach this one.
    m_startOffset = 0.0;
    m_endLimit = NoEndLimit;
}

void ZDataTimer::BeginTimedFill(double start, double, int state, double endLimit)
{
    SetRecordingStateValue(state);
    if (ZDataSet* timeLine = GetRecordingDataSet()) {
        timeLine->DeleteAll();
        SetStartValue(ZDataValue(-start));
        // With a start offset of 2 the range is -2 to 0 and the start snapshot becomes -2, the
        // lowest time GetCurrentTime then answers.
        timeLine->FillRange(-m_startOffset, 0.0, false, true);
        SetStartValueSnapshot(-m_startOffset);
        SetReferenceTimeToNow();
    }
    // NoEndLimit means that the caller gives no limit, so the one from SetRecordingState stays.
    if (endLimit != NoEndLimit)
        m_endLimit = endLimit;
}

void ZDataTimer::StopRecordingAt(double endLimit)
{
    ZClockTimerBase::StopRecordingAt(endLimit);
    StopFollowingSensor();
    m_endLimit = NoEndLimit;
    // With the flag already true, a later SetEndReached(true) is no change and does not move the
    // stopped clock.
    m_endReached = true;
}

// ---- XML ----

void ZDataTimer::SaveToXml(QDomElement& element) const
{
    WritePeriod(element);
    ZDataSource::SaveToXml(element);
}

bool ZDataTimer::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataSource::LoadFromXml(element);
    // Without a usable saved period the current one serves as the fallback.
    ZClockTimerBase::SetPeriod(ReadPeriod(element, ZClockTimerBase::GetPeriod()));
    return loaded;
}
