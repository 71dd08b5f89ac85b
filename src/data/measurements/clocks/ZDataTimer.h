#pragma once

#include "data/measurements/base/IDataReplayControl.h"
#include "data/measurements/clocks/IDataTimer.h"
#include "data/measurements/clocks/ZClockTimerBase.h"
#include "data/measurements/base/ZComputedColumnFace.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <atomic>
#include <limits>

namespace Drosk {
class IDataStreamProvider;
class IMeasurement;
class ZNewDataEventArgs;
}  // namespace Drosk

namespace ZData {
class IDataTimeSyncAndControl;
class ZDataReplayTimeOffsetChangedEventArgs;
}  // namespace ZData

// The program's single time-line column, "!DataTimer!", made once by the
// repository. Its one permanent data set is emptied, never replaced.
//
// While collecting it is the collection clock: its own 50 ms timer, or the
// samples of the fastest connected sensor, move it; it stops one period
// short of an end limit until every source reached it; a timed fill starts
// it at minus the start offset.
//
// While a run is replayed it is the replay clock: the run's master time data
// set (or a time source) gives the range, the run's sample periods the step;
// every value added raises ZDataReplayTimeUpdated, which the repository
// passes on to every column. Registered time sources get every playback
// command, and the clock may take its time from one of them.
//
// Used on the data-engine thread. Sensor samples arrive on the polling
// thread; only their time crosses to the data-engine thread.
class ZDataTimer final : public ZFixedSettingsColumnFace<ZDataMeasurementFace<ZClockTimerBase, ZData::IDataTimer>>,
                         public ZData::IDataReplayControl {
public:
    static constexpr double DefaultPeriod = 0.1;
    static constexpr double CollectionPeriod = 0.05;
    static constexpr int TimeLineGroup = 4094;
    static constexpr int TimeLineNumber = -4;
    static constexpr int LowestSpeedExponent = -4;
    static constexpr int DefaultHighestSpeedExponent = 4;
    static constexpr int LargestHighestSpeedExponent = 20;
    static constexpr double NoEndLimit = std::numeric_limits<double>::max();

    // The master time column gives the replay range of a run; it must outlive the clock.
    explicit ZDataTimer(ZDataMeasurement* masterTime);
    ~ZDataTimer() override;

    QUuid GetTimeLineID() const { return m_timeLineId; }

    // ---- Driven by the repository ----
    void AddClient(ZData::IDataTimeSyncAndControl* client);
    void RemoveClient(ZData::IDataTimeSyncAndControl* client);
    // Set once every source with an end limit reached it: the clock then
    // moves to exactly the end limit.
    void SetEndReached(bool reached);
    bool IsEndReached() const { return m_endReached; }
    double GetEndLimit() const { return m_endLimit; }
    double GetStartOffset() const { return m_startOffset; }
    bool IsReady() const override { return m_ready; }
    bool IsFollowingSensor() const { return m_followedStream != nullptr; }
    // Makes the clock follow the samples of the fastest connected sensor
    // column, when there is one.
    void FollowFastestSensor();
    void StopFollowingSensor();

    // ---- IDataTimer ----
    void GetCurrentTime(ZDataValue& time) const override;
    void ResetClock() override { ZClockTimerBase::ResetClock(); }
    void SetFreeRunning(bool freeRunning) override { m_freeRunning = freeRunning; }
    bool IsFreeRunning() const override { return m_freeRunning; }
    void SetScopeMode(bool scope) override { m_scopeMode = scope; }
    bool IsScopeMode() const override { return m_scopeMode; }

    // ---- IDataReplayControl ----
    void Play(int first, int second) override;
    void Pause() override;
    bool IsReplayActive() const override { return IsReplayTimerAttached(); }
    bool IsPlaying() const override { return m_playing; }
    void Seek(double time) override;
    double GetReplayTime() const override;
    double GetReplayStartTime() const override { return GetStartValueSnapshot(); }
    void StepForward() override;
    void StepBack() override;
    void Rewind() override;
    void GoToEnd() override;
    void GetReplayRange(ZDataValue& start, ZDataValue& end) const override;
    ZData::IDataTimeSyncAndControl* GetTimeSync() const override { return m_timeSync; }
    // Clamped to the range of GetSpeedExponentRange.
    void SetSpeedExponent(int exponent) override;
    int GetSpeedExponent() const override { return m_speedExponent; }
    void GetSpeedExponentRange(int& lowest, int& highest) const override;
    void SetLooping(bool looping) override { m_looping = looping; }
    bool IsLooping() const override { return m_looping; }
    void SetMuted(bool muted) override;
    bool IsMuted() const override { return m_muted; }
    void SetVolume(double volume) override;
    double GetVolume() const override { return m_volume; }
    bool QueryTimeSync(int first, int second) const override;

    // ---- Clock hooks ----
    // Keeps a usable period; a time line on another spacing gets fresh storages.
    bool SetPeriod(double period) override;
    // The replay start while a replay is attached: the time line of a replay begins there.
    ZDataValue GetStartValue() const override;
    bool ClampTickValue(ZDataValue& value) override;
    void OnTickValueAppended(const ZDataValue& value) override;

    // ---- Collection ----
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startOffset, bool startFlag, double endLimit, bool collecting) override;
    void BeginRecordingUnbound(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state) override;
    void SetRecordingDataSet(const QUuid& dataSetId, int state) override;
    void BeginTimedFill(double start, double step, int state, double endLimit) override;
    void StopRecordingAt(double endLimit) override;
    void AttachReplayTimer(const QUuid& runId, ZData::IDataReplayControl* timer) override;
    void DetachReplayTimer() override;
    // The repository's replay-time push does not move the clock itself.
    void OnClockTick(ZData::ZDataReplayTimeUpdatedEventArgs&) override {}

    // ---- Fixed answers ----
    int GetDataSourceType() const override;
    bool HasRecordedValues() const override { return HasPermanentDataSet(); }
    bool TracksRuns() const override { return false; }
    double GetResolution() const override { return ZClockTimerBase::GetPeriod(); }
    double GetSamplePeriod() const override { return ZClockTimerBase::GetPeriod(); }
    int GetIndependentVariableType() const override { return 1; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 1; }
    int GetIndependentVariable(QUuid&) const override { return 1; }
    bool IsLive() const override { return true; }
    bool UsesRecordedSampleRates() const override { return false; }
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    double GetSamplePeriodForRate() const override { return 0.0; }
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override;

    // The period only, then the source's attributes: no data sets.
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    // The highest speed exponent for a run whose last time is given.
    static int HighestSpeedExponentFor(double lastTime);
    // The smallest usable period of the run's "!Rates!", else 0.1.
    double RecordedStep() const;
    void UpdateReplayRange();
    bool TakeRangeFromMasterTime();
    void ChooseTimeSync();
    void SubscribeToTimeSync();
    void UnsubscribeFromTimeSync();
    void StartClients();
    void PauseClients();
    void SeekClients(double time);
    void StopClients();
    void RaiseTimeUpdated(const ZDataValue& time);
    void RaiseVolumeChanged();
    void StartOwnTimerForReplay();
    // The time line's last value as a number, or the fallback when it has none.
    double LastTime(double fallback) const;
    void OnSensorData(Drosk::IDataStreamProvider& provider, Drosk::ZNewDataEventArgs& args);
    // On the data-engine thread: the latest sensor time moves the clock.
    void ApplySensorTime();
    void OnTimeSyncTimeUpdated(ZData::IDataTimeSyncAndControl& sync, ZData::ZDataReplayTimeUpdatedEventArgs& args);
    void OnTimeSyncEnded(ZData::IDataTimeSyncAndControl& sync, ZData::ZDataReplayTimeUpdatedEventArgs& args);
    void OnTimeSyncOffsetChanged(ZData::IDataTimeSyncAndControl& sync,
                                 ZData::ZDataReplayTimeOffsetChangedEventArgs& args);

    QUuid m_timeLineId;
    Drosk::IDataStreamProvider* m_followedStream = nullptr;
    ZDataMeasurement* m_masterTime;
    double m_startOffset = 0.0;
    double m_endLimit = NoEndLimit;
    bool m_endReached = true;
    bool m_freeRunning = false;
    bool m_scopeMode = false;
    QUuid m_replayedRunId;
    QList<ZData::IDataTimeSyncAndControl*> m_clients;
    ZData::IDataTimeSyncAndControl* m_timeSync = nullptr;
    ZDataValue m_keptStart;
    ZDataValue m_keptEnd;
    ZDataValue m_replayStart;
    ZDataValue m_replayEnd;
    ZDataValue m_pendingSeek;
    double m_replayStep = 0.0;
    bool m_ready = false;
    bool m_playing = false;
    bool m_muted = false;
    double m_volume = 50.0;
    double m_timeOffset = 0.0;
    bool m_clientsPlaying = false;
    bool m_subscribedToTimeSync = false;
    bool m_raisingTimeEvent = false;
    int m_speedExponent = 0;
    int m_highestSpeedExponent = DefaultHighestSpeedExponent;
    bool m_looping = false;
    // The newest sensor time, handed from the polling thread; one hand-over
    // waits at a time.
    std::atomic<double> m_sensorTime{0.0};
    std::atomic<bool> m_sensorTimePosted{false};
};
