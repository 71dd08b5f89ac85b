/*
 * Runs a wireless sensor interface through a measurement, from setting up its channels and trigger
 * to delivering samples and stopping. A run goes through PrepareSampling, StartSampling, repeated
 * PollForData calls and StopSampling; the first leaves behind the time offset, the active-sensor
 * flag and the cleared burst state that the later ones read. Commands go out through m_driver, and
 * received bytes come back through m_sampleBuffer into each sensor's decoder. The bus adapter type
 * takes its own path nearly everywhere, with raw SPI commands in place of driver calls and a
 * triggered burst that is assembled across polls. The remaining methods limit sample periods, set
 * ranges and gains, and read single values or probe states outside the sample stream.
 */
#include "hardware/bluetooth/interface/BLEInterface.h"

#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"

#include "core/files/Log.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/TwoInputTimer.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using WirelessInterfaceType::BusAdapter;
constexpr int OutputChannelKind = 3;
constexpr double LongestDevicePeriod = 60.0;
// Compared with the sensor's GetMinSampleRate(), which like the other "rates" here is a period in
// seconds, so a larger number means slower sampling.
constexpr double DecimatingSlowestPeriod = 3600.0;
constexpr quint32 DecimatedDevicePeriodUs = 10'000'000;
constexpr int ImmediateStart = 0xFFFE;
// Start times wrap at this value, so sums of a start code and its offsets are reduced to 0 to 2047
// before they are sent.
constexpr int StartTimeModulo = 2048;
constexpr int StateReadSensor = 1128;
constexpr int StateReadBytes = 7;
// This sensor's state is bit 4 of its device register: 15 set, 11 clear.
constexpr int RegisterStateSensor = 2055;
// The sensor whose state read carries the state in bits 4 and 5.
constexpr int StateBitsSensor = 1129;
constexpr quint8 SpiStateCommand = 64;
constexpr int RegisterStateBit = 0x10;
constexpr int RegisterStateSet = 15;
constexpr int RegisterStateClear = 11;
// Mode numbers passed to SetTriggerMode. The bus adapter never receives them directly:
// ArmHardwareTrigger translates them into flag bits of its trigger block.
constexpr int NoTriggerMode = 0;
constexpr int ImmediateTriggerMode = 1;
constexpr int RisingTriggerMode = 2;
constexpr int FallingTriggerMode = 3;
constexpr int UntriggeredPostSamples = 100;
// Replaces the period ConfigureChannel gave the channel when a trigger is armed on the bus
// adapter.
constexpr quint32 TriggeredAdapterPeriodUs = 1000;
constexpr quint8 SpiTriggerCommand = 0x0A;
constexpr quint8 SpiBurstPositionCommand = 0x0B;
constexpr quint8 SpiBurstLengthCommand = 0x0C;
constexpr int BurstPositionReplyBytes = 12;
constexpr quint8 SpiReadCommand = 33;
// The sensor's rate command, with the rate in samples per second; zeroing
// at the start sends it with 5.
constexpr quint8 SpiRateCommand = 0x41;
constexpr quint32 ZeroOnStartRateArgument = 5;
// A single reading: at most 16 bytes through READ_ONE_SAMPLE.
constexpr int OneSampleBytes = 16;
// The gain command of a bus sensor: the gain code, and for the two-input
// voltage sensor the input it is for.
constexpr quint8 SpiGainCommand = 9;
constexpr int TwoInputGainSensor = 243;
// The counter and the companion that samples at the counter's period.
constexpr int PairingCounterSensor = 2079;
constexpr int CounterCompanionSensor = 2086;
// These devices watch one measurement (id 10) against four limits of
// channel 0's sensor (measurements 5 to 8), in tenths.
constexpr int LimitTriggerMeasurementId = 10;
constexpr int FirstLimitMeasurementId = 5;
constexpr double LimitTriggerScale = 10.0;
constexpr double LimitTriggerOffset = 12000.0;
constexpr int LimitTriggerIndex = 5;
// After arming, this device's channel-1 sensor has no burst to wait for.
constexpr int BurstlessSecondChannelType = 1073;
// Level, pre and post samples 0, source 0xFFFF, no measurement.
constexpr std::array<quint8, BLEInterface::SpiTriggerBlockBytes> SpiDisablingBlock = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};

// Periods a device accepts for a triggered burst, in units of 100 ns: 1 µs
// to 100 ms in steps of 1, 2, 2.5, 4 and 5 per decade.
constexpr std::array<int, 26> TriggeredPeriods = {10,     20,     25,     40,     50,     100,    200,
                                                  250,    400,    500,    1000,   2000,   2500,   4000,
                                                  5000,   10000,  20000,  25000,  40000,  50000,  100000,
                                                  200000, 250000, 400000, 500000, 1000000};
// Converts between seconds and the table's units: the entry 250 stands for 250 / 10,000,000 s, or
// 25 µs. The table has to stay sorted, because LimitSampleRate searches it with std::lower_bound.
constexpr double TriggeredUnitsPerSecond = 10'000'000.0;

// Types whose triggered period is any whole microsecond from 10 µs on.
bool TakesMicrosecondTriggeredPeriods(int type)
{
    switch (type) {
    case 1031:
    case 1032:
    case 1035:
    case 1073:
    case 1051:
    case 1052:
    case 1077:
        return true;
    default:
        return false;
    }
}

bool WatchesLimits(int type)
{
    return type == 1059 || type == 1060;
}

}  // namespace

// Read while samples are delivered. Being atomic, it can be switched from another thread during a
// run without a lock.
std::atomic<bool> BLEInterface::s_sampleTrace{false};

// Accepts null, so callers can pass the result of SensorOn() for an empty channel straight in.
bool BLEInterface::IsSensorActive(const QuarvoSensor* sensor) const
{
    return sensor && sensor->IsConnected() && sensor->IsSwitchedOn();
}

// The order matters. Outputs are switched on first, then the channels are configured, and the
// trigger comes last because arming it on the bus adapter sets a sample period that
// ConfigureChannel would otherwise overwrite. The first channel that fails ends the preparation
// with false, leaving the earlier channels configured.
bool BLEInterface::PrepareSampling()
{
    m_overloadPending = false;
    if (!m_driver)
        return false;
    const int channelCount = int(GetChannelList().size());
    for (int channel = 0; channel < channelCount; ++channel)
        if (GetChannel(channel) && GetChannel(channel)->GetOutput())
            SwitchAutoOutputs(channel, channel, true);
    // Cleared before the loop because ConfigureChannel can only set it. StartSampling later uses
    // it to decide whether the device has to be started at all.
    m_anySensorActive = false;
    for (int channel = 0; channel < channelCount; ++channel)
        if (!ConfigureChannel(channel))
            return false;
    if (HasFiringAccessory())
        SendAccessoryTrigger();
    if (!SetupHardwareTrigger()) {
        qDebug() << "Failed to set up hardware trigger";
        return false;
    }
    // Kept for StartSampling, which adds it to the start time when it is not negative.
    m_syncOffset = m_driver->GetTimeOffset();
    return true;
}

// Brings one channel to its state for the run. An empty channel succeeds with nothing sent unless
// it is an output channel; that one and a channel with an inactive sensor get period 0. For an
// active sensor the period is settled first, since the counter's companion, the device's sample
// period, the decimation and the rate command all derive from it.
bool BLEInterface::ConfigureChannel(int channel)
{
    const QuarvoInterfaceChannel* own = GetChannel(channel);
    QuarvoSensor* sensor = own ? own->GetSensor() : nullptr;
    if (!sensor) {
        if (own && own->GetKind() == OutputChannelKind)
            return m_driver->SetSamplePeriod(channel, 0, 2, false);
        return true;
    }
    if (!IsSensorActive(sensor)) {
        // A sensor left out of the run must not look as if it delivered.
        sensor->ClearDeliveredFlags();
        return m_driver->SetSamplePeriod(channel, 0, 2, false);
    }

    // Writes the limited period back as the sensor's own setting, so a digital sensor's stored
    // period matches what it will really use.
    if (sensor->IsDigitalSensor())
        sensor->SetSampleRate(sensor->GetSampleRate(true));
    m_anySensorActive = true;
    const int size = sensor->GetSampleSize();
    double period = sensor->GetSampleRate(true);
    period = PeriodOfPacingSensor(*sensor, period);
    // Zeroing has to precede ResetForStart and the start of sampling. On the bus adapter a sensor
    // with this mode first gets a fixed rate; the rate that belongs to the run's period is sent
    // further down and replaces it.
    if (sensor->GetZeroOnStart()) {
        if (GetType() == BusAdapter && sensor->HasMode65() && !SendSpiRateCommand(channel, ZeroOnStartRateArgument))
            return false;
        sensor->Zero();
    }
    PairWithCounter(*sensor, period);
    sensor->ResetForStart();
    // Clears the decimation of an earlier run. Only the slow branch below sets it again, so a fast
    // run after a slow one keeps all its samples.
    sensor->SetDecimation(0);
    if (GetType() == BusAdapter)
        m_driver->SetSampleSize(channel, size);
    bool periodSet = false;
    // The driver takes whole microseconds: a period of 0.01 s is sent as 10000. Rounding rather
    // than truncating keeps a product such as 9999.9999 from losing a microsecond.
    if (period <= LongestDevicePeriod || sensor->GetMinSampleRate() <= DecimatingSlowestPeriod) {
        periodSet = m_driver->SetSamplePeriod(channel, quint32(std::lround(period * 1'000'000.0)), size,
                                              sensor->SendsResetCommand());
    } else {
        // The device samples every 10 s and the sensor keeps every n-th.
        periodSet = m_driver->SetSamplePeriod(channel, DecimatedDevicePeriodUs, size, false);
        // Rounds to the nearest whole number of 10 s device samples: a period of 7200 s gives a
        // decimation of 720.
        sensor->SetDecimation(int(period / 10.0 + 0.5));
    }
    if (!periodSet)
        return false;
    if (GetType() == 1041 || GetType() == WirelessInterfaceType::Cart || GetType() == 1050)
        m_driver->CustomSetByte(sensor->GetZeroOnStart() ? 1 : 0);
    // The reading is fetched into a local buffer and dropped without being decoded, so it reaches
    // neither the sensor nor the run.
    if (sensor->DiscardsFirstReadingAtStart()) {
        std::array<quint8, SingleReadingBytes> discarded{};
        ReadOneReading(channel, *sensor, discarded);
    }
    // The argument is whole samples per second with the fraction cut off: a period of 0.02 s sends
    // 50, one of 0.3 s sends 3. The check for a positive period guards the division.
    if (sensor->HasMode65() && period > 0.0 && !SendSpiRateCommand(channel, quint32(1.0 / period)))
        return false;
    if (GetType() != BusAdapter)
        ReapplyRanges(channel, *sensor);
    ApplySensorGains(*sensor);
    return true;
}

// A timer may take its pace from another sensor, and then that sensor's limited period replaces
// the one passed in. The pacing sensor is also zeroed here if it asks for it, so calling this has
// an effect beyond the returned number.
double BLEInterface::PeriodOfPacingSensor(const QuarvoSensor& sensor, double period) const
{
    QuarvoSensor* pacing = PeriodGivingSensorOfTimer(Host(), sensor);
    if (!pacing)
        return period;
    if (pacing->GetZeroOnStart())
        pacing->Zero();
    return pacing->GetSampleRate(true);
}

// Acts when the sensor being configured is the counter and the companion sits on channel 1.
// Channels are configured in ascending order, so with the counter on channel 0 the companion
// already has the new period when its own turn comes.
void BLEInterface::PairWithCounter(const QuarvoSensor& counter, double period)
{
    if (GetChannelList().size() < 2 || counter.GetId() != PairingCounterSensor)
        return;
    QuarvoSensor* companion = SensorOn(1);
    if (companion && companion != &counter && companion->GetId() == CounterCompanionSensor)
        companion->ResetRatesTo(period);
}

// The voltage range is updated last because it has to reflect the gains just applied. The second
// gain is sent for sensors with more than one gain input, as input 1.
void BLEInterface::ApplySensorGains(QuarvoSensor& sensor)
{
    if (!sensor.SupportsGain())
        return;
    // The device's gain code is the gain index itself (0 x1 to 3 x1000).
    SetSensorGain(&sensor, sensor.GetGain(), 0);
    if (sensor.GetGainInputCount() > 1)
        SetSensorGain(&sensor, sensor.GetGain2(), 1);
    sensor.UpdateVoltageRange();
}

// Builds one three-byte command and sends as much of it as the sensor takes: a generic digital
// sensor gets the command and code, the two-input sensor also the input number. Other sensors need
// nothing sent and report success; false means no channel, no driver or a failed transfer.
bool BLEInterface::SetSensorGain(QuarvoSensor* sensor, int code, int input)
{
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    if (!channel || !m_driver)
        return false;
    const std::array<quint8, 3> command{SpiGainCommand, quint8(code), quint8(input)};
    if (IsGenericDigitalSensor(*sensor))
        return m_driver->XferQuadrinSpiData(channel->GetIndex(), command.data(), 2, nullptr, 0);
    if (sensor->GetId() == TwoInputGainSensor)
        return m_driver->XferQuadrinSpiData(channel->GetIndex(), command.data(), 3, nullptr, 0);
    return true;
}

bool BLEInterface::SetSampleMode(const Drosk::ISensor* sensor, bool unzero)
{
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(dynamic_cast<const QuarvoSensor*>(sensor));
    return m_driver && channel && m_driver->SendZeroFlag(channel->GetIndex(), unzero);
}

// Judges by the requested period alone and reads nothing from the device. A period of 0.05 s
// returns true with fastRate false; 0.01 s or less also sets fastRate. Without a sensor the
// function returns false and leaves fastRate untouched, so the caller has to initialise it.
bool BLEInterface::IsSensorSettled(const QuarvoMeasurement* measurement, bool* fastRate) const
{
    const auto* sensor = measurement ? dynamic_cast<const QuarvoSensor*>(measurement->GetSensor()) : nullptr;
    if (!sensor)
        return false;
    // The period asked for, before the device's limit: that is what the
    // trigger will be set up for.
    const double period = sensor->GetSampleRate(false);
    if (fastRate)
        *fastRate = period <= 0.01;
    return period < 0.1;
}

// Null when there is no hardware object or its frame mode is of another kind. Callers treat null
// as a run without a trigger.
QuarvoTriggerState* BLEInterface::TriggerState() const
{
    return Hardware() ? dynamic_cast<QuarvoTriggerState*>(Hardware()->GetFrameMode()) : nullptr;
}

bool BLEInterface::SendSpiTriggerBlock(int channel, const std::array<quint8, SpiTriggerBlockBytes>& block)
{
    std::array<quint8, SpiTriggerBlockBytes + 1> command{};
    command[0] = SpiTriggerCommand;
    std::copy(block.begin(), block.end(), command.begin() + 1);
    return m_driver->XferQuadrinSpiData(channel, command.data(), int(command.size()), nullptr, 0);
}

// Sends five bytes, the command followed by the argument in little-endian order whatever the
// host's byte order: 50 goes out as 0x41, 0x32, 0, 0, 0.
bool BLEInterface::SendSpiRateCommand(int channel, quint32 argument)
{
    std::array<quint8, 5> command{SpiRateCommand};
    qToLittleEndian<quint32>(argument, command.data() + 1);
    return m_driver->XferQuadrinSpiData(channel, command.data(), int(command.size()), nullptr, 0);
}

// Tries the cases in order: a limit-watching device, then a sensor that supports triggering and
// carries the trigger measurement, then an explicit untriggered setup. The armed flag and the
// adapter's burst are cleared first, so a trigger left from the previous run cannot affect how
// DeliverSamples treats this one.
bool BLEInterface::SetupHardwareTrigger()
{
    QuarvoTriggerState* trigger = TriggerState();
    if (trigger)
        trigger->hardwareTriggerArmed = false;
    m_adapterBurst.Clear();
    if (QuarvoSensor* watched = LimitWatchedSensor(trigger)) {
        if (!SendTriggerLimits())
            return false;
        // LimitWatchedSensor returns a sensor only if the trigger is non-null and the sensor has a
        // channel here, which is what makes both dereferences valid. Level and limits are in
        // tenths, the level with an added offset: 25.0 becomes 10 * 25 + 12000 = 12250.
        return ArmHardwareTrigger(FindChannelOfSensor(watched)->GetIndex(), *watched, *trigger,
                                  {LimitTriggerScale, LimitTriggerOffset, LimitTriggerIndex});
    }
    bool anySupportsTrigger = false;
    int triggerChannel = -1;
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        if (!sensor || !sensor->SupportsTrigger())
            continue;
        anySupportsTrigger = true;
        if (triggerChannel < 0 && trigger && trigger->triggerMeasurement &&
            trigger->triggerMeasurement->GetSensor() == sensor)
            triggerChannel = channel;
    }
    // With no sensor that supports triggering there is nothing to arm or disable, so the device is
    // left alone and the setup counts as successful.
    if (!anySupportsTrigger)
        return true;
    if (triggerChannel >= 0) {
        QuarvoSensor& sensor = *SensorOn(triggerChannel);
        return ArmHardwareTrigger(triggerChannel, sensor, *trigger,
                                  RawTriggerScaleOf(sensor, trigger->triggerMeasurement));
    }
    if (GetType() == BusAdapter)
        return SendSpiTriggerBlock(0, SpiDisablingBlock);
    const QuarvoSensor* first = SensorOn(0);
    if (!first)
        return true;
    const double period = first->GetSampleRate(true);
    const double postTime = trigger ? trigger->bufferTime2 : 0.0;
    // Periods shorter than the sensor's burst limit are run as a burst that starts at once, with
    // no samples before the start. At 0.001 s and a bufferTime2 of 0.5 s it asks for 500 samples,
    // or fewer if the sensor's burst holds less.
    if (period > 0.0 && period < first->GetMaxBurstPeriod()) {
        const int post = std::min(first->GetBurstSamples(), int(postTime / period));
        return m_driver->SetTriggerMode(0, ImmediateTriggerMode, 0, 0, post, 0);
    }
    return m_driver->SetTriggerMode(0, NoTriggerMode, 0, 0, UntriggeredPostSamples, 0);
}

QuarvoSensor* BLEInterface::LimitWatchedSensor(const QuarvoTriggerState* trigger) const
{
    if (!WatchesLimits(GetType()) || !trigger || !trigger->triggerMeasurement ||
        trigger->triggerMeasurement->GetId() != LimitTriggerMeasurementId)
        return nullptr;
    auto* sensor = dynamic_cast<QuarvoSensor*>(trigger->triggerMeasurement->GetSensor());
    return FindChannelOfSensor(sensor) ? sensor : nullptr;
}

// All four limits go out in one command, so a limit that is missing or has no macro is sent as 0.
// A limit of 2.5 is sent as 25.
bool BLEInterface::SendTriggerLimits()
{
    std::array<int, 4> limits{};
    if (const QuarvoSensor* first = SensorOn(0)) {
        for (int i = 0; i < int(limits.size()); ++i) {
            const QuarvoMeasurement* limit = first->FindMeasurementById(FirstLimitMeasurementId + i);
            const QuarvoMeasurementMacro* macro = limit ? limit->GetMacro() : nullptr;
            if (macro)
                limits[size_t(i)] = int(LimitTriggerScale * macro->GetValue());
        }
    }
    return m_driver->CustomSetTrigger(limits[0], limits[1], limits[2], limits[3]);
}

// Finds the line that turns a level in the measurement's units into a raw level, raw = scale *
// level + offset. A macro without a linear chain falls back to scale 1 and offset 0, and its index
// is then -1. The measurement must not be null; SetupHardwareTrigger checks that before calling.
BLEInterface::RawTriggerScale BLEInterface::RawTriggerScaleOf(const QuarvoSensor& sensor,
                                                              const QuarvoMeasurement* measurement)
{
    RawTriggerScale raw;
    if (const QuarvoMeasurementMacro* macro = measurement->GetMacro())
        if (!macro->GetLinearChain(&raw.scale, &raw.offset)) {
            raw.scale = 1.0;
            raw.offset = 0.0;
        }
    raw.index = CalibratableIndexOf(sensor, measurement);
    return raw;
}

// Converts the trigger settings to raw units and sample counts, sends them in the form the device
// type takes, and marks the trigger armed only after the transfers succeeded. DeliverSamples
// relies on that flag to recognise the triggered sensor.
bool BLEInterface::ArmHardwareTrigger(int channel, QuarvoSensor& sensor, QuarvoTriggerState& trigger,
                                      const RawTriggerScale& raw)
{
    const int mode = TriggerModeOf(trigger.frameMode, raw.scale < 0.0);
    const int level = int(raw.scale * trigger.triggerLevel + raw.offset);
    const double period = sensor.GetSampleRate(true);
    int pre = period > 0.0 ? int(trigger.bufferTime1 / period) : 0;
    int post = period > 0.0 ? int(trigger.bufferTime2 / period) : 0;
    const int most = sensor.GetBurstSamples();
    // Samples before the trigger take precedence when the burst is too small for both parts. With
    // room for 1000, a request of 300 before and 900 after becomes 300 and 700; 1200 before
    // becomes 1000 and 0.
    if (most < pre) {
        pre = most;
        post = 0;
    } else if (most < pre + post) {
        post = most - pre;
    }
    if (GetType() == BusAdapter) {
        if (raw.index >= 0 && !m_driver->SetSamplePeriod(channel, TriggeredAdapterPeriodUs, 1, true))
            return false;
        std::array<quint8, SpiTriggerBlockBytes> block = SpiDisablingBlock;
        // A negative index means the measurement has no linear relation to raw samples, and the
        // block stays the disabling one. Otherwise level, pre and post counts fill bytes 0 to 5,
        // and the last word combines the index in its low four bits with the edge flags: index 2
        // on a rising edge gives 0x32.
        if (raw.index >= 0) {
            const int edgeFlags = mode == ImmediateTriggerMode ? 0x90 : mode == RisingTriggerMode ? 0x30 : 0x10;
            qToLittleEndian<qint16>(qint16(level), block.data());
            qToLittleEndian<quint16>(quint16(pre), block.data() + 2);
            qToLittleEndian<quint16>(quint16(post), block.data() + 4);
            qToLittleEndian<quint16>(quint16((raw.index & 0x0F) + edgeFlags), block.data() + 8);
        }
        if (!SendSpiTriggerBlock(channel, block))
            return false;
    } else {
        if (!m_driver->SetTriggerMode(channel, mode, level, pre, post, raw.index))
            return false;
        int major = 0;
        int minor = 0;
        m_driver->GetFirmwareVersion(major, minor, nullptr);
        if (GetType() == BurstlessSecondChannelType)
            if (QuarvoSensor* second = SensorOn(1))
                second->SetFrameDone(true);
    }
    trigger.hardwareTriggerArmed = true;
    return true;
}

// Codes 2 and 4 are rising, 3 and 5 falling, and the rest trigger immediately. The edge is
// compared on raw samples, so a negative scale swaps it: when raw values fall as the measurement
// rises, a rising edge in measurement units is a falling one in raw units. An immediate trigger
// has no edge to swap.
int BLEInterface::TriggerModeOf(int edgeCode, bool negativeScale)
{
    int mode = ImmediateTriggerMode;
    if (edgeCode == 2 || edgeCode == 4)
        mode = RisingTriggerMode;
    else if (edgeCode == 3 || edgeCode == 5)
        mode = FallingTriggerMode;
    if (negativeScale && mode != ImmediateTriggerMode)
        mode = mode == RisingTriggerMode ? FallingTriggerMode : RisingTriggerMode;
    return mode;
}

// Counts only the measurements with a linear chain, so the result can differ from the position in
// the sensor's list. If the first and third are linear and the second is not, the third has index
// 1. Returns -1 when the measurement is not linear or not in the list.
int BLEInterface::CalibratableIndexOf(const QuarvoSensor& sensor, const QuarvoMeasurement* measurement)
{
    // Calibratable: the measurement's value is a linear function of a raw
    // sample, so a level in its units has a raw level.
    int index = 0;
    for (int i = 0; i < sensor.GetMeasurementCount(); ++i) {
        const QuarvoMeasurement* candidate = sensor.GetMeasurementAt(i);
        const QuarvoMeasurementMacro* macro = candidate->GetMacro();
        double gain = 1.0;
        double offset = 0.0;
        if (!macro || !macro->GetLinearChain(&gain, &offset))
            continue;
        if (candidate == measurement)
            return index;
        ++index;
    }
    return -1;
}

// Expects PrepareSampling to have run, since it uses the time offset and active flag stored there.
// An output on channel 0 or a run without active sensors returns true without starting the device.
bool BLEInterface::StartSampling(quint32 startCode)
{
    const QuarvoInterfaceChannel* first = GetChannel(0);
    if (first && first->GetOutput())
        return true;
    if (!m_driver || GetChannelList().empty())
        return false;
    if (m_meltTemp)
        m_meltTemp->Restart();
    int start = int(startCode);
    // Over the USB cable the start time is the bus's own frame: the radio's
    // synchronisation offset does not apply there.
    const bool overUsb = m_usbLink != nullptr;
    // With a device on the radio but no valid offset, a timed start has no meaning, so the start
    // becomes immediate. An immediate code is never shifted, as adding to it would turn it into an
    // ordinary time. Otherwise the offsets add up modulo 2048: code 2000 with a sensor offset of
    // 0.25 s gives 202, and a synchronisation offset of 30 makes it 232.
    if (m_driver->GetDevice() && !overUsb && m_syncOffset < 0) {
        start = ImmediateStart;
    } else if (start != ImmediateStart) {
        if (const QuarvoSensor* sensor = SensorOn(0))
            start = (start + int(sensor->GetTimeOffset() * 1000.0)) % StartTimeModulo;
        if (!overUsb && m_syncOffset >= 0)
            start = (start + m_syncOffset) % StartTimeModulo;
    }
    m_syncPending = false;
    if (!m_anySensorActive)
        return true;
    const quint16 entry = quint16(start);
    return m_driver->StartSampling(&entry, 1);
}

// The device is stopped before its outputs are switched off. The cleanup goes on even if the
// driver reports a failure, and that result is what the caller gets back.
bool BLEInterface::StopSampling()
{
    if (!m_driver)
        return false;
    const bool stopped = m_driver->StopSampling();
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel) {
        const QuarvoInterfaceChannel* own = GetChannel(channel);
        if (own && own->GetOutput())
            SwitchAutoOutputs(channel, channel, false);
        // The next run reports its sensor errors again.
        if (QuarvoSensor* sensor = SensorOn(channel))
            sensor->ClearErrorReported();
    }
    QuarvoInterface::StopSampling();
    return stopped;
}

// Does one round of periodic work; the caller has to repeat it for data and events to keep
// flowing. A pending error uses up the whole round: it is raised, the interface is reset unless
// the error is of the hardware or driver kind, and no samples are read.
void BLEInterface::PollForData()
{
    if (!m_driver)
        return;
    if (m_errorPending) {
        RaiseHardwareError();
        if (m_errorKind != HardwareSide && m_errorKind != DriverSide) {
            qDebug() << "BLEInterface PollForData deleting driver due to error";
            ResetInterface();
        }
        m_errorPending = false;
        return;
    }
    RaisePendingGlyphetStatus();
    RunMeltTempProfile();
    RaisePendingCounterEvent();
    CheckOvercurrentAndOverload();
    const quint32 now = IBLEDevice::NowMs();
    // The signed difference keeps the comparison right when the 32-bit millisecond count wraps.
    // With now at 5 and the next tick at 0xFFFFFFF0 the difference is 21, so the keep-alive is
    // due, whereas a plain comparison would call it far off.
    if (qint32(now - m_nextKeepAliveTick) >= 0) {
        m_nextKeepAliveTick = now + KeepAliveIntervalMs;
        KeepAlive();
    }
    DeliverSamples();
}

// Reads each channel's bytes and routes them one of three ways: a triggered sensor on the bus
// adapter goes to the burst code, an untriggered digital sensor to the digital hub, and the rest
// to the sensor's own decoder.
void BLEInterface::DeliverSamples()
{
    QuarvoTriggerState* trigger = TriggerState();
    // Fetches and clears the flags in one step, so an end reported while this pass runs stays set
    // for the next poll. The mask has one bit per channel, hence the check for channels below 32
    // before shifting.
    const quint32 burstEnded = m_burstEnded.exchange(0);
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel) {
        QuarvoSensor* sensor = SensorOn(channel);
        if (!sensor)
            continue;
        const bool deviceEndedBurst = channel < 32 && (burstEnded & (1u << channel)) != 0;
        if (deviceEndedBurst)
            sensor->SetFrameDone(true);
        const int sampleSize = sensor->GetSampleSize();
        if (sampleSize <= 0)
            continue;
        const int received =
            std::max(0, m_driver->ReadSamples(channel, m_sampleBuffer->data(), SampleBufferBytes, sampleSize));
        if (s_sampleTrace && received > 0) {
            qDebug("PollForData: Process %d bytes:", received);
            LogHexDump(m_sampleBuffer->data(), received);
        }
        const bool triggered = trigger && trigger->hardwareTriggerArmed && trigger->triggerMeasurement &&
                               trigger->triggerMeasurement->GetSensor() == sensor;
        // The adapter's burst hears of polls without bytes too: they bound
        // a burst that stops short.
        if (triggered && GetType() == BusAdapter) {
            // A false result means a transfer failed while the burst was being opened. The
            // remaining channels are then left for a later poll.
            if (!DeliverAdapterBurst(channel, *sensor, *trigger, received, deviceEndedBurst))
                return;
            continue;
        }
        if (received == 0)
            continue;
        if (!triggered && sensor->IsDigitalSensor()) {
            // A digital timer's bytes are transitions the digital adapter
            // turns into its sensors' samples.
            if (IDigitalHub* adapter = DigitalHubOfHost(Host()))
                adapter->DecodeTimerData(sensor, m_sampleBuffer->data(), received, false);
            continue;
        }
        if (triggered) {
            Hardware()->HardwareTriggered.Raise(0);
            trigger->triggered = true;
            // The samples before the trigger come first in the burst, so the trigger lies
            // bufferTime1 after its beginning.
            trigger->triggerTime = trigger->bufferTime1;
        }
        sensor->DecodeSamples(m_sampleBuffer->data(), received, false);
    }
}

// Carries one burst across many polls, with its progress in m_adapterBurst: before the marker
// bytes are skipped, while open they are collected, and after the end they are ignored. For 00 00
// 01 A2 B4 the marker is 01 and the burst starts at A2. Returns false only if opening the burst
// fails.
bool BLEInterface::DeliverAdapterBurst(int channel, QuarvoSensor& sensor, QuarvoTriggerState& trigger, int received,
                                       bool deviceEnded)
{
    const quint8* bytes = m_sampleBuffer->data();
    const quint8* end = bytes + received;
    if (m_adapterBurst.HasEnded())
        return true;
    if (!m_adapterBurst.IsOpen()) {
        // The burst follows the first byte that marks the trigger.
        const quint8* marker = std::find_if(bytes, end, [](quint8 byte) { return (byte & 1) != 0; });
        if (marker == end)
            return true;
        if (!BeginAdapterBurst(channel, sensor, trigger))
            return false;
        bytes = marker + 1;
        // The marker's own poll brought bytes, whether or not any follow it.
        if (bytes != end)
            m_adapterBurst.Take(sensor, bytes, int(end - bytes));
    } else {
        m_adapterBurst.Take(sensor, bytes, received);
    }
    if (deviceEnded)
        m_adapterBurst.End();
    if (m_adapterBurst.HasEnded())
        sensor.SetFrameDone(true);
    return true;
}

// Stops the sampling, asks the device where the trigger fell, sets the sensor's position to match
// and requests the recorded bytes. It works in its own buffers, because the caller still needs the
// bytes after the marker in m_sampleBuffer.
bool BLEInterface::BeginAdapterBurst(int channel, QuarvoSensor& sensor, QuarvoTriggerState& trigger)
{
    trigger.triggered = true;
    m_driver->StopSampling();
    std::array<quint8, BurstPositionReplyBytes> position{};
    const quint8 positionCommand = SpiBurstPositionCommand;
    if (!m_driver->XferQuadrinSpiData(channel, &positionCommand, 1, position.data(), int(position.size())))
        return false;
    const qint64 triggerSample = qFromLittleEndian<quint32>(position.data() + 6);
    const double period = sensor.GetSampleRate(true);
    const int preSamples = period > 0.0 ? int(trigger.bufferTime1 / period) : 0;
    const int postSamples = period > 0.0 ? int(trigger.bufferTime2 / period) : 0;
    // The reported position is taken as the end of the burst. At 0.001 s, with 0.2 s before and
    // 0.8 s after the trigger and a position of 5000, the trigger time is 0.001 * (5000 - 800) =
    // 4.2 s and the first sample has index 5000 - 1000 = 4000.
    trigger.triggerTime = period * double(triggerSample - postSamples);
    sensor.SetSampleIndex(int(triggerSample - (period > 0.0 ? int((trigger.bufferTime1 + trigger.bufferTime2) / period) : 0)));
    const int count = std::min(preSamples + postSamples, sensor.GetBurstSamples());
    const int expectedBytes = count * sensor.GetSampleSize();
    std::array<quint8, 4> length{};
    // The first word is the byte count negated modulo 65536, the second the count itself: 2000
    // bytes give 63536 and 2000. The second word is read again after the transfer.
    qToLittleEndian<quint16>(quint16(-expectedBytes), length.data());
    qToLittleEndian<quint16>(quint16(expectedBytes), length.data() + 2);
    const quint8 lengthCommand = SpiBurstLengthCommand;
    if (!m_driver->XferQuadrinSpiData(channel, &lengthCommand, 1, length.data(), int(length.size())))
        return false;
    Hardware()->HardwareTriggered.Raise(0);
    // The device's word may claim more than the burst it was asked for: the
    // burst ends at its count. A burst of 0 bytes has ended already.
    const int announced = qFromLittleEndian<quint16>(length.data() + 2);
    m_adapterBurst.Begin(std::min(announced, expectedBytes), sensor.GetSampleSize());
    return true;
}

// Returns the period the device can really use, or 0 for a sensor not on this interface. Triggered
// periods move up to the next accepted value, while untriggered ones are cut down to a whole step
// and then raised to the minimum.
double BLEInterface::LimitSampleRate(const Drosk::ISensor* sensor, double period, bool triggered)
{
    const auto* own = dynamic_cast<const QuarvoSensor*>(sensor);
    if (!own || !FindChannelOfSensor(own))
        return 0.0;
    if (triggered && own->SupportsTrigger()) {
        if (TakesMicrosecondTriggeredPeriods(GetType())) {
            // Rounds to the nearest microsecond with a floor of 10: 15.4 µs becomes 15. Type 1077
            // with both sensors active cannot go below 20.
            int microseconds = std::max(int(period * 1'000'000.0 + 0.5), 10);
            if (microseconds < 20 && GetType() == 1077 && GetChannelList().size() >= 2 &&
                IsSensorActive(SensorOn(0)) && IsSensorActive(SensorOn(1)))
                microseconds = 20;
            return microseconds / 1'000'000.0;
        }
        const double fastest = own->GetMaxSampleRate(false, true);
        // The small addend keeps a product just under a whole number from being truncated one unit
        // too low. A request of 30 µs is 300 units and moves up to 400, so 40 µs; anything beyond
        // the table gives 0.1 s.
        const int units = int(std::max(fastest, period) * TriggeredUnitsPerSecond + 0.001);
        const auto accepted = std::lower_bound(TriggeredPeriods.begin(), TriggeredPeriods.end(), units);
        return accepted == TriggeredPeriods.end() ? 0.1 : *accepted / TriggeredUnitsPerSecond;
    }
    if (period == 0.0)
        return 0.0;
    // The bus adapter works in steps of 1 ms, the others in steps of 50 µs. So 0.0257 s becomes
    // 0.025 s on the adapter, and 0.00012 s becomes 0.0001 s elsewhere.
    double limited = GetType() == BusAdapter ? std::max(int(period * 1000.0 + 0.001) / 1000.0, 0.001)
                                              : std::max(int(period * 20000.0 + 0.001) / 20000.0, 0.00005);
    // This type allows periods under 1 ms only while the second sensor is inactive and the first
    // measurement of channel 0 is in its lowest range.
    if (GetType() == 1047 && GetChannelList().size() >= 2 && limited < 0.001 && SensorOn(0)) {
        const QuarvoSensor* first = SensorOn(0);
        const bool rangedUp = first->GetMeasurementCount() > 0 && GetRangeIndex(0, 0) > 0;
        if (IsSensorActive(SensorOn(1)) || rangedUp)
            limited = 0.001;
    }
    return limited;
}

// Returns -1 for an empty channel, a sensor without ranges or a measurement number out of bounds,
// so a result above 0 always means a valid, raised range.
int BLEInterface::GetRangeIndex(int channel, int measurement) const
{
    const QuarvoSensor* sensor = SensorOn(channel);
    if (!sensor || !sensor->SupportsRange() || measurement < 0 || measurement >= sensor->GetMeasurementCount())
        return -1;
    return sensor->GetMeasurementAt(measurement)->GetCurrentValueIndex();
}

// Stores the range in the measurement if it differs, then sends it to the device even if it was
// already selected, which lets a range be applied again. Types 1032 and 1035 know two codes, 3 for
// range 0 and 4 for the others; elsewhere the code is range + 1, so range 2 is sent as 3.
bool BLEInterface::SetChannelRange(int channel, int measurement, int range)
{
    QuarvoSensor* sensor = SensorOn(channel);
    if (range < 0 || !m_driver || !sensor || !sensor->SupportsRange() || measurement < 0 ||
        measurement >= sensor->GetMeasurementCount())
        return false;
    QuarvoMeasurement* target = sensor->GetMeasurementAt(measurement);
    QStringList labels;
    QVector<double> values;
    bool hasCustom = false;
    if (target->GetValueList(labels, values, hasCustom) && range < values.size() &&
        target->GetCurrentValueIndex() != range)
        target->SetCurrentValue(values[range]);
    const int code = (GetType() == 1032 || GetType() == 1035) ? (range != 0 ? 4 : 3) : range + 1;
    return m_driver->SetRange(channel, measurement, code);
}

// Uses one of three ways to read the state, chosen by the sensor's id, and returns -1 when there
// is no channel or the read fails. A fifth byte of 0x2F from the one-sample read gives state 2, as
// bits 4 and 5 are shifted down and masked.
int BLEInterface::GetProbeState(const QuarvoSensor* sensor) const
{
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    if (!m_driver || !channel)
        return -1;
    if (sensor->GetId() == StateReadSensor) {
        std::array<quint8, StateReadBytes> reading{};
        if (!m_driver->ReadOneSample(channel->GetIndex(), reading.data(), StateReadBytes))
            return -1;
        return (reading[4] >> 4) & 0x3;
    }
    if (sensor->GetId() == RegisterStateSensor) {
        const int value = m_driver->CustomReadRegister();
        if (value < 0)
            return -1;
        return (value & RegisterStateBit) != 0 ? RegisterStateSet : RegisterStateClear;
    }
    // The state read the sensor's datasheet declares (command 64 and the
    // size of its answer).
    const int size = std::min(sensor->GetMaskReadSize(), int(sizeof(quint32)));
    if (size <= 0)
        return -1;
    const quint8 command = SpiStateCommand;
    std::array<quint8, sizeof(quint32)> answer{};
    // Command and answer are separate transfers, the first only writing and the second only
    // reading. Bytes the sensor does not send stay 0 in the buffer, so a one-byte answer 0x35
    // reads as the word 0x35: state 3 for the sensor with state bits, 53 for another.
    if (!m_driver->XferQuadrinSpiData(channel->GetIndex(), &command, 1, nullptr, 0) ||
        !m_driver->XferQuadrinSpiData(channel->GetIndex(), nullptr, 0, answer.data(), size))
        return -1;
    const quint32 word = qFromLittleEndian<quint32>(answer.data());
    return sensor->GetId() == StateBitsSensor ? int((word >> 4) & 0x3) : int(word);
}

// Returns the number of bytes read, with 0 for failure, so callers need no separate success flag.
// The size is bounded by the buffer in both cases, and by the one-sample limit as well off the bus
// adapter.
int BLEInterface::ReadOneReading(int channel, const QuarvoSensor& sensor,
                                 std::array<quint8, SingleReadingBytes>& reading)
{
    const int size = std::min(sensor.GetSampleSize(), SingleReadingBytes);
    if (GetType() == BusAdapter) {
        const quint8 command = SpiReadCommand;
        return m_driver->XferQuadrinSpiData(channel, &command, 1, reading.data(), size) ? size : 0;
    }
    const int length = std::min(size, OneSampleBytes);
    return m_driver->ReadOneSample(channel, reading.data(), length) ? length : 0;
}

// Decoding happens in the sensor, and the result is then taken from the measurement's macro, so
// the order of the two steps matters. An empty pair is returned if there is no channel, no bytes
// or no macro.
MacroSamplePair BLEInterface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    QuarvoSensor* sensor = measurement ? dynamic_cast<QuarvoSensor*>(measurement->GetSensor()) : nullptr;
    const QuarvoInterfaceChannel* channel = sensor ? FindChannelOfSensor(sensor) : nullptr;
    if (!m_driver || !channel)
        return {};
    std::array<quint8, SingleReadingBytes> reading{};
    const int length = ReadOneReading(channel->GetIndex(), *sensor, reading);
    if (length == 0)
        return {};
    // A single reading: its value is computed, not delivered into a run.
    sensor->DecodeSamples(reading.data(), length, true);
    const QuarvoMeasurementMacro* macro = measurement->GetMacro();
    return macro ? macro->GetPair() : MacroSamplePair{};
}

// Appends to the list without clearing it and returns true even when no group fits the channel. On
// the bus adapter the choice depends on the sensor now held: a generic digital one is offered its
// own group, and an empty channel the port sensors.
bool BLEInterface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    // The datasheet sensor groups offered: port sensors, generic digital
    // sensors, and the requested-channel device's two kinds.
    constexpr int PortSensorGroup = 1;
    constexpr int GenericSensorGroup = 6;
    constexpr int RequestedPairGroup = 28;
    constexpr int RequestedThirdGroup = 29;
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    if (GetType() == WirelessInterfaceType::BusAdapter && channel) {
        const QuarvoSensor* held = channel->GetSensor();
        AppendSensorGroup(held && IsGenericDigitalSensor(*held) ? GenericSensorGroup : PortSensorGroup, sensors);
    } else if (GetType() == WirelessInterfaceType::RequestedChannels) {
        if (channelIndex == 0 || channelIndex == 1)
            AppendSensorGroup(RequestedPairGroup, sensors);
        else if (channelIndex == 2)
            AppendSensorGroup(RequestedThirdGroup, sensors);
    }
    return true;
}

// Lists the other sensors on this interface whose rate is tied to the given one, never the sensor
// itself. Type 1047 links its two sensors only while both are active; the other listed types link
// a sensor whether or not it is active.
std::vector<Drosk::ISensor*> BLEInterface::GetRateLinkedSensors(const Drosk::ISensor* sensor)
{
    std::vector<Drosk::ISensor*> linked;
    const int channels = int(GetChannelList().size());
    const auto sharesWith1057 = [](int id) { return id == 2501 || id == 2502 || id == 2504 || id == 2505 || id == 2082; };
    switch (GetType()) {
    case 1047:
        if (channels >= 2 && IsSensorActive(SensorOn(0)) && IsSensorActive(SensorOn(1))) {
            if (sensor == SensorOn(0))
                linked.push_back(SensorOn(1));
            else if (sensor == SensorOn(1))
                linked.push_back(SensorOn(0));
        }
        break;
    case 1056:
    case 1050:
    case 1077:
    case WirelessInterfaceType::RequestedChannels:
        for (int i = 0; i < channels; ++i) {
            QuarvoSensor* other = SensorOn(i);
            if (!other || other == sensor)
                continue;
            // On this type two sensors are linked only if both ids are in the list above. A null
            // sensor therefore links to nothing here, while on the other types of this case it
            // would get all sensors.
            if (GetType() == WirelessInterfaceType::RequestedChannels &&
                !(sensor && sharesWith1057(sensor->GetId()) && sharesWith1057(other->GetId())))
                continue;
            linked.push_back(other);
        }
        break;
    default:
        break;
    }
    return linked;
}
