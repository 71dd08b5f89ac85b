/*
 * Prepares a sampling run, starts and stops the stream, and takes single readings outside a run.
 * PrepareSampling zeroes the sensors, then gathers the digital, analog, port and trigger
 * parameters in one batch and flushes it; StartSampling follows and clears what the reader and
 * decoder still hold. The scan list, analog period and gain divisors computed for the analog
 * inputs are shared state that the analog trigger relies on, so the order of the steps matters.
 * LimitSampleRate uses the same timing calculation to tell callers which period a sensor would
 * really get. Single readings pass through the sensor's own decoding, and the result is picked up
 * from the measurement's macro.
 */
#include "hardware/wired/universal/Nx630Interface.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/CustomTimerPresence.h"
#include "hardware/wired/TwoInputTimer.h"
#include "hardware/wired/universal/Nx630Parameters.h"
#include "hardware/wired/universal/Nx630ScanTiming.h"
#include "hardware/wired/universal/Nx630Trigger.h"

#include <QtCore/QDebug>

#include <cstring>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double Nx630DecimatedPeriod = 60.0;
// In seconds. It is the longest period at which a hardware trigger is armed, and the longest
// request that can use the fast port periods.
constexpr double Nx630FastTriggerPeriod = 0.001;
constexpr int Nx630ZeroingReadBytes = 64;
// In tenths of a microsecond: 10 stands for 1 µs and 1000000 for 0.1 s. The order must stay
// ascending because LimitSampleRate takes the first entry that is long enough.
constexpr std::array<int, 26> Nx630FastPortPeriods = {10,     20,     25,     40,     50,     100,    200,
                                                 250,    400,    500,    1000,   2000,   2500,   4000,
                                                 5000,   10000,  20000,  25000,  40000,  50000,  100000,
                                                 200000, 250000, 400000, 500000, 1000000};

// A sensor with one of these ids occupies two neighbouring digital channels, which
// PrepareDigitalChannels sets up together.
bool IsNx630PairedDigitalSensor(int id)
{
    return id == 1130 || id == 21130 || id == 23012 || id == 2048;
}

bool IsNx630RotarySensor(int id)
{
    return id == 1131 || id == 21131 || id == 23013 || id == 2047;
}

// Unlisted settings give 1, so the result can be stored as a divisor without ever being zero.
int Nx630GainOfSetting(int setting)
{
    switch (setting) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    default: return 1;
    }
}

// Rounds to the nearest microsecond, so 0.00125 gives 1250. Zero and negative times give 0 and do
// not reach the unsigned conversion.
std::uint32_t WholeMicroseconds(double seconds)
{
    return seconds > 0.0 ? std::uint32_t(seconds * 1e6 + 0.5) : 0;
}

// The measurement's place among the sensor's; -1 when it is not there.
int IndexOfTriggerMeasurement(const QuarvoSensor& sensor, const QuarvoMeasurement* measurement)
{
    for (int i = 0; i < sensor.GetMeasurementCount(); ++i) {
        if (sensor.GetMeasurementAt(i) == measurement)
            return i;
    }
    return -1;
}

// Whole milliseconds from 1 s on, else whole microseconds.
double Nx630RoundedPeriod(double period)
{
    // The added 0.001 keeps a product that lands just under a whole number from losing a full
    // step: 1249.9999999 still counts as 1250. Real fractions are cut off, so 1.2345 s becomes
    // 1.234 s.
    if (period >= 1.0)
        return std::floor(period * 1e3 + 0.001) / 1e3;
    return std::floor(period * 1e6 + 0.001) / 1e6;
}

}  // namespace

// ---- Scan list and timing ----

bool Nx630Interface::IsScanned(int channel) const
{
    // A sensor on the fast counterpart, fastOffset channels higher, puts the ordinary channel into
    // the scan too.
    return SensorOn(channel) || SensorOn(channel + m_map.fastOffset);
}

void Nx630Interface::BuildScanList()
{
    m_scanList = Nx630Scan::BuildScanList(m_map.larger, [this](int channel) { return IsScanned(channel); });
}

void Nx630Interface::OnSensorSetChanged(QuarvoSensor*, QuarvoSensor*)
{
    BuildScanList();
}

Nx630Scan::Timing Nx630Interface::TimingFor(double period, bool upward) const
{
    // The larger model's timing depends on the length of the list alone; the smaller one's also
    // takes its contents and the direction of the change.
    return m_map.larger ? Nx630Scan::LargerTiming(period, int(m_scanList.size()))
                        : Nx630Scan::SmallerTiming(period, m_scanList, upward);
}

// Returns the period the hardware can give for the one requested, in seconds, or 0.0 when the
// sensor is on no channel. Despite the rate in the names, all the values compared here are
// periods, so a larger number means slower sampling.
double Nx630Interface::LimitSampleRate(const Drosk::ISensor* sensor, double period, bool fast)
{
    const QuarvoSensor* own = static_cast<const QuarvoSensor*>(sensor);
    const QuarvoInterfaceChannel* channel = own ? FindChannelOfSensor(own) : nullptr;
    if (!channel)
        return 0.0;
    const int index = channel->GetIndex();
    if (m_map.rateAnalog.Contains(index)) {
        BuildScanList();
        const double current = own->GetSampleRate(true);
        // Tells whether the user is moving to longer periods. With 0.01 s remembered and in use, a
        // request for 0.02 s is upward; repeating it while the sensor is still at 0.01 s remains
        // upward through the second condition.
        const bool upward = period > m_lastRequestedPeriod || (period == m_lastRequestedPeriod && period > current);
        // Requests outside 1 µs to 10 s, and those that merely repeat the sensor's current period,
        // leave the remembered one alone so they do not disturb the next comparison.
        if (period >= 1e-6 && period <= 10.0 && period != current)
            m_lastRequestedPeriod = period;
        return double(TimingFor(period, upward).periodNs) / 1e9;
    }
    if (m_map.ports.Contains(index)) {
        // All three conditions are needed; otherwise the port falls back to ordinary rounding.
        const bool fastPort = fast && period <= Nx630FastTriggerPeriod && own->SupportsTrigger();
        const double bounded = std::max(own->GetMaxSampleRate(false, fastPort), period);
        if (!fastPort)
            return Nx630RoundedPeriod(bounded);
        // Picks the next period that is not shorter than the bound: 30 µs passes over 250 (25 µs)
        // and gives 400 (40 µs). The 1e-12 lets a bound equal to an entry match despite
        // floating-point error.
        for (int tenths : Nx630FastPortPeriods) {
            if (tenths * 1e-7 >= bounded - 1e-12)
                return tenths * 1e-7;
        }
        return 0.1;
    }
    if (m_map.digital.Contains(index))
        return Nx630RoundedPeriod(std::max(own->GetMaxSampleRate(false, false), period));
    return period;
}

// ---- Set-up ----

void Nx630Interface::SetSensorPeriod(int channel, double period, QuarvoSensor* sensor)
{
    // From 60 s on the device samples once a second and the sensor thins the data: a period of 90
    // s sets a decimation of 90. Shorter periods set 0, which removes a decimation left from an
    // earlier run.
    if (period >= Nx630DecimatedPeriod) {
        m_driver->SetPeriod(channel, 1.0);
        if (sensor)
            sensor->SetDecimation(int(std::lround(period)));
        return;
    }
    m_driver->SetPeriod(channel, period);
    if (sensor)
        sensor->SetDecimation(0);
}

// Builds the complete device set-up for a run. The result is that of the trigger set-up; a failed
// flush is logged and does not change it.
bool Nx630Interface::PrepareSampling()
{
    SwitchAutoOutputs(m_map.outputs.first, m_map.outputs.last, true);
    m_driver->ResetSampling();
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
        if (!sensor)
            continue;
        // The command's last four bytes are a rate in hertz, lowest byte first, so 5, 0, 0, 0 asks
        // for 5 Hz. PreparePorts sends the run's own rate later. Zeroing is finished before the
        // batch below is opened.
        if (sensor->GetZeroOnStart() && IsChannelPresent(channel)) {
            // A smart sensor is asked for its zeroing rate first.
            if (channel->GetKind() == QuarvoInterfaceChannel::QuadrinKind && sensor->HasMode65())
                ApplySensorCommand(channel->GetIndex(), {0x41, 5, 0, 0, 0});
            sensor->Zero();
        }
        sensor->ResetForStart();
    }
    m_minuteCounter = 0;
    // The parameters set from here on are collected until FlushParameters; batching must be
    // switched off again afterwards or later settings would be held back.
    m_driver->SetBatching(true);
    PrepareDigitalChannels();
    // Has to run before PrepareTrigger, which uses the analog period, gain divisors and scan list
    // computed here.
    PrepareAnalogInputs();
    const QuarvoTriggerState* trigger = TriggerState();
    const bool triggered = trigger && trigger->frameMode != 0 && trigger->triggerMeasurement;
    // A run with a trigger measurement and a frame mode is polled at 1 instead of 10.
    m_driver->SetPollInterval(triggered ? 1 : 10);
    // Must come before PrepareTrigger: this disarms the sensors and writes their normal sample
    // size and period, which would undo an armed port trigger.
    PreparePorts();
    const bool triggerSet = PrepareTrigger();
    const bool flushed = m_driver->FlushParameters();
    m_driver->SetBatching(false);
    if (!flushed)
        qWarning("Nx630Interface::PrepareSampling: the parameters did not reach the device");
    // Free entries of the list stand for no channel and are not looked up.
    for (std::uint8_t channel : m_scanList) {
        if (QuarvoSensor* sensor = channel == Nx630Scan::FreeEntry ? nullptr : SensorOn(channel))
            sensor->SetTimeOffset(0.0);
    }
    ConfigureDecoder();
    return triggerSet;
}

void Nx630Interface::PrepareDigitalChannels()
{
    // With a custom timer defined, an empty input reports its edges too.
    const bool customTimers = AnyCustomTimerDefined(Hardware());
    for (int channel = m_map.digital.first; channel <= m_map.digital.last; ++channel) {
        QuarvoSensor* sensor = SensorOn(channel);
        if (!sensor) {
            if (customTimers)
                PrepareEdgeChannel(channel, nullptr);
            continue;
        }
        const double period = sensor->GetSampleRate(true);
        const int id = sensor->GetId();
        // The first channel of the pair gets a window of 200 µs beginning at the sensor's time
        // offset: an offset of 0.001 s gives 1000 to 1200. The partner is put in mode 5 with the
        // same period.
        if (IsNx630PairedDigitalSensor(id)) {
            const std::uint32_t windowStart = WholeMicroseconds(sensor->GetTimeOffset());
            m_driver->SetPeriod(channel, period);
            m_driver->SetParameter(channel, Nx630Parameter::DigitalMode, 10);
            m_driver->SetParameter(channel, Nx630Parameter::WindowStart, windowStart);
            m_driver->SetParameter(channel, Nx630Parameter::WindowEnd, windowStart + 200);
            // The pair may begin on the last digital channel, which has no partner to set.
            if (channel + 1 <= m_map.digital.last) {
                m_driver->SetPeriod(channel + 1, period);
                m_driver->SetParameter(channel + 1, Nx630Parameter::DigitalMode, 5);
            }
            // Together with the loop's own step this passes over the partner, whose mode 5 would
            // otherwise be replaced when the loop reached it.
            ++channel;
        } else if (sensor->IsDigitalCounter()) {
            // A rotary sensor found on two neighbouring channels sends its resolution on the first
            // of them alone. Any resolution other than 360 is sent as 1440.
            if (IsNx630RotarySensor(id) && SensorOn(channel - 1) != sensor)
                m_driver->SetParameter(channel, Nx630Parameter::RotaryResolution,
                                       sensor->GetSensorResolution() == 360 ? 360 : 1440);
            m_driver->SetPeriod(channel, period);
            m_driver->SetParameter(channel, Nx630Parameter::DigitalMode, 1);
        } else {
            PrepareEdgeChannel(channel, sensor);
        }
    }
}

void Nx630Interface::PrepareEdgeChannel(int channel, QuarvoSensor* sensor)
{
    m_driver->SetParameter(channel, Nx630Parameter::DigitalMode, 4);
    m_driver->SetParameter(channel, Nx630Parameter::DigitalTiming, 100);
    // An empty input is still configured for edges, but no measurement exists to be told its
    // level.
    if (!sensor)
        return;
    // A one-input sensor's measurements serve its channel; the first is
    // told the input's level before the first edge comes (1 when low).
    QuarvoMeasurement* measurement = sensor->GetMeasurementCount() > 0 ? sensor->GetMeasurementAt(0) : nullptr;
    if (!measurement)
        return;
    const std::uint32_t state = m_driver->GetDigitalInputState(channel);
    const MacroSamplePair level{0.0, state == 0 ? 1.0 : 0.0};
    measurement->DeliverSamples(&level, 1);
    qDebug("channel=%d, state=%d, states=%d", channel, int(state), int(m_driver->GetDigitalInputStates()));
}

// Settles the one scan that serves the analog inputs: periods and gains, then the list, then the
// spacing and divider derived from them.
void Nx630Interface::PrepareAnalogInputs()
{
    BuildScanList();
    // Clears the gains of the previous run, so an input whose sensor has gone goes back to 1.
    m_gainDivisors.fill(1);
    bool periodSet = false;
    for (int channel = m_map.analogInputs.first; channel <= m_map.analogInputs.last; ++channel) {
        QuarvoSensor* sensor = SensorOn(channel);
        if (!sensor)
            continue;
        // The scan has a single period; where several inputs hold sensors, the last one visited
        // sets it.
        m_analogPeriod = sensor->GetSampleRate(true);
        periodSet = true;
        SetSensorPeriod(channel, m_analogPeriod, sensor);
        if (m_map.gainInputs.Contains(channel)) {
            const int gain = Nx630GainOfSetting(sensor->GetGain());
            m_driver->SetParameter(channel, Nx630Parameter::Gain, std::uint32_t(gain));
            // Kept because the trigger level and single readings need the same gain. The index
            // counts from the first gain input, and the array has room for four.
            m_gainDivisors[std::size_t(channel - m_map.gainInputs.first)] = gain;
        }
    }
    bool fastChannel = false;
    for (const Nx630ChannelRange& range : {m_map.builtIn, m_map.fast}) {
        for (int channel = range.first; channel <= range.last; ++channel) {
            if (QuarvoSensor* sensor = SensorOn(channel)) {
                m_driver->SetPeriod(channel, sensor->GetSampleRate(true));
                fastChannel = fastChannel || m_map.fast.Contains(channel);
            }
        }
    }
    // With nothing to scan, the spacing and dividers keep their earlier values.
    if (m_scanList.empty())
        return;
    m_driver->SetScanList(m_scanList.data(), int(m_scanList.size()));
    // Fast analog sampling is turned on if no ordinary analog input has a sensor. The scan period
    // is then fixed at 1 µs on the larger model and 2 µs on the smaller, and is written to the
    // first analog input.
    if (!periodSet && fastChannel) {
        const int first = m_map.analogInputs.first;
        m_analogPeriod = m_map.larger ? 1e-6 : 2e-6;
        m_driver->SetParameter(first, Nx630Parameter::FastAnalog, 1);
        m_driver->SetPeriod(first, m_analogPeriod);
    }
    const Nx630Scan::Timing timing = TimingFor(m_analogPeriod, false);
    m_spacing = double(timing.spacingNs) / 1e9;
    // The spacing is kept in seconds but sent in picoseconds: 10000 ns becomes 1e-5 in m_spacing
    // and 10000000 in the parameter.
    if (m_map.larger)
        m_driver->SetParameter(0, Nx630Parameter::Spacing, std::uint32_t(timing.spacingNs * 1000));
    m_driver->SetParameter(4, Nx630Parameter::Divider, timing.divider);
    m_driver->SetParameter(4, Nx630Parameter::DividerAgain, timing.divider);
}

void Nx630Interface::PreparePorts()
{
    for (int port = m_map.ports.first; port <= m_map.ports.last; ++port) {
        QuarvoSensor* sensor = SensorOn(port);
        if (!sensor || !IsChannelPresent(GetChannel(port)))
            continue;
        const QuarvoSensor* timed = PeriodGivingSensorOfTimer(Host(), *sensor);
        const double period = timed ? timed->GetSampleRate(true) : sensor->GetSampleRate(true);
        if (timed) {
            // The timer follows its sensor's every sample: no decimation.
            m_driver->SetPeriod(port, period);
            sensor->SetDecimation(0);
        } else {
            SetSensorPeriod(port, period, sensor);
        }
        m_driver->SetParameter(port, Nx630Parameter::SampleSize, std::uint32_t(sensor->GetSampleSize()));
        m_driver->SetParameter(port, Nx630Parameter::ResetCommand, sensor->SendsResetCommand() ? 1 : 0);
        m_driver->SetParameter(port, Nx630Parameter::TimeOffset, WholeMicroseconds(sensor->GetTimeOffset()));
        if (sensor->DiscardsFirstReadingAtStart())
            DiscardOneReading(port, *sensor);
        // The positive check prevents a division by zero. The rate is cut to whole hertz and sent
        // lowest byte first: 0.001 s gives 1000, sent as 0xE8, 0x03, 0, 0.
        if (sensor->HasMode65() && period > 0.0) {
            const std::uint32_t hertz = std::uint32_t(1.0 / period);
            ApplySensorCommand(port, {0x41, std::uint8_t(hertz), std::uint8_t(hertz >> 8), std::uint8_t(hertz >> 16),
                                      std::uint8_t(hertz >> 24)});
        }
        // The default block clears a trigger the sensor may still hold from an earlier run;
        // PrepareTrigger then arms the one that is wanted.
        if (sensor->SupportsTrigger())
            SendSensorTrigger(port, {});
    }
}

// A sensor zeroed by reading gives one sample (at most 64 bytes), unused.
void Nx630Interface::DiscardOneReading(int port, const QuarvoSensor& sensor)
{
    std::array<std::uint8_t, Nx630ZeroingReadBytes> bytes{};
    const int size = std::min(sensor.GetSampleSize(), Nx630ZeroingReadBytes);
    int count = 0;
    // A failed read is ignored, since the bytes are thrown away in any case.
    if (size > 0)
        m_driver->ReadChannel(port, bytes.data(), size, count);
}

// Chooses between a port trigger, an analog trigger and no hardware trigger. Having none is a
// success, so true is returned with hardwareTriggerArmed left false.
bool Nx630Interface::PrepareTrigger()
{
    QuarvoTriggerState* trigger = TriggerState();
    if (!trigger)
        return true;
    trigger->hardwareTriggerArmed = false;
    QuarvoMeasurement* measurement = trigger->triggerMeasurement;
    QuarvoSensor* sensor = measurement ? measurement->GetSensor() : nullptr;
    const QuarvoInterfaceChannel* channel = sensor ? FindChannelOfSensor(sensor) : nullptr;
    double gain = 1.0;
    double offset = 0.0;
    // The device compares unconverted values, so the level must be carried back through the
    // measurement's conversion. That needs a chain of the form gain and offset; any other
    // conversion rules out the hardware trigger.
    const bool linear = measurement && measurement->GetMacro() && measurement->GetMacro()->GetLinearChain(&gain, &offset);
    // The order protects the last test: a channel is found only for a non-null sensor, so the
    // sensor can be dereferenced there.
    if (trigger->frameMode == 0 || !channel || !linear || sensor->GetSampleRate(true) > Nx630FastTriggerPeriod) {
        m_driver->SetParameter(0, Nx630Parameter::TriggerMode, 0);
        return true;
    }
    const int index = channel->GetIndex();
    if (m_map.ports.Contains(index) && sensor->SupportsTrigger())
        return PreparePortTrigger(*trigger, *sensor, index, gain, offset);
    if (!m_map.analogInputs.Contains(index)) {
        m_driver->SetParameter(0, Nx630Parameter::TriggerMode, 0);
        return true;
    }
    return PrepareAnalogTrigger(*trigger, index, gain, offset);
}

// Expresses the level in volts at the converter, then sends channel, level and the sample counts
// around the trigger. It relies on the period, divisors and scan list left by PrepareAnalogInputs.
bool Nx630Interface::PrepareAnalogTrigger(QuarvoTriggerState& trigger, int channel, double gain, double offset)
{
    trigger.hardwareTriggerArmed = true;
    const int pre = Nx630Trigger::AnalogSamples(trigger.bufferTime1, m_analogPeriod);
    const int post = Nx630Trigger::AnalogSamples(trigger.bufferTime2, m_analogPeriod);
    const double level = trigger.triggerLevel;
    double volts = level;
    // On the larger model a gain input sees half the amplified voltage: level 0.2 with chain gain
    // 1, divisor 10 and offset 0 gives 1.0 V. Channel 11 takes two thirds, so 3 becomes 2. Other
    // channels use the level as it stands.
    if (m_map.larger) {
        if (m_map.gainInputs.Contains(channel))
            volts = (gain * level * m_gainDivisors[std::size_t(channel - m_map.gainInputs.first)] + offset) * 0.5;
        else if (channel == 11)
            volts = level * 2.0 / 3.0;
        // The scan alternates between two converters, so the place in the list selects the offset:
        // places 0 and 2 use the first, 1 and 3 the second. It is added here, the reverse of the
        // subtraction in ReadAnalogInputNow.
        const auto entry = std::find(m_scanList.begin(), m_scanList.end(), std::uint8_t(channel));
        if (entry != m_scanList.end())
            volts += m_adcOffsets[std::size_t((entry - m_scanList.begin()) % 2)];
    } else if (m_map.gainInputs.Contains(channel)) {
        volts = gain * level * m_gainDivisors[std::size_t(channel - m_map.gainInputs.first)] + offset;
    } else if (channel == 5) {
        volts = level * 25.0;
    }
    const int mode = Nx630Trigger::ModeForGain(trigger.frameMode, gain);
    m_driver->SetParameter(0, Nx630Parameter::TriggerChannel, std::uint32_t(channel));
    m_driver->SetParameter(0, Nx630Parameter::TriggerLevel,
                           std::uint32_t(Nx630Trigger::LevelCode(volts, m_map.larger && m_testGain)));
    m_driver->SetParameter(0, Nx630Parameter::PreTrigger, std::uint32_t(pre));
    m_driver->SetParameter(0, Nx630Parameter::PostTrigger, std::uint32_t(post));
    // A mode outside 1 to 3 is sent as 0, the same value PrepareTrigger uses when there is no
    // hardware trigger.
    m_driver->SetParameter(0, Nx630Parameter::TriggerMode, std::uint32_t(mode >= 1 && mode <= 3 ? mode : 0));
    return true;
}

bool Nx630Interface::PreparePortTrigger(QuarvoTriggerState& trigger, QuarvoSensor& sensor, int port, double gain,
                                        double offset)
{
    Nx630Trigger::SensorBlock block;
    const int index = IndexOfTriggerMeasurement(sensor, trigger.triggerMeasurement);
    // The sensor's block is filled for measurement places 0 to 15. Otherwise the default block is
    // sent, which disarms the sensor, and hardwareTriggerArmed stays false.
    if (index >= 0 && index <= 0x0F) {
        const double period = sensor.GetSampleRate(true);
        // The level is cut to a whole number: gain 2, level 10.4 and offset 1 give 21.8, sent as
        // 21.
        block.levelCode = int(gain * trigger.triggerLevel + offset);
        block.samples = Nx630Trigger::SensorSampleCounts(trigger.bufferTime1, trigger.bufferTime2, period);
        block.measurementIndex = index;
        block.armed = true;
        block.mode = Nx630Trigger::ModeForGain(trigger.frameMode, gain);
        // These replace the size, period and reset option from PreparePorts: while armed, the port
        // delivers one byte every 10 ms instead of the sensor's normal samples.
        m_driver->SetParameter(port, Nx630Parameter::SampleSize, 1);
        m_driver->SetPeriod(port, 0.01);
        m_driver->SetParameter(port, Nx630Parameter::ResetCommand, 1);
        trigger.hardwareTriggerArmed = true;
    }
    return SendSensorTrigger(port, block);
}

bool Nx630Interface::SendSensorTrigger(int port, const Nx630Trigger::SensorBlock& block)
{
    const auto bytes = Nx630Trigger::EncodeSensorBlock(block);
    // One command byte and up to ten bytes of block; a longer encoding needs a larger array, as
    // the copy does not check.
    std::array<std::uint8_t, 11> command{0x0A};
    std::copy(bytes.begin(), bytes.end(), command.begin() + 1);
    return m_driver->SensorCommand(port, command.data(), int(command.size()));
}

// ---- Start and stop ----

bool Nx630Interface::StartSampling(quint32 mode)
{
    m_streaming = m_driver->StartStream(int(mode));
    // Leftover bytes and decoding state are dropped even if the stream did not start, so they
    // cannot mix with the next run's blocks.
    m_reader.ClearPending();
    m_decoder.Restart();
    return m_streaming;
}

bool Nx630Interface::StopSampling()
{
    // The stream is stopped before the automatic outputs are switched back and the base class
    // finishes. The result is true whatever the driver reports.
    m_driver->StopStream();
    m_streaming = false;
    SwitchAutoOutputs(m_map.outputs.first, m_map.outputs.last, false);
    QuarvoInterface::StopSampling();
    return true;
}

// ---- Single readings ----

MacroSamplePair Nx630Interface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    QuarvoSensor* sensor = measurement ? measurement->GetSensor() : nullptr;
    const QuarvoInterfaceChannel* channel = sensor ? FindChannelOfSensor(sensor) : nullptr;
    if (!GetUsbDriver() || !channel || !measurement->GetMacro())
        return {};
    const int index = channel->GetIndex();
    bool read = false;
    if (m_map.gainInputs.Contains(index)) {
        read = ReadAnalogInputNow(*sensor, index);
    } else if (m_map.ports.Contains(index) || m_map.digitalPorts.Contains(index)) {
        const bool port = m_map.ports.Contains(index);
        const int size = port ? sensor->GetSampleSize() : 4;
        std::array<std::uint8_t, 255> bytes{};
        int count = 0;
        // The bounds match the 255-byte buffer. A smart-sensor port is told the sample size before
        // the read, while a digital port has a fixed four bytes and skips that step. A short read
        // counts as a failure.
        if (size >= 1 && size <= 255 &&
            (!port || m_driver->SetParameter(index, Nx630Parameter::SampleSize, std::uint32_t(size))) &&
            m_driver->ReadChannel(index, bytes.data(), size, count) && count >= size) {
            // This sensor's reading carries an excess of 329, which is removed without going below
            // zero: 329 gives 0, 330 gives 1 and 1000 gives 671.
            if (!port && sensor->GetId() == 21130) {
                std::uint32_t value = Nx630BlockReader::Word(bytes.data());
                value = value < 330 ? 0 : value - 329;
                std::memcpy(bytes.data(), &value, 4);
            }
            read = sensor->DecodeSamples(bytes.data(), size, false);
        }
    }
    // The macro is asked for its pair only after a successful decode, so an earlier value is not
    // passed off as a new reading.
    return read ? measurement->GetMacro()->GetPair() : MacroSamplePair{};
}

// A gain input's conversion (the smaller model sums 1,000 of them at 10 ms)
// in volts, scaled for the channel.
bool Nx630Interface::ReadAnalogInputNow(QuarvoSensor& sensor, int channel)
{
    // The channel must be a gain input, or the index leaves the array. The gain is the one from
    // the last PrepareAnalogInputs, or 1 before the first.
    const int gain = m_gainDivisors[std::size_t(channel - m_map.gainInputs.first)];
    m_driver->SetParameter(channel, Nx630Parameter::Gain, std::uint32_t(gain));
    double conversions = 1.0;
    // The smaller model returns a sum, which is divided by the same 1000 below; the divider and
    // this count must change together. A sum of 2048000 is thus read as 2048.
    if (!m_map.larger) {
        conversions = 1000.0;
        m_driver->SetPeriod(channel, 0.01);
        m_driver->SetParameter(4, Nx630Parameter::Divider, 1000);
        m_driver->SetParameter(4, Nx630Parameter::DividerAgain, 1000);
    }
    // One conversion fits two bytes, lowest first; the smaller model's sum needs four.
    const int size = m_map.larger ? 2 : 4;
    std::uint8_t bytes[4] = {};
    int count = 0;
    if (!m_driver->ReadChannel(channel, bytes, size, count) || count < size)
        return false;
    std::uint32_t raw = m_map.larger ? std::uint32_t(bytes[0] | bytes[1] << 8) : Nx630BlockReader::Word(bytes);
    const Nx630Calibration::AdcScale scale = Nx630Calibration::AdcScale::ForTestGain(m_map.larger && m_testGain);
    // These channels are corrected with the second converter's offset, the others with the first.
    // The offset is taken off before the channel's scaling because it belongs to the converter.
    const bool secondConverter = channel == 9 || channel == 10 || channel == 13 || channel == 14;
    const double volts = ScaleAnalogValue(
        channel, scale.Volts(double(raw) / conversions) - m_adcOffsets[secondConverter ? 1 : 0]);
    // The sensor receives the bytes of one double in volts, not the raw conversion, so the length
    // passed must be that of a double.
    return sensor.DecodeSamples(reinterpret_cast<const quint8*>(&volts), int(sizeof volts), false);
}
