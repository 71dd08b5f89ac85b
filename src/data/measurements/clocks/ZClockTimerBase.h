#pragma once

#include "data/measurements/base/ZDataMeasurement.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QtGlobal>

#include <memory>

class QObject;
class ZTimer;
struct ZTimerElapsedEventArgs;

// The engine of every clock-driven column: while collecting, its own timer
// appends the time values that have become due to the recording data set
// (start value + i × period), and an outside party can push a time to it
// (AdvanceToValue, OnClockTick), which grows the data set, holds the clock
// or cuts the data set back.
//
// The data sets are interval caches, so a tick costs the same however many
// values they hold. Times are read from the platform clock, which tests
// replace by a simulated one. Used on the data-engine thread, where the
// timer fires.
class ZClockTimerBase : public ZDataMeasurement {
public:
    static constexpr double MillisecondsPerSecond = 1000.0;
    // The timer never fires faster; shorter periods get several values per tick.
    static constexpr int SmallestTimerInterval = 50;
    static constexpr double ResolutionBound = 1e-8;
    static constexpr double Tolerance = 1e-9;

    // Rounded half away from zero and saturated to the 32-bit range (NaN
    // gives 0), so that no period or time wraps into a negative interval.
    static qint32 SecondsToMilliseconds(double seconds);
    // Periods that space a grid: finite and above 0.
    static bool IsUsablePeriod(double period);

    ~ZClockTimerBase() override;

    // ---- The clock's own operations ----
    virtual bool HasPermanentDataSet() const { return m_permanentDataSet; }
    // Empties the recording data set and starts again from 0.0 now.
    virtual void ResetClock();
    // Stores a usable period; anything else keeps the current one. Answers true.
    virtual bool SetPeriod(double period);
    virtual double GetPeriod() const { return m_period; }
    virtual ZDataValue GetStartValue() const { return m_startValue; }
    // Sees every value before it is stored; may lower it. Answers whether
    // it clamped.
    virtual bool ClampTickValue(ZDataValue&) { return false; }
    // After a value was stored.
    virtual void OnTickValueAppended(const ZDataValue&) {}

    // The last dependent value of the recording data set; empty without one.
    ZDataValue ReadLastValue() const;
    // Grows the recording data set to the value, or below its last value
    // cuts it back (recoverably) with truncation allowed, or else holds the
    // clock until the wall clock has caught up with the last value.
    void AdvanceToValue(const ZDataValue& value, bool allowTruncation);
    // One tick of the own timer: appends what became due since the reference time.
    void OnTimerElapsed();
    void ClearStartValue() { m_startValue = ZDataValue(0.0); }
    // The time line of the next recording starts at minus the offset.
    void SetStartOffset(double seconds) { m_startValue = ZDataValue(-seconds); }

    // ---- Overrides of the measurement base ----
    // "PeriodIsDouble" and "Period" ahead of the base element.
    void SaveToXml(QDomElement& element) const override;
    // The base element and the period: a double with "PeriodIsDouble", else
    // whole milliseconds. A missing or unusable period keeps the current one.
    bool LoadFromXml(const QDomElement& element) override;
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    void SetRecordingDataSet(const QUuid& dataSetId, int state) override;
    void StopRecordingAt(double endLimit) override;
    // The column follows the replay through OnClockTick; no timer is bound
    // to its data set.
    void AttachReplayTimer(const QUuid& dataSetId, ZData::IDataReplayControl* timer) override;
    void DetachReplayTimer() override;
    void OnClockTick(ZData::ZDataReplayTimeUpdatedEventArgs& args) override;

    bool IsRunning() const { return m_running; }
    // Starts or stops the clock of a recording: stopped, it appends nothing;
    // started, its time line goes on from its start value.
    void SetRunning(bool running);
    bool UsesOwnTimer() const { return m_useOwnTimer; }
    double GetSpeed() const { return m_speed; }
    // The interval of the own timer, in milliseconds.
    int GetTimerInterval() const;
    bool IsTimerActive() const;

protected:
    explicit ZClockTimerBase(const QUuid& euid);
    // Seconds and two fixed decimals; called by the concrete column's
    // constructor, once its face exists.
    void ApplyClockUnits();

    // "PeriodIsDouble" and "Period"; reading takes whole milliseconds without
    // the first, and answers current for a missing or unusable period.
    void WritePeriod(QDomElement& element) const;
    static double ReadPeriod(const QDomElement& element, double current);
    // Milliseconds of the platform clock.
    static qint64 NowMilliseconds();

    void SetPermanentDataSet(bool permanent) { m_permanentDataSet = permanent; }
    void SetUseOwnTimer(bool use) { m_useOwnTimer = use; }
    void SetSpeed(double speed) { m_speed = speed; }
    void SetStartValue(const ZDataValue& value) { m_startValue = value; }
    double GetStartValueSnapshot() const { return m_startValueSnapshot; }
    void SetStartValueSnapshot(double snapshot) { m_startValueSnapshot = snapshot; }
    void SetReferenceTime(qint64 milliseconds) { m_referenceTime = milliseconds; }
    void SetReferenceTimeToNow() { m_referenceTime = NowMilliseconds(); }
    // Values appended by the timer are pending (a previewed recording).
    void SetAppendsPending(bool pending) { m_appendsPending = pending; }
    void SetTimerInterval(int milliseconds);
    void StartTimer();
    void StopTimer();
    // An object of the thread that owns the clock, for work handed over from other threads.
    QObject& ThreadContext() const;
    // An empty read-only time data set of two interval caches of the period,
    // owned by this column, or null when the repository makes no storage.
    ZDataSet* MakeTimeDataSet(const QUuid& id, int dataGroupType, int dataGroupNumber, bool readOnly) const;
    // Both storages replaced by interval caches of the period; when extendTo
    // is a number, both are first extended to it.
    void ReplaceWithIntervalCaches(ZDataSet& dataSet, double extendTo) const;
    // Interval of the period (at least 50 ms) given to the own timer when in use.
    int ApplyInterval();
    // Snapshot of the start value, reference time one interval early (so
    // that the first tick yields two values) and the own timer started.
    void BeginTicking(int interval);

private:
    void OnTimerElapsedEvent(ZTimer& timer, ZTimerElapsedEventArgs& args);
    // The reference time becomes now and the hook hears of the value.
    void AnnounceValue(const ZDataValue& value);
    // The last value of the recording data set, or of v itself when v is
    // empty, announced.
    void AnnounceCurrent(const ZDataValue& value);

    bool m_permanentDataSet = false;
    bool m_running = false;
    ZDataValue m_startValue{0.0};
    double m_period = 1.0;
    double m_startValueSnapshot = 0.0;
    qint64 m_referenceTime = 0;
    double m_speed = 1.0;
    std::unique_ptr<ZTimer> m_timer;
    bool m_useOwnTimer = true;
    bool m_appendsPending = false;
};
