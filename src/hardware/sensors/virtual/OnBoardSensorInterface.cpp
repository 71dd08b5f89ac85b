/*
 * Runs the computer's built-in sensors through one optional adapter per channel. Starting and
 * stopping a run drives the adapters, and each poll reads raw records into a shared buffer and has
 * the channel's sensor decode them, except that sound in frame mode is unpacked here and delivered
 * straight to the measurements. IsSampledChannel is the common gate for starting and polling, so
 * code behind it may use the channel's adapter and sensor without a null check. Single readings
 * take their own path and leave their result in the measurement's macro. The sound adapter is also
 * closed and reopened as its sensor is turned off and on.
 */
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"

#include "core/events/ZDelegate.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoRawMacros.h"

#include <QtCore/QDebug>

namespace {

using OnBoardSensorDelegate = ZTwoArgDelegate<OnBoardSensorInterface, OnBoardSensorInterface, Drosk::IDrosk&,
                                              Drosk::SensorEventArgs&>;

constexpr int SoundChannel = Platform::OnBoardDevices::SoundChannel;
constexpr int PresenceChannel = Platform::OnBoardDevices::PresenceChannel;
constexpr int OnBoardReadErrorCode = 2;

}  // namespace

OnBoardSensorInterface::OnBoardSensorInterface(InterfaceEnvironment environment, Platform::OnBoardDevices devices)
    : QuarvoInterface(InterfaceType, environment),
      m_devices(std::move(devices))
{
    LoadInterfaceDatasheet(InterfaceType);
    // The interface is known by this name whatever the datasheet calls it.
    SetName(QStringLiteral("OnBoardSensors"));
    // Decoding relies on fixed record sizes, so an adapter that disagrees is closed and dropped.
    // If the adapter of channel 1 reports 8 bytes instead of 16, Adapter(1) returns null from then
    // on and the channel delivers nothing. Whatever adapter remains has the size listed in
    // RecordSizes.
    for (int i = 0; i < Platform::OnBoardDevices::ChannelCount; ++i) {
        auto& adapter = m_devices.adapters[static_cast<std::size_t>(i)];
        if (adapter && adapter->RecordSize() != RecordSizes[static_cast<std::size_t>(i)]) {
            qWarning("OnBoardSensorInterface: the adapter of channel %d has %d-byte records, not %d; not used", i,
                     adapter->RecordSize(), RecordSizes[static_cast<std::size_t>(i)]);
            adapter->Close();
            adapter.reset();
        }
    }
    // The handler is bound to this object, and the destructor removes it with a delegate built
    // from the same object and method. Keep the two in step, or the hardware could call into a
    // destroyed interface.
    if (Hardware())
        Hardware()->SensorTurnedOff.AddHandler(OnBoardSensorDelegate(this, &OnBoardSensorInterface::OnSensorTurnedOff));
}

OnBoardSensorInterface::~OnBoardSensorInterface()
{
    for (auto& adapter : m_devices.adapters) {
        if (adapter)
            adapter->Close();
    }
    if (Hardware())
        Hardware()->SensorTurnedOff.RemoveHandler(
            OnBoardSensorDelegate(this, &OnBoardSensorInterface::OnSensorTurnedOff));
}

// Null covers both a bad index and a channel without an adapter, so callers need a single check.
Platform::OnBoardDeviceAdapter* OnBoardSensorInterface::Adapter(int channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= Platform::OnBoardDevices::ChannelCount)
        return nullptr;
    return m_devices.adapters[static_cast<std::size_t>(channelIndex)].get();
}

QuarvoSensor* OnBoardSensorInterface::SensorOn(int channelIndex) const
{
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    return channel ? channel->GetSensor() : nullptr;
}

bool OnBoardSensorInterface::IsSampledChannel(int channelIndex) const
{
    const QuarvoSensor* sensor = SensorOn(channelIndex);
    // The connection test applies to the presence channel alone. A turned-on sensor that is
    // missing there is not started or polled, and PollForData turns to ReportAbsentSensor instead.
    return Adapter(channelIndex) && sensor && sensor->IsUserTurnedOn() &&
           (channelIndex != PresenceChannel || sensor->IsConnected());
}

bool OnBoardSensorInterface::IsFrameModeActive() const
{
    const Drosk::IFrameMode* frameMode = Hardware() ? Hardware()->GetFrameMode() : nullptr;
    return frameMode && frameMode->IsFrameModeActive();
}

bool OnBoardSensorInterface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    if (channelIndex < 0 || channelIndex >= Platform::OnBoardDevices::ChannelCount)
        return false;
    return AppendDatasheetSensor(ChannelSensorIds[static_cast<std::size_t>(channelIndex)], sensors);
}

bool OnBoardSensorInterface::IsChannelConnected(const Drosk::IInterfaceChannel* channel) const
{
    const Platform::OnBoardDeviceAdapter* presence = Adapter(PresenceChannel);
    // Only the presence channel can be reported as disconnected, and only while it has an adapter
    // to ask. Other channels, and a null pointer, give true.
    if (channel && presence && channel == GetChannel(PresenceChannel))
        return presence->IsSensorPresent();
    return true;
}

bool OnBoardSensorInterface::PrepareSampling()
{
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
        if (!sensor || !IsChannelPresent(channel))
            continue;
        // Zeroing follows the sensor's own setting even when the user has turned it off, whereas
        // the reset is kept for sensors that will take part in the run.
        if (sensor->GetZeroOnStart())
            sensor->Zero();
        if (sensor->IsUserTurnedOn())
            sensor->ResetForStart();
    }
    return true;
}

bool OnBoardSensorInterface::StartSampling(quint32 /*startCode*/)
{
    for (int i = 0; i < Platform::OnBoardDevices::ChannelCount; ++i) {
        // The value passed to Start is the one DeliverSoundFrame uses as the time step between
        // samples, so both must come from the same call.
        if (IsSampledChannel(i))
            Adapter(i)->Start(SensorOn(i)->GetSampleRate(true));
    }
    return true;
}

bool OnBoardSensorInterface::StopSampling()
{
    // All adapters are stopped, not just the sampled channels, because a sensor may have been
    // turned off or removed since the start.
    for (auto& adapter : m_devices.adapters) {
        if (adapter)
            adapter->Stop();
    }
    QuarvoInterface::StopSampling();
    return true;
}

void OnBoardSensorInterface::PollForData()
{
    for (int i = 0; i < Platform::OnBoardDevices::ChannelCount; ++i) {
        if (IsSampledChannel(i))
            PollChannel(i, *SensorOn(i));
    }
    // This test also fails when the channel has no adapter or its sensor is turned off;
    // ReportAbsentSensor narrows it down to a sensor that is really missing.
    if (!IsSampledChannel(PresenceChannel))
        ReportAbsentSensor();
}

void OnBoardSensorInterface::PollChannel(int channelIndex, QuarvoSensor& sensor)
{
    // The buffer is shared by the channels, so its records must be used up before the next channel
    // is read. A failed read and an empty one both end the poll of this channel quietly.
    if (!Adapter(channelIndex)->ReadSamples(m_records) || m_records.empty())
        return;
    if (channelIndex == SoundChannel && IsFrameModeActive()) {
        DeliverSoundFrame(sensor);
        return;
    }
    sensor.DecodeSamples(m_records.data(), static_cast<int>(m_records.size()), false);
}

// In frame mode the sound bypasses the macros: the first public measurement
// takes the waveform (the second number of a record), the others the first.
void OnBoardSensorInterface::DeliverSoundFrame(QuarvoSensor& sensor)
{
    constexpr std::size_t soundRecordSize = RecordSizes[SoundChannel];
    // Whole division drops an incomplete last record: 40 bytes make 2 records of 16, and the last
    // 8 bytes are ignored.
    const std::size_t count = m_records.size() / soundRecordSize;
    m_framePairs.resize(count);
    const double period = sensor.GetSampleRate(true);
    bool first = true;
    // Indexed, since the vector form copies the list on every poll.
    for (int index = 0; index < sensor.GetMeasurementCount(); ++index) {
        QuarvoMeasurement* measurement = sensor.GetMeasurementAt(index);
        if (measurement->IsInternal())
            continue;
        // With a period of 0.001, record 2 gets time 0.002; the first public measurement reads its
        // value at byte 2 * 16 + 8 = 40, later ones at byte 32. Times count from the start of the
        // buffer, so every frame begins at 0.
        const std::size_t valueOffset = first ? sizeof(double) : 0;
        for (std::size_t k = 0; k < count; ++k) {
            m_framePairs[k].time = static_cast<double>(k) * period;
            m_framePairs[k].value = RawSampleDecoding::Float8(m_records.data() + k * soundRecordSize + valueOffset);
        }
        measurement->DeliverSamples(m_framePairs.data(), static_cast<int>(count));
        // The flag changes only after a public measurement was served, so internal ones ahead of
        // it do not use up the waveform.
        first = false;
    }
}

// A sensor on the presence channel that went missing while its plug is
// reported present is a read failure, reported on every poll.
void OnBoardSensorInterface::ReportAbsentSensor()
{
    const QuarvoInterfaceChannel* channel = GetChannel(PresenceChannel);
    const QuarvoSensor* sensor = SensorOn(PresenceChannel);
    if (!Hardware() || !sensor || sensor->IsConnected() || !IsChannelPresent(channel))
        return;
    Drosk::ErrorEventArgs args(OnBoardReadErrorCode, 0, true);
    Hardware()->HardwareError.Raise(*Hardware(), args);
}

// Finds the channel whose sensor owns the measurement and reads it once. No match, a sensor turned
// off, a failed read and a measurement without a macro all give a default pair.
MacroSamplePair OnBoardSensorInterface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    if (!measurement)
        return {};
    for (int i = 0; i < Platform::OnBoardDevices::ChannelCount; ++i) {
        QuarvoSensor* sensor = SensorOn(i);
        Platform::OnBoardDeviceAdapter* adapter = Adapter(i);
        if (!adapter || !sensor || sensor != measurement->GetSensor() || !sensor->IsUserTurnedOn())
            continue;
        // Sound is the one channel started from here. While its clock is paused the adapter is
        // stopped and no value is given; with no clock it counts as running.
        if (i == SoundChannel) {
            const bool paused = m_devices.soundClock && m_devices.soundClock->IsPaused();
            if (paused) {
                adapter->Stop();
                return {};
            }
            adapter->Start(sensor->GetSampleRate(true));
        }
        if (!adapter->ReadSamples(m_records) || m_records.empty())
            return {};
        // Decoding has to come first, since the value returned is what it leaves in the
        // measurement's macro. The shared record buffer is overwritten on the way.
        sensor->DecodeSamples(m_records.data(), static_cast<int>(m_records.size()), false);
        const QuarvoMeasurementMacro* macro = measurement->GetMacro();
        return macro ? macro->GetPair() : MacroSamplePair{};
    }
    return {};
}

void OnBoardSensorInterface::OnResume()
{
    if (m_devices.soundClock)
        m_devices.soundClock->Restart();
}

void OnBoardSensorInterface::SetOnBoardSensorOptions(int options)
{
    if (Platform::OnBoardDeviceAdapter* sound = Adapter(SoundChannel))
        sound->SetOptions(options);
}

void OnBoardSensorInterface::ConfigureScope(double period, double postTriggerLength, int triggerMode,
                                            double threshold)
{
    if (Platform::OnBoardDeviceAdapter* sound = Adapter(SoundChannel)) {
        sound->SetScopeTiming(period, postTriggerLength);
        sound->SetScopeTrigger(triggerMode, threshold);
    }
}

void OnBoardSensorInterface::OnSensorTurnedOn(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    Platform::OnBoardDeviceAdapter* sound = Adapter(SoundChannel);
    // Only an adapter that is already open is reopened; a closed one is left as it is. The sensor
    // is recognised by its id, not by the channel it sits on.
    if (!args.sensor || args.sensor->GetId() != SoundSensorId || !sound || !sound->IsOpen())
        return;
    qDebug("OnBoardSensorInterface:: OnSensorTurnedOn(): reconnect to sound sensor");
    sound->Reopen();
}

void OnBoardSensorInterface::OnSensorTurnedOff(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    Platform::OnBoardDeviceAdapter* sound = Adapter(SoundChannel);
    if (!args.sensor || args.sensor->GetId() != SoundSensorId || !sound)
        return;
    qDebug("OnBoardSensorInterface:: OnSensorTurnedOff(): reconnect to sound sensor");
    // Closing keeps the adapter object, so Adapter still returns it and it can be opened again
    // later.
    sound->Close();
}
