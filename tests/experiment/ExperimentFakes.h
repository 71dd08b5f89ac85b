/*
 * Stands in for the sensors, the hardware root, the frame mode, the replay clock and the run
 * control, so that tests can script answers and read back what was asked. Answers come from public
 * fields that a test sets beforehand, and calls are kept in lists for checking afterwards. The
 * hardware root owns its sensors and its frame mode, and the run control owns the replay clock it
 * hands out. No fake empties its own log, so a test interested only in later calls has to clear it
 * first.
 */
#pragma once

#include "data/measurements/base/FakeReplayControl.h"
#include "data/repository/IRepositoryRunControl.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/api/NullFrameMode.h"
#include "hardware/api/NullSensor.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <utility>
#include <vector>

namespace ExperimentTestSupport {

// A sensor with scripted periods (seconds), flags and identity. Periods it
// is given are taken as they are unless a fixed answer is set.
class FakeRateSensor final : public TestSupport::NullSensor {
public:
    // All rates in this class are periods in seconds, so the slowest is the larger number: 1.0 and
    // 0.01 stand for 1 Hz and 100 Hz. The burst limit starts equal to the fastest period until a
    // test sets it apart.
    FakeRateSensor(const QString& name, int id, double slowest, double fastest)
        : name(name), id(id), slowest(slowest), fastest(fastest), fastMonitorFastest(fastest)
    {
    }

    QString GetName() const override { return name; }
    int GetId() const override { return id; }
    QUuid GetUuid() const override { return uuid; }
    bool IsConnected() const override { return connected; }
    bool IsInterfaceReady() const override { return ready; }
    double GetSampleRate(bool) const override { return period; }

    double GetMinSampleRate() const override { return slowest; }
    double GetMaxSampleRate(bool, bool burst) const override { return burst ? fastMonitorFastest : fastest; }
    // A request is noted before it is judged, so refused ones are listed too. A refusal returns 1
    // and leaves the period alone. With takenPeriod at 0.2, a request for 0.1 returns 0 but sets
    // 0.2, which a caller notices only by reading the rate back. Nothing is checked against
    // slowest and fastest.
    int SetSampleRate(double seconds) override
    {
        requestedPeriods.push_back(seconds);
        if (refusesPeriods)
            return 1;
        period = takenPeriod > 0.0 ? takenPeriod : seconds;
        return 0;
    }
    bool SharesSampleRate(double, bool) const override { return sharesRate; }
    QVector<Drosk::ISensor*> GetRateLinkedSensors() const override { return linked; }
    bool GetZeroOnStart() const override { return zeroOnStart; }
    // Counts each attempt, also those it answers with false.
    bool ResetForStart() override
    {
        ++startPreparations;
        return startPreparationAnswer;
    }
    bool IsSensorBlocked() const override { return blocked; }
    bool HasSettableSampleRate() const override { return settableRate; }
    bool IsPrimarySensor() const override { return primary; }

    QString name;
    int id;
    QUuid uuid = QUuid::createUuid();
    bool connected = true;
    bool ready = true;
    double slowest;
    double fastest;
    double fastMonitorFastest;
    double period = 0.05;
    // When above 0, the period the sensor takes whatever it is asked.
    double takenPeriod = 0.0;
    bool sharesRate = true;
    // One direction only: to link two sensors, a test fills the list of each with the other.
    QVector<Drosk::ISensor*> linked;
    bool zeroOnStart = false;
    bool blocked = false;
    bool settableRate = true;
    bool primary = true;
    // When set, the sensor refuses every period it is given.
    bool refusesPeriods = false;
    bool startPreparationAnswer = true;
    int startPreparations = 0;
    std::vector<double> requestedPeriods;
};

// Records what the settings and the recording start tell the frame mode.
class RecordingFrameMode final : public TestSupport::NullFrameMode {
public:
    bool SetFastMonitorMode(bool fastMonitor) override
    {
        // Kept apart from calls, so text checks on the trigger set-up do not see these.
        fastMonitorCalls.push_back(fastMonitor);
        return true;
    }
    bool SetHardwareTriggerActive(bool active) override { return Note(QStringLiteral("Active %1").arg(active)); }
    bool SetFrameMode(int mode) override { return Note(QStringLiteral("Mode %1").arg(mode)); }
    bool SetTriggerMeasurement(Drosk::IMeasurement* measurement) override
    {
        return Note(measurement != nullptr ? QStringLiteral("Measurement") : QStringLiteral("No measurement"));
    }
    bool SetSingleFrame(bool single) override { return Note(QStringLiteral("Single %1").arg(single)); }
    bool SetTriggerLevel(double level) override { return Note(QStringLiteral("Level %1").arg(level)); }
    bool SetBufferTime1(double seconds) override { return Note(QStringLiteral("Pre %1").arg(seconds)); }
    bool SetBufferTime2(double seconds) override { return Note(QStringLiteral("Post %1").arg(seconds)); }
    bool IsHardwareTriggerArmed() const override { return armed; }
    // Takes the answers in turn (true once they run out).
    bool SetBufferTimes(double pre, double post) override
    {
        // Noted before answering, so refused pairs are listed too. With answers {false, true} the
        // first call fails, the second passes and later ones pass as well.
        bufferTimes.emplace_back(pre, post);
        if (bufferAnswers.empty())
            return true;
        const bool answer = bufferAnswers.front();
        bufferAnswers.erase(bufferAnswers.begin());
        return answer;
    }

    std::vector<bool> bufferAnswers;
    std::vector<std::pair<double, double>> bufferTimes;
    std::vector<bool> fastMonitorCalls;
    QStringList calls;
    // Set by the test alone; SetHardwareTriggerActive only leaves its text and does not change it.
    bool armed = false;

private:
    bool Note(const QString& call)
    {
        calls << call;
        return true;
    }
};

// A hardware root over a list of fake sensors. Stopping raises the
// sampling-stopped event synchronously when asked, as the manager does.
class ExperimentFakeDrosk final : public TestSupport::FakeDrosk {
public:
    // The three lists are the same, so each fake counts as an interface sensor and as a
    // non-digital one.
    QVector<Drosk::ISensor*> GetSensors() const override { return sensors; }
    QVector<Drosk::ISensor*> GetInterfaceSensors() const override { return sensors; }
    QVector<Drosk::ISensor*> GetNonDigitalSensors() const override { return sensors; }
    Drosk::ISensor* FindSensorByUuid(const QUuid& id) const override
    {
        for (Drosk::ISensor* sensor : sensors)
            if (sensor->GetUuid() == id)
                return sensor;
        return nullptr;
    }
    bool IsSampling() const override { return sampling; }
    // Only an answer of 0 leaves the hardware sampling; another code leaves it stopped, yet the
    // attempt still counts in starts.
    int StartSampling(bool) override
    {
        ++starts;
        sampling = startAnswer == 0;
        return startAnswer;
    }
    bool ExportLoggedDataForSensors(const QVector<Drosk::ISensor*>& listed, bool metadataOnly) override
    {
        // Reading the records alone ends here, without asking whether the data are wanted.
        if (metadataOnly) {
            described.append(listed);
            return exportAnswer;
        }
        exported.append(listed);
        // The download asks whether the data are wanted, as the manager does.
        Drosk::DownloadLoggedDataQueryArgs query;
        DownloadLoggedDataQuery.Raise(*this, query);
        // Handlers may change accept during the raise, so it is read afterwards. One entry is
        // added per call, while exported grows by one per sensor. A declined download still lists
        // its sensors and returns exportAnswer.
        downloadWanted.push_back(query.accept);
        return exportAnswer;
    }
    int StopSampling(bool raise, bool) override
    {
        stopRaiseFlags.push_back(raise);
        // Cleared before the event, so a handler that asks IsSampling is told false. With raise
        // false the flag is noted and no handler runs.
        sampling = false;
        if (raise) {
            ZEventArgs args;
            SamplingStopped.Raise(*this, args);
        }
        return 0;
    }
    Drosk::IFrameMode* GetFrameMode() const override { return &frameMode; }
    void SetAuxiliaryFlag(bool flag) override { auxiliaryFlags.push_back(flag); }
    Drosk::IDigitalInterface* GetDigitalInterface() override { return digitalInterface; }

    // The list hands out plain pointers while owned keeps the objects alive. Growing owned moves
    // the unique_ptrs, not the sensors, so the returned references stay valid as more are added.
    FakeRateSensor& AddSensor(const QString& name, int id, double slowest, double fastest)
    {
        owned.push_back(std::make_unique<FakeRateSensor>(name, id, slowest, fastest));
        sensors.append(owned.back().get());
        return *owned.back();
    }

    QVector<Drosk::ISensor*> sensors;
    std::vector<std::unique_ptr<FakeRateSensor>> owned;
    bool sampling = false;
    int starts = 0;
    // What StartSampling answers (0 starts).
    int startAnswer = 0;
    bool exportAnswer = true;
    QVector<Drosk::ISensor*> exported;
    // Whose logged-session records were read without their data.
    QVector<Drosk::ISensor*> described;
    std::vector<bool> downloadWanted;
    std::vector<bool> stopRaiseFlags;
    std::vector<bool> auxiliaryFlags;
    // Mutable because GetFrameMode is const but gives out a pointer that callers change it
    // through.
    mutable RecordingFrameMode frameMode;
    // Not owned; null until a test points it at its own object.
    Drosk::IDigitalInterface* digitalInterface = nullptr;
};

// A replay clock that keeps the time it is moved to, its loop flag, speed,
// range and sound, logs its commands and raises its events as the data
// timer does.
class FakeReplayClock final : public TestSupport::FakeReplayControl {
public:
    // replayTime belongs to the base class, so it is set in the body and not in an initialiser
    // list.
    FakeReplayClock() { replayTime = 0.0; }
    void Seek(double time) override
    {
        seeks.push_back(time);
        replayTime = time;
    }
    double GetReplayStartTime() const override { return start; }
    void SetLooping(bool loop) override { looping = loop; }
    bool IsLooping() const override { return looping; }
    void Play(int, int) override
    {
        // Set before the event, so handlers see the new state; Pause does the same. The active
        // flag is separate and stays as the test set it.
        playing = true;
        ZDataReplayStarted.Raise(*this);
    }
    void Pause() override
    {
        playing = false;
        ZDataReplayPaused.Raise(*this);
    }
    bool IsReplayActive() const override { return active; }
    bool IsPlaying() const override { return playing; }
    // This command and the three after it only log their names and do not move replayTime.
    void StepForward() override { commands << QStringLiteral("StepForward"); }
    void StepBack() override { commands << QStringLiteral("StepBack"); }
    void Rewind() override { commands << QStringLiteral("Rewind"); }
    void GoToEnd() override { commands << QStringLiteral("GoToEnd"); }
    void GetReplayRange(ZDataValue& first, ZDataValue& last) const override
    {
        first = rangeStart;
        last = rangeEnd;
    }
    void SetSpeedExponent(int exponent) override
    {
        // A repeated exponent raises nothing. Values outside the range given by
        // GetSpeedExponentRange are taken as they are.
        if (exponent == speed)
            return;
        speed = exponent;
        ZDataReplaySpeedChanged.Raise(*this);
    }
    int GetSpeedExponent() const override { return speed; }
    void GetSpeedExponentRange(int& lowest, int& highest) const override
    {
        lowest = -4;
        highest = fastest;
    }
    // Unlike the speed, this raises its event even when the value is the same, and the event
    // carries the volume too. SetVolume raises none.
    void SetMuted(bool mute) override
    {
        muted = mute;
        ZData::ZDataReplayVolumeChangedEventArgs args(volume, muted);
        ZDataReplayVolumeChanged.Raise(*this, args);
    }
    bool IsMuted() const override { return muted; }
    void SetVolume(double level) override { volume = level; }
    double GetVolume() const override { return volume; }

    double start = 0.0;
    bool looping = false;
    bool playing = false;
    bool active = false;
    bool muted = false;
    double volume = 1.0;
    int speed = 0;
    int fastest = 4;
    ZDataValue rangeStart{0.0};
    ZDataValue rangeEnd{0.0};
    std::vector<double> seeks;
    QStringList commands;
};

// The run control's calls as text, in order; runs listed in
// runsWithRecordedData answer that they hold data.
class RecordingRunControl final : public ZData::IRepositoryRunControl {
public:
    // The group is left out of the text: run 3 with keep true and option 0 reads
    // "DeleteRunByNumber 3 1 0".
    void DeleteRunByNumber(int, unsigned runNumber, bool keep, int option) override
    {
        calls << QStringLiteral("DeleteRunByNumber %1 %2 %3").arg(runNumber).arg(keep ? 1 : 0).arg(option);
    }
    void RestoreRun(const QUuid&) override { calls << QStringLiteral("RestoreRun"); }
    void DeleteRunForGood(const QUuid&, int) override { calls << QStringLiteral("DeleteRunForGood"); }
    // This question and the next are answered from the same list, whatever the group.
    bool HasDataSetForGroup(int, int number) override { return runsWithRecordedData.contains(number); }
    bool HasRecordedDataForGroup(int, int number) override { return runsWithRecordedData.contains(number); }
    void DeleteRun(const QUuid&, bool, int) override { calls << QStringLiteral("DeleteRun"); }
    void UndeleteRun(const QUuid&, int) override { calls << QStringLiteral("UndeleteRun"); }
    // The three group data set calls answer false and leave nothing in calls.
    bool DeleteGroupDataSet(int, const QUuid&, bool) override { return false; }
    bool RestoreGroupDataSet(int, const QUuid&) override { return false; }
    bool DeleteGroupDataSetForGood(int, const QUuid&) override { return false; }
    void StartRecording(int group, unsigned runNumber, const QString&, int mode, double value, bool given,
                        double limit) override
    {
        // Group 1, run 2, mode 3, value 0.5, given true and limit 10 read "StartRecording 1 2 3
        // 0.5 1 10". The unsigned run number is turned into an int first, so the largest one shows
        // as -1.
        calls << QStringLiteral("StartRecording %1 %2 %3 %4 %5 %6")
                     .arg(group)
                     .arg(static_cast<int>(runNumber))
                     .arg(mode)
                     .arg(value)
                     .arg(given ? 1 : 0)
                     .arg(limit);
    }
    void ContinueRun(unsigned runNumber) override { calls << QStringLiteral("ContinueRun %1").arg(runNumber); }
    void EndPreStart(double trigger, double preData) override
    {
        calls << QStringLiteral("EndPreStart %1 %2").arg(trigger).arg(preData);
    }
    int WriteManualSample(const ZDataToken& target, const ZPhysicalQuantity&) override
    {
        // Logged before the answer, with the target's row and not the measured value. A target
        // whose EUID is listed as failing gives 1, others 0.
        calls << QStringLiteral("WriteManualSample %1").arg(target.GetRow());
        return failingManualTargets.contains(target.GetEUID()) ? 1 : 0;
    }
    void StopRecording() override { calls << QStringLiteral("StopRecording"); }
    void StartHarvest(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber, const QString&) override
    {
        calls << QStringLiteral("StartHarvest %1 %2").arg(sensors.size()).arg(runNumber);
    }
    void StopHarvest() override { calls << QStringLiteral("StopHarvest"); }
    void StartManualSampling(int group, unsigned runNumber, const QString&, int mode) override
    {
        calls << QStringLiteral("StartManualSampling %1 %2 %3").arg(group).arg(runNumber).arg(mode);
    }
    void StopManualSampling() override { calls << QStringLiteral("StopManualSampling"); }
    void StartHarvestIntoRun(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber, const QString&) override
    {
        calls << QStringLiteral("StartHarvestIntoRun %1 %2").arg(sensors.size()).arg(runNumber);
    }
    void StopHarvestIntoRun() override { calls << QStringLiteral("StopHarvestIntoRun"); }
    void CreateEmptyRun(int, unsigned runNumber, const QString&) override
    {
        calls << QStringLiteral("CreateEmptyRun %1").arg(runNumber);
    }
    void SetManualSamplingTarget(const ZDataToken&) override {}
    // Leaves the number of targets, whereas the single-target call above leaves no text. The
    // getters below answer empty whatever was set.
    void SetManualSamplingTargets(const QVector<ZDataToken>& targets) override
    {
        calls << QStringLiteral("SetManualSamplingTargets %1").arg(targets.size());
    }
    ZDataToken GetManualSamplingTarget() const override { return {}; }
    QVector<ZDataToken> GetManualSamplingTargets() const override { return {}; }
    void NotifySampleRateChanged() override { calls << QStringLiteral("NotifySampleRateChanged"); }
    void SetCollectionLimit(double limit) override { calls << QStringLiteral("SetCollectionLimit %1").arg(limit); }
    ZData::IDataReplayControl* GetReplayControl() const override { return &replayClock; }
    void StartReplay(unsigned runNumber) override { calls << QStringLiteral("StartReplay %1").arg(runNumber); }
    void StopReplay() override { calls << QStringLiteral("StopReplay"); }
    ZData::IDataTimer* GetDataTimer() const override { return dataTimer; }

    // Matches the whole text: after ContinueRun(2), "ContinueRun 2" counts 1 and "ContinueRun"
    // counts 0.
    int Count(const QString& call) const { return calls.count(call); }

    QStringList calls;
    QSet<int> runsWithRecordedData;
    QSet<QUuid> failingManualTargets;
    mutable FakeReplayClock replayClock;
    // A real repository's timer, when a test needs the timer's identity.
    ZData::IDataTimer* dataTimer = nullptr;
};

}  // namespace ExperimentTestSupport
