#pragma once

#include "hardware/sensors/QuarvoInterface.h"
#include "platform/onboard/OnBoardDevices.h"

#include <QtCore/QList>
#include <QtCore/QPair>

#include <array>
#include <vector>

// The sensors built into the computer (interface type 23): five channels
// from the type's datasheet, each served by the platform's adapter when
// there is one. Always connected. Sampling starts and stops the adapters;
// the data poll hands their records to the sensors on the channels.
// Without adapters the interface carries sensors and delivers nothing.
class OnBoardSensorInterface final : public QuarvoInterface {
public:
    static constexpr int InterfaceType = 23;
    static constexpr int SoundSensorId = 2014;
    // The sensor each channel offers, and the bytes of one record there.
    static constexpr std::array<int, Platform::OnBoardDevices::ChannelCount> ChannelSensorIds = {2012, 2014, 2015,
                                                                                                 2013, 2017};
    static constexpr std::array<int, Platform::OnBoardDevices::ChannelCount> RecordSizes = {24, 16, 8, 8, 32};

    // An adapter whose record size is not its channel's is not used.
    explicit OnBoardSensorInterface(InterfaceEnvironment environment, Platform::OnBoardDevices devices = {});
    ~OnBoardSensorInterface() override;

    bool IsConnected() const override { return true; }
    bool IsChannelConnected(const Drosk::IInterfaceChannel* channel) const override;
    bool PrepareSampling() override;
    // Built-in sources keep their own clock, so the common start code is not read.
    bool StartSampling(quint32 startCode) override;
    bool StopSampling() override;
    void PollForData() override;
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    void OnResume() override;
    void SetOnBoardSensorOptions(int options) override;
    // Hands the scope sampling to the sound adapter.
    void ConfigureScope(double period, double postTriggerLength, int triggerMode, double threshold) override;
    void OnSensorTurnedOn(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args) override;

    // Adds the (name, id) of the channel's sensor kind; false for an index
    // outside 0 to 4 or a sensor the datasheets do not know.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;

private:
    Platform::OnBoardDeviceAdapter* Adapter(int channelIndex) const;
    QuarvoSensor* SensorOn(int channelIndex) const;
    // Has an adapter and a turned-on sensor, connected on the presence channel.
    bool IsSampledChannel(int channelIndex) const;
    bool IsFrameModeActive() const;
    void PollChannel(int channelIndex, QuarvoSensor& sensor);
    void DeliverSoundFrame(QuarvoSensor& sensor);
    void ReportAbsentSensor();
    void OnSensorTurnedOff(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);

    Platform::OnBoardDevices m_devices;
    // Reused by every poll so the sample path does not allocate.
    std::vector<quint8> m_records;
    std::vector<MacroSamplePair> m_framePairs;
};
