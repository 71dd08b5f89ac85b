#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <vector>

#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/DigitalTimerRecord.h"
#include "hardware/wired/sensorbus/digital/DigitalTransition.h"

class QuarvoInterfaceChannel;

// The digital adapter: the one pseudo-interface (type 1) that gives every
// input of the wired-bus timers (266, 2055, 1128, 1129) a digital channel
// of its own, so that a photogate or counter attaches to it like any sensor
// to a channel, and that turns the timers' raw sample bytes into
// transitions and counts for those sensors. The timers stay on their own
// wired-bus interface, which hands their bytes to DecodeTimerData. Lives on
// the hardware manager's thread and takes no lock.
class QuadrinDigitalInterface final : public IDigitalHub {
public:
    // A settings Index at or beyond this names no channel of the adapter:
    // eight four-input timers.
    static constexpr int kMaxDigitalChannels = 32;

    explicit QuadrinDigitalInterface(InterfaceEnvironment environment = {});
    ~QuadrinDigitalInterface() override;

    // The hardware manager's digital timing service; without one transitions
    // are dropped and no channel is in a custom timer.
    void SetTimingService(IDigitalTimingService* service) override { m_timingService = service; }
    const std::vector<DigitalTimerRecord>& GetRecords() const { return m_records; }

    // ---- Records ----
    // A timer takes the first free record with as many inputs, or a new one
    // with new digital channels (then InterfaceAdded is raised). False for a
    // sensor that is no timer or already holds a record. port -1: the
    // timer's own first channel.
    bool AddDigitalSensor(QuarvoSensor* sensor, int port) override;
    // Puts the timer back on the record it held; nothing when that record
    // is gone or the timer already holds one.
    void AssignSensorToPort(QuarvoSensor* sensor, int index) override;
    // The first record holding it becomes free and keeps its channels.
    bool DetachSensor(QuarvoSensor* sensor) override;
    // The channel's DetachSensor stays visible beside the port's.
    using IDigitalHub::DetachSensor;
    bool HoldsAnySensor() const override { return CountAttachedSensors() > 0; }
    int CountAttachedSensors() const;
    int IndexOfSensor(const QuarvoSensor* sensor) const override;
    // Every sensor on the timer's digital channels is removed from the
    // hardware manager.
    virtual void RemoveTimerSensors(QuarvoSensor* timer);

    // ---- Channels of the timers ----
    // The timer (possibly null) of the last record whose first digital
    // channel is at or below n; null when n names no channel.
    QuarvoSensor* FindSensorOnChannel(int channelIndex) const override;
    // n minus that record's first channel; -1 when n names no channel.
    int GetInputOnChannel(int channelIndex) const override;
    QuarvoSensor* GetSensorOnInput(const QuarvoSensor* timer, int input) const override;
    QuarvoSensor* FindTimerOfChannel(const Drosk::IInterfaceChannel* channel) const;
    QuarvoSensor* FindTimerInputOfChannel(const Drosk::IInterfaceChannel* channel, int& input) const;
    const DigitalTimerRecord* FindDigitalRecordOfMeasurement(const Drosk::IInterfaceChannel* channel) const override
    {
        return RecordOf(FindTimerOfChannel(channel));
    }
    // In input order; empty when the record's channels do not all exist.
    std::vector<QuarvoInterfaceChannel*> GetChannelsOfSensor(const QuarvoSensor* timer) const;
    QuarvoInterfaceChannel* GetChannelOfSensorInput(const QuarvoSensor* timer, int input) const;
    // The first digital channel of a timer that holds no sensor.
    QuarvoInterfaceChannel* FindFreeDigitalChannel() const override;
    // Asked before a timer is deleted: none of its channels holds a sensor
    // or a probe.
    bool CanRemoveTimer(const QuarvoSensor* timer) const override;
    bool AreInputsFree(const QuarvoSensor* timer) const override;
    // A channel of another timer, or of a free record, holds a sensor or a
    // probe.
    bool AreOtherTimerChannelsInUse(const QuarvoSensor* timer) const;
    // The datasheet sensor group offered on the digital channel; 0 when the
    // channel has no timer.
    int GetSensorGroupOfChannel(int channelIndex) const;
    // The members of that group; false when the channel has no timer.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;

    // ---- Decoding ----
    // The timer's sample bytes, from its wired-bus interface's data poll or
    // an immediate reading. False when the timer holds no record or its
    // channels are missing.
    bool DecodeTimerData(const QuarvoSensor* timer, const std::uint8_t* bytes, int length, bool flag) override;
    // The photogate spacing, m, from the timer's factory calibration; false
    // (logged) when it cannot be read or lies outside 13 to 17 mm.
    bool ReadBeamletSpacing(const QuarvoSensor* timer, double& spacing);
    // Channel names after the timers and their probes.
    void UpdateChannelNames();

    // ---- IDigitalHub ----
    void ApplyPortValues() override;
    void ReadGateSpacing(QuarvoSensor* photogate, double* spacing) override;
    void TakeSensor(QuarvoSensor* sensor) override;
    bool SetTimeOffsetOfMeasurement(const QuarvoMeasurement* measurement, double seconds) override;

    // ---- QuarvoInterface ----
    bool ConnectToHardware(const QString&) override { return true; }
    bool IsConnected() const override;
    bool IsChannelPresent(const Drosk::IInterfaceChannel* channel) const override;
    void PollForConnections() override;
    bool IsInUse() const override;
    bool PrepareSampling() override;
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    void OnSensorSetChanged(QuarvoSensor* attached, QuarvoSensor* detached) override;
    bool IsChannelConnected(const Drosk::IInterfaceChannel* channel) const override;
    bool LoadSettings(const QDomElement& element) override;
    bool SaveSettings(QDomElement& element) override;
    void ResetInterface() override;
    void RemoveAllSensors() override { ResetInterface(); }
    int GetSensorPort(const QuarvoSensor* sensor) const override;

private:
    class RecordOutput;

    const DigitalTimerRecord* RecordOf(const QuarvoSensor* timer) const;
    DigitalTimerRecord* RecordOf(const QuarvoSensor* timer);
    // The record's channels are all in the channel list.
    bool HasAllChannels(const DigitalTimerRecord& record) const;
    QuarvoInterfaceChannel* ChannelAt(int index) const;
    QuarvoSensor* SensorOnChannel(int index) const;
    bool ChannelHoldsSensorOrProbe(int index) const;
    void AppendDigitalChannels(int count);
    void PrepareRecord(DigitalTimerRecord& record);
    void SendTimerParameter(const DigitalTimerRecord& record);
    void FollowProbeState(const DigitalTimerRecord& record, int& channelIndex);
    void DeliverTransition(const DigitalTransition& transition);
    void ReportOverflow();
    // Records dropped; the sensors go (those that may not be deleted to the
    // unconnected list) and the channels with them.
    void DetachAllSensors();

    std::vector<DigitalTimerRecord> m_records;
    IDigitalTimingService* m_timingService = nullptr;
};
