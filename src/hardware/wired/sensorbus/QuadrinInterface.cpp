/*
 * Runs a wired sensor interface through QuadrinDriver, which exists only while a USB device is
 * attached. The connection poll matches the sensors on the device to the channels and loads their
 * datasheets. A run goes through PrepareSampling, StartSampling, PollForData and StopSampling in
 * that order; PrepareSampling sets m_prepared, without which no stream is started and no data is
 * read. The data poll passes channel bytes to the sensor's decoder, to the timer adapter or to the
 * trigger capture. Sample buffers and the keep-alive time are shared by all interfaces in the
 * process.
 */
#include "hardware/wired/sensorbus/QuadrinInterface.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/threads/TickCount.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/TwoInputTimer.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinSamplingRules.h"
#include "hardware/wired/sensorbus/logger/TrevaxoLoggedDataRetrieval.h"
#include "hardware/wired/usb/UsbDriver.h"

namespace {

// The product id comes from the USB device and the type from the constructor. They are separate
// numberings that happen to agree on 6 for the logger.
constexpr int kLoggerProduct = 6;
constexpr int kLoggerType = 6;
constexpr int kLoggerInternalChannel = 7;
// Interfaces of this type stop only the channels that hold a sensor.
constexpr int kStopsOccupiedChannelsOnlyType = 8;
constexpr int kTrevaxoProduct = 3;
constexpr int kLinkProduct = 2;
constexpr int kDrainProduct = 8;
// Program version 1.07 (major x 256 + minor) and older needs a new image.
constexpr int kLastOldLinkVersion = 263;

constexpr int kTareCommand = 14;
constexpr int kUserCalibrationRegion = 197;
constexpr int kFactoryCalibrationRegion = 1;
constexpr int kFactoryRecordBytes = 16;
constexpr int kRateCommand = 65;
constexpr int kTriggerCommand = 10;
constexpr int kTriggerReportCommand = 11;
constexpr int kRewindCommand = 12;
constexpr int kTriggerReportBytes = 12;
constexpr int kTriggerReportCountOffset = 6;
// The frame mode's trigger kinds: 1 any change, 2 rising, 3 falling.
constexpr int kFirstTriggerKind = 1;
constexpr int kRisingTriggerKind = 2;
constexpr int kFallingTriggerKind = 3;
constexpr int kLastTriggerKind = 3;
// The flags sit above the low four bits, which hold the measurement's position. Position 2 gives
// 0x92 for any change, 0x32 for rising and 0x12 for falling, which has no flag of its own.
constexpr int kTriggerArmedFlag = 0x10;
constexpr int kTriggerKindOneFlag = 0x80;
constexpr int kTriggerKindTwoFlag = 0x20;
constexpr int kZeroingRate = 5;
constexpr int kSingleReadingPeriodMs = 100;
constexpr int kMaxDiscardBytes = 64;

constexpr int kStreamOverflowCode = 3;
constexpr int kRangeCommand = 9;
// Takes a range per input: its command names the input.
constexpr int kDualInputRangeSensor = 243;
// The datasheet sensor groups offered on a port and to a probe-taking
// sensor.
constexpr int kPortSensorGroup = 1;
constexpr int kProbeSensorGroup = 6;

// The sensors a model keeps on a fixed channel, in the order offered.
std::vector<int> FixedChannelSensorIds(int type, int channel)
{
    // An empty list means that the channel has no fixed sensor; GetSensorsForChannel then offers
    // the general port group.
    switch (type) {
    case 7:
    case 16:
    case 25:
    case 26:
    case 28:
        if (channel == 2)
            return {2008};
        if (channel == 3)
            return {2009};
        return {};
    case 8:
        if (channel == 2)
            return {2010};
        if (channel == 3)
            return {2011};
        return {};
    case 6:
        if (channel == 4 || channel == 5)
            return {136};
        if (channel == 6)
            return {2002};
        if (channel == 7)
            return {2003, 2001};
        return {};
    default:
        return {};
    }
}
constexpr int kStreamFailureCode = 2;

constexpr int kSampleBufferBytes = 4096;
constexpr int kSingleReadingBytes = 256;

// Process-wide: every wired-bus interface is polled from the hardware
// manager's idle thread.
std::uint8_t g_sampleBuffer[kSampleBufferBytes];
std::uint8_t g_singleReading[kSingleReadingBytes];
// One time for the whole process, so several interfaces together send one keep-alive per interval
// rather than one each.
std::int64_t g_lastKeepAliveMs = 0;

bool IsPresenceWordType(int type)
{
    return type == 16 || type == 25 || type == 26 || type == 28;
}

bool IsKeepAliveType(int type)
{
    return type == 25 || type == 26;
}

bool IsSingleByteProbeSensor(int id)
{
    return id == 2008 || id == 2009 || id == 2010 || id == 2011;
}

bool IsDigitalAdapterSensor(int id)
{
    return id == 266 || id == 2055;
}

// The measurement's place among the sensor's calibratable measurements;
// -1 when it is none of them.
int CalibratedPositionOf(const QuarvoSensor& sensor, const QuarvoMeasurement* measurement)
{
    // With calibration modes 1, 0 and 2 the positions are 0, -1 and 1: measurements without
    // calibration are skipped in the count.
    int position = 0;
    for (int i = 0; i < sensor.GetMeasurementCount(); ++i) {
        const QuarvoMeasurement* candidate = sensor.GetMeasurementAt(i);
        if (candidate == measurement)
            return candidate->GetCalibrationMode() != 0 ? position : -1;
        if (candidate->GetCalibrationMode() != 0)
            ++position;
    }
    return -1;
}

}  // namespace

QuadrinInterface::QuadrinInterface(int type, InterfaceEnvironment environment) : QuarvoInterface(type, environment)
{
    LoadInterfaceDatasheet(type);
}

// Detaching here, not just dropping the driver, makes a logger leave logger mode before the driver
// goes.
QuadrinInterface::~QuadrinInterface()
{
    AttachUsbDriver(nullptr);
}

bool QuadrinInterface::UsesPresenceWord() const
{
    return IsPresenceWordType(GetType());
}

// ---- Device ----

bool QuadrinInterface::AttachUsbDriver(UsbDriver* device)
{
    if (!device) {
        // This must come before the driver is dropped and the product id cleared, as it needs
        // both.
        if (m_driver && GetProductId() == kLoggerProduct)
            m_driver->SetLoggerMode(false);
        m_driver.reset();
        SetProductId(0);
        return true;
    }
    if (!m_driver)
        m_driver = std::make_unique<QuadrinDriver>(nullptr, true);
    // Makes the next connection poll read every occupied plug-detect port again, including those
    // already marked as plugged. A sensor exchanged while the device was away would otherwise keep
    // its old datasheet.
    m_readPortsAgain = true;
    // The driver needs the device before the requests below can reach it, and the product id
    // decides which set-up follows.
    m_driver->SetUsbDriver(device);
    m_driver->QueryTunnelEndpoints();
    m_driver->CreateChannelFifos(int(GetChannelList().size()));
    SetProductId(device->GetProductId());
    switch (GetProductId()) {
    case kLoggerProduct:
        m_driver->SetLoggerMode(true);
        break;
    case kTrevaxoProduct:
        RetrieveLoggedTrevaxoData();
        break;
    case kLinkProduct: {
        int major = 0;
        int minor = 0;
        m_driver->GetDeviceInfo(major, minor, nullptr, 0, 0);
        if (major * 256 + minor <= kLastOldLinkVersion) {
            const QByteArray image = m_linkImage ? m_linkImage() : QByteArray();
            // A missing image or a failed download is only logged; the device stays attached.
            if (image.isEmpty() || !device->DownloadLinkFirmware(image))
                qDebug() << "QuadrinInterface::AttachUsbDriver: the link program could not be renewed";
        }
        m_oldLinkProgram = major == 1;
        break;
    }
    case kDrainProduct:
        m_driver->ConfigureForProduct();
        break;
    default:
        break;
    }
    return true;
}

bool QuadrinInterface::RetrieveLoggedTrevaxoData()
{
    return m_driver && TrevaxoLoggedDataRetrieval(*m_driver, Hardware(), Host()).Run();
}

UsbDriver* QuadrinInterface::GetUsbDriver() const
{
    return m_driver ? m_driver->GetUsbDriver() : nullptr;
}

// Gives the values stored by the last RefreshBatteryStatus and sends no request itself.
int QuadrinInterface::GetBatteryLevel(bool& flag1, bool& flag2)
{
    flag1 = m_batteryFlag1;
    flag2 = m_batteryFlag2;
    return m_batteryLevel;
}

void QuadrinInterface::RefreshBatteryStatus()
{
    // A level of -1 means no reading. After a failed read the flags still hold their earlier
    // values.
    m_batteryLevel = -1;
    if (m_driver && !m_driver->ReadBatteryStatus(m_batteryLevel, m_batteryFlag1, m_batteryFlag2))
        m_batteryLevel = -1;
}

// ---- Connection poll ----

std::uint32_t QuadrinInterface::ReadPresenceMask()
{
    std::uint32_t mask = 0;
    // Types with a presence word need one request for all channels; the others are asked channel
    // by channel.
    if (UsesPresenceWord()) {
        m_driver->ReadSensorPresence(mask);
        return mask;
    }
    // The mask has 32 bits, and shifting by 32 or more would be undefined.
    const int channels = std::min(int(GetChannelList().size()), 32);
    for (int n = 0; n < channels; ++n)
        if (m_driver->IsSensorPresent(n))
            mask |= 1u << n;
    return mask;
}

void QuadrinInterface::PollForConnections()
{
    if (!GetUsbDriver())
        return;
    // The logger's internal channel is told which sensor it stands for; its
    // plugged flag records that it was told, so each change goes once.
    if (GetType() == kLoggerType && int(GetChannelList().size()) > kLoggerInternalChannel) {
        QuarvoInterfaceChannel* internal = GetChannel(kLoggerInternalChannel);
        const QuarvoSensor* sensor = internal->GetSensor();
        if (bool(sensor) != internal->IsPlugged()) {
            // The sensor's id travels in the record's size field, with 0 when the channel is
            // empty.
            m_driver->ConfigureChannelSampling(kLoggerInternalChannel, 0, sensor ? sensor->GetId() : 0, false, false,
                                               true, 0);
            internal->SetPlugged(sensor != nullptr);
        }
    }
    const std::uint32_t mask = ReadPresenceMask();
    // The flag is taken and cleared at once, so a single poll does the rereading.
    const bool readAgain = std::exchange(m_readPortsAgain, false);
    const auto& channels = GetChannelList();
    for (int n = 0; n < int(channels.size()) && n < 32; ++n) {
        QuarvoInterfaceChannel* channel = channels[std::size_t(n)];
        // Channels without plug detection keep the sensor they were given, whatever the mask says.
        if (!channel->IsPlugDetect())
            continue;
        const bool present = (mask >> n) & 1;
        // Only a change leads to work: a sensor that stays plugged is not read again at each poll.
        if (present && (!channel->IsPlugged() || readAgain)) {
            channel->SetPlugged(true);
            bool cancelled = false;
            // Reading the id holds the poll up: it settles on the fourth equal reading, after at
            // least three waits of 50 ms.
            QuarvoInterface::ReadSensorDatasheet(n, m_driver->ReadSensorId(n), cancelled, false, true);
        } else if (!present && channel->IsPlugged()) {
            channel->SetPlugged(false);
            RemoveSensorAt(n);
        }
    }
    for (QuarvoInterfaceChannel* channel : channels)
        if (channel->GetSensor() && channel->IsPlugged())
            channel->GetSensor()->UpdateMeasurementMask();
}

// ---- Sampling ----

QuarvoSensor* QuadrinInterface::SamplingSensorOn(int channelIndex) const
{
    // A sensor merely assigned to the channel does not count; it must be plugged as well.
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    return channel && channel->GetSensor() && channel->IsPlugged() ? channel->GetSensor() : nullptr;
}

IDigitalHub* QuadrinInterface::DigitalAdapter() const
{
    return DigitalHubOfHost(Host());
}

void QuadrinInterface::DecodeTimerSamples(const QuarvoSensor& timer, const std::uint8_t* bytes, int length)
{
    if (IDigitalHub* adapter = DigitalAdapter())
        adapter->DecodeTimerData(&timer, bytes, length, false);
}

bool QuadrinInterface::PrepareChannel(int n, QuarvoSensor& sensor)
{
    // The order from here on matters: zeroing first, then the channel's period and size, then the
    // rate, the trigger and the ranges.
    sensor.ResetForStart();
    const int size = sensor.GetSampleSize();
    // A timer may take its period from another sensor. That sensor is then zeroed too if it asks
    // for it.
    QuarvoSensor* timed = PeriodGivingSensorOfTimer(Host(), sensor);
    const double period = timed ? timed->GetSampleRate(true) : sensor.GetSampleRate(true);
    if (timed && timed->GetZeroOnStart())
        timed->Zero();
    if (sensor.GetZeroOnStart()) {
        const QuarvoInterfaceChannel* channel = GetChannel(n);
        if (channel->GetKind() == QuarvoInterfaceChannel::QuadrinKind && sensor.HasMode65()) {
            // This rate serves the zeroing only; the run's own rate replaces it further down.
            const std::int32_t rate = kZeroingRate;
            m_driver->SensorCommandOut(n, kRateCommand, &rate, 4);
        }
        sensor.Zero();
    }
    // The encoded value and its unit go to the device and the divider to the sensor. They come
    // from one encoding and belong together.
    const QuadrinSamplingRules::ChannelPeriod encoded = QuadrinSamplingRules::EncodePeriod(period);
    sensor.SetDecimation(encoded.divider);
    if (!m_driver->ConfigureChannelSampling(n, encoded.value, size, false, sensor.SendsResetCommand(),
                                            encoded.milliseconds, 0))
        return false;
    // This reading is thrown away: it lands in the shared buffer and is not decoded.
    if (sensor.DiscardsFirstReadingAtStart())
        m_driver->ReadChannelData(n, g_singleReading, std::min(size, kMaxDiscardBytes));
    if (IsSingleByteProbeSensor(sensor.GetId()))
        m_driver->ReadChannelData(n, g_singleReading, 2);
    if (sensor.HasMode65()) {
        // The rate is a whole number, cut and not rounded: a period of 0.3 gives 3.
        const std::int32_t rate = std::int32_t(1.0 / period);
        if (!m_driver->SensorCommandOut(n, kRateCommand, &rate, 4))
            return false;
    }
    // Must follow the channel configuration above, since an armed trigger sets the channel up
    // again in its own way; the other order would overwrite that.
    if (sensor.SupportsTrigger() && !SetUpTrigger(n, sensor, period))
        return false;
    SendSelectedRanges(sensor);
    return true;
}

void QuadrinInterface::SendSelectedRanges(QuarvoSensor& sensor)
{
    if (!sensor.SupportsGain())
        return;
    // A range's code is its gain index (0 x1 ... 3 x1000); the sensor's
    // own answer does not hold sampling up, as it goes on at its last range.
    SetSensorRange(&sensor, sensor.GetGain(), 0);
    // A sensor with two gain inputs has a separate gain for the second one, sent as input 1.
    if (sensor.GetGainInputCount() > 1)
        SetSensorRange(&sensor, sensor.GetGain2(), 1);
    sensor.UpdateVoltageRange();
}

QuarvoTriggerState* QuadrinInterface::TriggerState() const
{
    // The result is null without hardware or when the frame mode is of another type, so callers
    // test it.
    return Hardware() ? dynamic_cast<QuarvoTriggerState*>(Hardware()->GetFrameMode()) : nullptr;
}

// Sends a trigger record in either case: the disarmed one unless a trigger on this sensor applies,
// so that an earlier arming does not stay in the sensor.
bool QuadrinInterface::SetUpTrigger(int n, QuarvoSensor& sensor, double period)
{
    QuarvoTriggerState* trigger = TriggerState();
    auto record = QuadrinSamplingRules::DisarmedTriggerRecord();
    QuarvoMeasurement* measurement = trigger ? trigger->triggerMeasurement : nullptr;
    int kind = trigger ? trigger->frameMode : 0;
    if (trigger)
        trigger->hardwareTriggerArmed = false;
    if (measurement && kind >= kFirstTriggerKind && kind <= kLastTriggerKind) {
        double slope = 0.0;
        double offset = 0.0;
        // The sensor compares raw counts, so the level needs a linear conversion. Without one the
        // whole preparation fails.
        if (!measurement->GetMacro() || !measurement->GetMacro()->GetLinearChain(&slope, &offset))
            return false;
        // With a negative slope the raw value falls as the measurement rises, so the two
        // directions swap. Slope -2, offset 100 and level 10 give a raw level of 80, and rising
        // becomes falling.
        if (slope < 0.0 && kind != kFirstTriggerKind)
            kind = kind == kRisingTriggerKind ? kFallingTriggerKind : kRisingTriggerKind;
        // A position of -1 covers a measurement of another sensor as well as one without
        // calibration; the record then stays disarmed.
        const int position = CalibratedPositionOf(sensor, measurement);
        if (position >= 0) {
            // Buffer times become sample counts: a time of 1 with a period of 0.25 gives 4, before
            // the limit is applied.
            const QuadrinSamplingRules::TriggerCounts counts = QuadrinSamplingRules::LimitTriggerCounts(
                int(std::trunc(trigger->bufferTime1 / period)), int(std::trunc(trigger->bufferTime2 / period)));
            const int flags = (position & 0xF) + kTriggerArmedFlag +
                              (kind == kFirstTriggerKind ? kTriggerKindOneFlag
                                                         : kind == kRisingTriggerKind ? kTriggerKindTwoFlag : 0);
            record = QuadrinSamplingRules::TriggerRecord(int(std::trunc(slope * trigger->triggerLevel + offset)),
                                                         counts.pre, counts.post, flags);
            // Replaces the normal setting with one byte each millisecond. While armed, the channel
            // delivers these watch bytes and not samples.
            if (!m_driver->ConfigureChannelSampling(n, 1, 1, false, true, true, 0))
                return false;
            trigger->hardwareTriggerArmed = true;
        }
    }
    return m_driver->SensorCommandOut(n, kTriggerCommand, record.data(), int(record.size()));
}

// True only for the sensor that owns the trigger measurement, so other channels are decoded as
// usual while it waits.
bool QuadrinInterface::IsWatchedForTrigger(const QuarvoSensor& sensor) const
{
    const QuarvoTriggerState* trigger = TriggerState();
    return trigger && trigger->hardwareTriggerArmed && trigger->triggerMeasurement &&
           trigger->triggerMeasurement->GetSensor() == &sensor;
}

// Looks for the trigger in the watch bytes, then stops streaming, asks the sensor where the frame
// ended, moves its read position back and reads the frame.
void QuadrinInterface::CaptureTriggeredFrame(int n, QuarvoSensor& sensor, const std::uint8_t* bytes, int count)
{
    // Bit 0 of a watch byte reports the trigger; until it shows up the poll just drops the bytes.
    if (std::none_of(bytes, bytes + count, [](std::uint8_t byte) { return (byte & 1) != 0; }))
        return;
    // Not checked for null, because PollForData calls this only after IsWatchedForTrigger has
    // found the state.
    QuarvoTriggerState* trigger = TriggerState();
    trigger->triggered = true;
    // All channels are stopped, not just the one that triggered.
    for (int j = 0; j < int(GetChannelList().size()); ++j)
        m_driver->StopStreaming(j, 0);
    std::uint8_t report[kTriggerReportBytes] = {};
    if (!m_driver->SensorCommandIn(n, kTriggerReportCommand, report, kTriggerReportBytes))
        return;
    // The times are worked back from the end. With period 0.25, buffer times 1 and 2 and an end
    // count of 100, post is 8, the trigger time 0.25 x 92 = 23 and the first sample index 100 - 12
    // = 88.
    const int endCount = qFromLittleEndian<qint32>(report + kTriggerReportCountOffset);
    const double period = sensor.GetSampleRate(true);
    const int pre = int(std::trunc(trigger->bufferTime1 / period));
    const int post = int(std::trunc(trigger->bufferTime2 / period));
    trigger->triggerTime = period * (endCount - post);
    sensor.SetSampleIndex(endCount - int(std::trunc((trigger->bufferTime1 + trigger->bufferTime2) / period)));
    const int samples = std::min(pre + post, QuadrinSamplingRules::kTriggerBufferSamples);
    const int frameBytes = samples * sensor.GetSampleSize();
    std::uint8_t rewind[4];
    // The record holds a move back and a length: 24 frame bytes send -24 and 24. The move is a
    // signed 16-bit number, so the buffer capacity times the sample size has to stay within that
    // range.
    qToLittleEndian<qint16>(qint16(-frameBytes), rewind);
    qToLittleEndian<quint16>(quint16(frameBytes), rewind + 2);
    if (!m_driver->SensorCommandOut(n, kRewindCommand, rewind, 4))
        return;
    // The frame may be larger than the sample buffer: it is read back in
    // whole samples that fit.
    const int chunkBytes = kSampleBufferBytes - kSampleBufferBytes % std::max(sensor.GetSampleSize(), 1);
    // A sample size of 3 makes chunks of 4095 bytes. A chunk of 4096 would split a sample between
    // two decode calls.
    for (int done = 0; done < frameBytes;) {
        const int chunk = std::min(chunkBytes, frameBytes - done);
        if (!m_driver->ReadSensorData(n, g_sampleBuffer, chunk))
            return;
        sensor.DecodeSamples(g_sampleBuffer, chunk, false);
        done += chunk;
    }
    // Reached only when the whole frame has been read; a failed transfer returns earlier and
    // leaves the frame not done.
    sensor.SetFrameDone(true);
}

// With no plugged sensor this succeeds but leaves m_prepared false, so StartSampling and
// PollForData have nothing to do.
bool QuadrinInterface::PrepareSampling()
{
    if (!m_driver)
        return false;
    m_prepared = false;
    for (int n = 0; n < int(GetChannelList().size()); ++n) {
        QuarvoSensor* sensor = SamplingSensorOn(n);
        if (!sensor)
            continue;
        m_prepared = true;
        if (!PrepareChannel(n, *sensor))
            return false;
    }
    return true;
}

bool QuadrinInterface::StartSampling(quint32 startCode)
{
    if (!m_driver)
        return false;
    std::array<std::int16_t, QuadrinDriver::kStreamChannels> entries;
    // Channels without a plugged, switched-on sensor keep -1, while the others get an entry made
    // from the start code and the sensor's time offset.
    entries.fill(-1);
    bool anyEntry = false;
    const int channels = std::min(int(GetChannelList().size()), QuadrinDriver::kStreamChannels);
    for (int n = 0; n < channels; ++n) {
        QuarvoSensor* sensor = SamplingSensorOn(n);
        if (!sensor || !sensor->IsSwitchedOn())
            continue;
        entries[std::size_t(n)] = QuadrinSamplingRules::StartEntry(std::uint16_t(startCode), sensor->GetTimeOffset());
        anyEntry = true;
    }
    // Each run may report one stream error, so the mark is cleared here.
    m_streamErrorReported = false;
    // Having nothing to stream counts as success, and no request is sent.
    return m_prepared && anyEntry ? m_driver->StartStreaming(&entries) : true;
}

bool QuadrinInterface::StopSampling()
{
    if (!m_driver)
        return false;
    const auto& channels = GetChannelList();
    // Except for one type, empty channels are stopped as well, so a channel whose sensor has been
    // removed does not go on streaming.
    for (int n = 0; n < int(channels.size()); ++n)
        if (channels[std::size_t(n)]->GetSensor() || GetType() != kStopsOccupiedChannelsOnlyType)
            m_driver->StopStreaming(n, 0);
    // On the logger, one reading is taken from each connected sensor on the first four channels
    // and thrown away. Its outcome does not affect the stop.
    if (GetType() == kLoggerType) {
        for (int n = 0; n < std::min(int(channels.size()), 4); ++n) {
            const QuarvoSensor* sensor = channels[std::size_t(n)]->GetSensor();
            if (sensor && sensor->IsConnected())
                m_driver->ReadSensorData(n, g_singleReading, std::min(sensor->GetSampleSize(), kMaxDiscardBytes));
        }
    }
    return QuarvoInterface::StopSampling();
}

// ---- Data poll ----

void QuadrinInterface::SendKeepAliveWhenDue()
{
    const std::int64_t now = GetTickCountMs();
    if (now - g_lastKeepAliveMs <= kKeepAliveMs)
        return;
    g_lastKeepAliveMs = now;
    std::uint32_t ignored = 0;
    // The presence request is sent only for the traffic it makes; the mask is dropped and no
    // channel changes.
    m_driver->ReadSensorPresence(ignored);
}

void QuadrinInterface::ReportStreamStop()
{
    // The poll would otherwise raise the event again on each pass and for each failing channel.
    if (m_streamErrorReported)
        return;
    m_streamErrorReported = true;
    const int error = m_driver->GetStreamError();
    // A device that stopped and a full FIFO both count as overflow, code 3; any other error gives
    // code 2.
    const bool overflow = error == QuadrinStreamError::kDeviceStopped || error == QuadrinStreamError::kFifoOverflow;
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::ErrorEventArgs args(overflow ? kStreamOverflowCode : kStreamFailureCode, 0, true);
        hardware->HardwareError.Raise(*hardware, args);
    }
}

void QuadrinInterface::PollForData()
{
    // Comes before the m_prepared test, so the keep-alive goes out between runs too.
    if (m_driver && IsKeepAliveType(GetType()))
        SendKeepAliveWhenDue();
    if (!m_driver || !m_prepared)
        return;
    const auto& channels = GetChannelList();
    for (int n = 0; n < int(channels.size()); ++n) {
        QuarvoSensor* sensor = channels[std::size_t(n)]->GetSensor();
        if (!sensor || !sensor->IsSwitchedOn())
            continue;
        const bool watching = IsWatchedForTrigger(*sensor);
        // Watch bytes are read one by one; otherwise the sample size is passed, so that the
        // decoder gets whole samples. The lower bound of 1 covers a sensor with size 0.
        const int granule = watching ? 1 : std::max(sensor->GetSampleSize(), 1);
        int count = 0;
        const bool ok = m_driver->ReadChannelFifo(n, g_sampleBuffer, kSampleBufferBytes, granule, count);
        // Watching is tested first because those bytes are not samples and must not reach a
        // decoder.
        if (ok && count > 0 && watching)
            CaptureTriggeredFrame(n, *sensor, g_sampleBuffer, count);
        else if (ok && count > 0 && sensor->IsDigitalSensor())
            DecodeTimerSamples(*sensor, g_sampleBuffer, count);
        else if (ok && count > 0)
            sensor->DecodeSamples(g_sampleBuffer, count, false);
        else if (!ok)
            ReportStreamStop();
    }
}

// Returns 0.0 for a sensor that is of another class or sits on no channel of this interface.
double QuadrinInterface::LimitSampleRate(const Drosk::ISensor* sensor, double period, bool burst)
{
    const auto* own = dynamic_cast<const QuarvoSensor*>(sensor);
    if (!own || !FindChannelOfSensor(own))
        return 0.0;
    return QuadrinSamplingRules::LimitSampleRate(
        {GetType(), own->GetId(), period, burst, own->SupportsTrigger(), own->GetMaxBurstPeriod()});
}

// Takes one reading outside a run. The channel stays configured for 100 ms afterwards;
// PrepareChannel sets it again before sampling.
MacroSamplePair QuadrinInterface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    QuarvoSensor* sensor = measurement ? measurement->GetSensor() : nullptr;
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    if (!m_driver || !channel)
        return {};
    const int size = sensor->GetSampleSize();
    // Sizes from 1 to 255 are accepted; anything larger might not fit the shared buffer.
    if (size <= 0 || size >= kSingleReadingBytes)
        return {};
    const int n = channel->GetIndex();
    int got = 0;
    m_driver->ConfigureChannelSampling(n, kSingleReadingPeriodMs, size, false, false, true, 0);
    // A partial reading is refused, as decoding it would use bytes left in the buffer by an
    // earlier one.
    if (!m_driver->ReadChannelData(n, g_singleReading, size, &got) || got < size)
        return {};
    sensor->DecodeSamples(g_singleReading, std::min(got, kSingleReadingBytes), true);
    return {0.0, measurement->GetCurrentValue()};
}

// Returns -1 for no driver, no channel or a failed read, so 0 is a real state.
int QuadrinInterface::GetProbeState(const QuarvoSensor* sensor) const
{
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    if (!m_driver || !channel)
        return -1;
    const int n = channel->GetIndex();
    if (sensor->GetId() == 1128) {
        std::uint8_t record[7] = {};
        int got = 0;
        // The state is bits 4 and 5 of the fifth byte: 0x25 gives 2. At least seven bytes must
        // have come.
        if (m_driver->ReadChannelData(n, record, 7, &got) && got > 6)
            return (record[4] >> 4) & 3;
        return -1;
    }
    std::uint32_t word = 0;
    const int size = sensor->GetMaskReadSize();
    if (size <= 0 || !m_driver->ReadSensorStatus(n, size, word))
        return -1;
    // Sensor 1129 keeps its state in the same two bits, but of the status word; for the others the
    // whole word is the state.
    return sensor->GetId() == 1129 ? int((word >> 4) & 3) : int(word);
}

bool QuadrinInterface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    if (!channel)
        return false;
    // The sensor already on the channel decides first: if it takes probes, the probe group is
    // offered in place of the port's own sensors.
    const QuarvoSensor* held = channel->GetSensor();
    if (held && held->IsScopeCapable()) {
        AppendSensorGroup(kProbeSensorGroup, sensors);
        return true;
    }
    const std::vector<int> fixed = FixedChannelSensorIds(GetType(), channelIndex);
    if (fixed.empty())
        AppendSensorGroup(kPortSensorGroup, sensors);
    for (int sensorId : fixed)
        AppendDatasheetSensor(sensorId, sensors);
    return true;
}

// SendSelectedRanges calls this once per gain input; `input` reaches the device only for the
// dual-input sensor.
bool QuadrinInterface::SetSensorRange(const QuarvoSensor* sensor, int range, int input)
{
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    if (!m_driver || !channel)
        return false;
    // Must be tested before the general case, whose command has no room for the input number.
    if (sensor->GetId() == kDualInputRangeSensor)
        return m_driver->SensorCommandWordEx(channel->GetIndex(), kRangeCommand, range, input);
    if (sensor->IsScopeCapable())
        return m_driver->SensorCommandWord(channel->GetIndex(), kRangeCommand, range);
    // A sensor without a range command has nothing to be told, which counts as success.
    return true;
}

// ---- Sensor transactions ----

bool QuadrinInterface::FetchDatasheetFromSensor(int channelIndex, QDomElement& element)
{
    return m_driver && m_driver->ReadSensorDatasheet(channelIndex, Datasheets(), element);
}

// Decoded values are added behind those already in `values`; nothing is removed. On failure the
// list is unchanged.
bool QuadrinInterface::ReadFactoryCalibration(int channelIndex, int count, std::vector<double>& values)
{
    if (!m_driver || count <= 0)
        return false;
    // Each record takes 16 bytes, so a count of 3 asks for 48.
    std::vector<std::uint8_t> bytes(std::size_t(count) * kFactoryRecordBytes);
    int got = 0;
    if (!m_driver->ReadSensorMemory(channelIndex, kFactoryCalibrationRegion, bytes.data(), int(bytes.size()), &got))
        return false;
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    const bool oneDouble = channel && channel->GetSensor() && IsDigitalAdapterSensor(channel->GetSensor()->GetId());
    // Only what arrived is decoded.
    const std::vector<double> decoded =
        QuadrinSamplingRules::DecodeFactoryCalibration(bytes.data(), std::clamp(got, 0, int(bytes.size())), oneDouble);
    values.insert(values.end(), decoded.begin(), decoded.end());
    return true;
}

// Returns 0 without a driver, the same value the driver gives when no id settles.
int QuadrinInterface::ReadSensorId(int channelIndex)
{
    return m_driver ? m_driver->ReadSensorId(channelIndex) : 0;
}

bool QuadrinInterface::SendTareCommand(int channelIndex)
{
    return m_driver && m_driver->SendSensorCommand(channelIndex, kTareCommand);
}

bool QuadrinInterface::ReadUserCalibrationBytes(int channelIndex, int count, quint8* buffer)
{
    int got = 0;
    // The exact count is required here, while ReadFactoryCalibration accepts a shorter answer and
    // decodes what came.
    return m_driver && m_driver->ReadSensorMemory(channelIndex, kUserCalibrationRegion, buffer, count, &got) &&
           got == count;
}

bool QuadrinInterface::WriteUserCalibration(int channelIndex, const quint8* bytes, int count)
{
    return m_driver && m_driver->WriteSensorMemory(channelIndex, kUserCalibrationRegion, bytes, count);
}

bool QuadrinInterface::ReadSensorBytes(int channelIndex, int count, quint8* buffer)
{
    return m_driver && m_driver->ReadSensorData(channelIndex, buffer, count);
}

bool QuadrinInterface::WriteSensorBytes(int channelIndex, int count, const quint8* bytes)
{
    return m_driver && m_driver->WriteSensorData(channelIndex, bytes, count);
}

bool QuadrinInterface::SetSensorParameter(int channelIndex, int word, double valueBytes)
{
    constexpr std::uint8_t kParameterCommand = 9;
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    if (!m_driver || !channel || !channel->GetSensor())
        return false;
    // The parameter goes low byte first after the command: 0x1234 makes 09 34 12 (hex).
    const std::uint8_t bytes[3] = {kParameterCommand, std::uint8_t(word & 0xFF), std::uint8_t((word >> 8) & 0xFF)};
    // `valueBytes` is a number of bytes held to 1 or 2, plus one for the command. With 1, only 09
    // 34 of that example is sent.
    const int count = std::clamp(int(valueBytes), 1, 2) + 1;
    return m_driver->WriteSensorData(channelIndex, bytes, count);
}

bool QuadrinInterface::ReadSensorRegisters(int channelIndex, int first, int count, quint8* buffer)
{
    // A channel read carries no start position, so only reads from register 0 can be served.
    if (!m_driver || first != 0)
        return false;
    // The link's first program reads a channel only once it is configured.
    if (m_oldLinkProgram)
        m_driver->ConfigureChannelSampling(channelIndex, kSingleReadingPeriodMs, count, false, false, true, 0);
    return m_driver->ReadChannelData(channelIndex, buffer, count);
}
