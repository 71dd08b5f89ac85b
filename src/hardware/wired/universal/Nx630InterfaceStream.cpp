/*
 * Drains the driver's ring buffer while streaming and turns its blocks into sensor samples,
 * digital events and trigger state. PollForData runs the loop: the block reader splits the byte
 * stream, the decoder interprets each block and calls back into the On... methods here, and these
 * pass the values to whichever sensor sits on the channel. ConfigureDecoder supplies the scan
 * order, scales and offsets the decoder works with. Clearing m_streaming, as a port capture does
 * from inside a callback, ends the loop after the current block.
 */
#include "hardware/wired/universal/Nx630Interface.h"

#include "core/threads/TickCount.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/DigitalTransition.h"
#include "hardware/wired/universal/Nx630ScanTiming.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int Nx630PollBudgetMs = 100;
// A backlog this large is delivered to the sensors in one batch per poll.
constexpr int Nx630BatchDeliveryBytes = 513;
constexpr int Nx630FirstUnsupportedType = 13;
constexpr int Nx630CaptureAnswerSize = 12;
constexpr int Nx630MaxCaptureSamples = 512;
constexpr std::uint32_t Nx630TimeMeasurementBias = 329;

bool IsNx630RotarySensorId(int id)
{
    return id == 1131 || id == 21131 || id == 23013 || id == 2047;
}

bool IsNx630DigitalBusSensorId(int id)
{
    return id == 1129 || id == 1128 || id == 266 || id == 2055;
}

// A sample index from a device's count, kept inside what an int holds.
int SampleIndexAt(double samples)
{
    // The negated comparison also catches NaN, which would otherwise reach the int conversion
    // below.
    if (!(samples > INT_MIN))
        return INT_MIN;
    return samples >= INT_MAX ? INT_MAX : int(samples);
}

int CaptureWord16(const std::uint8_t* bytes)
{
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    return bytes[0] | bytes[1] << 8;
}

}  // namespace

// The driver's ring buffer as the block reader's source.
class Nx630Interface::DriverSource final : public Nx630ByteSource {
public:
    explicit DriverSource(Nx630Driver& driver) : m_driver(driver) {}
    int BytesWaiting() const override { return m_driver.BytesWaiting(); }
    int Take(std::uint8_t* destination, int n) override
    {
        int count = 0;
        m_driver.ReadSamples(destination, n, count);
        return count;
    }

private:
    Nx630Driver& m_driver;
};

// A fast channel is first mapped back to the plain input it samples, so both share one gain
// divisor. The result is proportional to value, which is why ConfigureDecoder can pass 1.0 and use
// the result as a factor.
double Nx630Interface::ScaleAnalogValue(int channel, double value) const
{
    // The divisor table starts at the first gain input, so gainInputs.Contains(input) must hold
    // before this is called.
    const auto divisorOf = [this](int input) {
        return double(m_gainDivisors[std::size_t(input - m_map.gainInputs.first)]);
    };
    const int input = m_map.fast.Contains(channel) ? channel - m_map.fastOffset : channel;
    if (m_map.larger) {
        // With a divisor of 10, a value of 3 becomes 0.6 here and 0.3 on the smaller model below.
        if (m_map.gainInputs.Contains(input) && (channel == input || m_map.fast.Contains(channel)))
            return value * 2.0 / divisorOf(input);
        if (input == 11)
            return value * 1.5;
        if (input == 14)
            return value / 3.413;
        return value;
    }
    if (m_map.gainInputs.Contains(input))
        return value / divisorOf(input);
    if (input == 5)
        return value / 25.0;
    return value;
}

// Scales and offsets are worked out here as plain numbers, so a change of gain, offset or scan
// list takes effect in them only through another call.
void Nx630Interface::ConfigureDecoder()
{
    Nx630BlockDecoder::Settings settings;
    settings.larger = m_map.larger;
    settings.adc = Nx630Calibration::AdcScale::ForTestGain(m_map.larger && m_testGain);
    for (std::size_t j = 0; j < m_scanList.size(); ++j) {
        const int channel = m_scanList[j];
        Nx630ScanEntry entry;
        entry.channel = channel;
        // The two ADC offsets alternate by position in the scan list, not by channel number:
        // entries 0, 2, 4 take the first and entries 1, 3, 5 the second. Reordering the scan list
        // therefore changes which offset a channel gets.
        entry.offset = m_adcOffsets[j % 2] - (!m_map.larger && channel == 5 ? m_outputCurrentOffset : 0.0);
        entry.scale = ScaleAnalogValue(channel, 1.0);
        settings.entries.push_back(entry);
    }
    settings.spacing = m_spacing;
    settings.period = m_analogPeriod;
    settings.channelCount = int(GetChannelList().size());
    settings.firstDigital = m_map.digital.first;
    settings.lastDigital = m_map.digital.last;
    // Unlike the entries above, which follow the scan order, these scales are indexed by channel
    // number.
    for (int channel = 0; channel < settings.channelCount; ++channel)
        settings.channelScales.push_back(ScaleAnalogValue(channel, 1.0));
    m_decoder.Configure(settings);
    // Otherwise a rotary count kept from an earlier run could be paired with the first count of
    // the new one.
    std::fill(m_rotaryCounts.begin(), m_rotaryCounts.end(), 0u);
}

void Nx630Interface::EndWithError(int code)
{
    // The batch goes out before the error: a handler of the error may take
    // the sensors away.
    ReleaseSensorDeliveries();
    // Sampling stops before the event is raised, so a handler does not run in the middle of an
    // active stream. The stop happens even when there is no hardware object to raise the event on.
    StopSampling();
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::ErrorEventArgs args(code, 0, true);
        hardware->HardwareError.Raise(*hardware, args);
    }
}

void Nx630Interface::PollForData()
{
    if (!m_streaming)
        return;
    const QuarvoTriggerState* trigger = TriggerState();
    // Decided once, before reading, because the reads shrink the backlog. With autoOutputsOff set,
    // deliveries are never held here, however large the backlog.
    const bool batched =
        m_driver->BytesWaiting() >= Nx630BatchDeliveryBytes && !(trigger && trigger->autoOutputsOff);
    if (batched)
        HoldSensorDeliveries();
    ReadBlocks();
    // If EndWithError has already released the sensors during ReadBlocks, the list is empty and
    // this does nothing.
    if (batched)
        ReleaseSensorDeliveries();
}

// Remembers the sensors themselves, not their channels, so the release reaches the same ones even
// if the channels change in between. The pointers must stay valid until then.
void Nx630Interface::HoldSensorDeliveries()
{
    m_heldSensors.clear();
    for (const QuarvoInterfaceChannel* channel : GetChannelList()) {
        QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
        // A sensor on several channels is held once.
        if (!sensor || std::find(m_heldSensors.begin(), m_heldSensors.end(), sensor) != m_heldSensors.end())
            continue;
        sensor->GetMacroList().SetHoldDelivery(true);
        m_heldSensors.push_back(sensor);
    }
}

void Nx630Interface::ReleaseSensorDeliveries()
{
    for (QuarvoSensor* sensor : m_heldSensors)
        sensor->GetMacroList().SetHoldDelivery(false);
    m_heldSensors.clear();
}

void Nx630Interface::ReadBlocks()
{
    DriverSource source(*m_driver);
    // The time is checked after each reader step, so a poll makes at least one step and may
    // overrun the budget by the length of its last one.
    const std::int64_t start = GetTickCountMs();
    while (m_streaming) {
        switch (m_reader.Next(source)) {
        case Nx630BlockReader::Step::InvalidHeader:
            qWarning("Invalid Nx630 block header %08x\n", m_reader.HeaderWord());
            EndWithError(3);
            return;
        // Driver errors are looked at only once the reader has run out of data, so complete blocks
        // received before the error are still delivered. An overflow takes precedence over a read
        // error.
        case Nx630BlockReader::Step::NeedMore:
            if (m_driver->HasOverflow()) {
                EndWithError(3);
            } else if (m_driver->HasReadError()) {
                qWarning("Nx630 driver read error");
                EndWithError(2);
            }
            return;
        case Nx630BlockReader::Step::Block:
            // An unsupported block is logged and skipped, and the loop goes on to the next one. A
            // false result from Decode ends this poll without raising an error.
            if (m_reader.Type() >= Nx630FirstUnsupportedType)
                qWarning("Unsupported data request: %08x", m_reader.HeaderWord());
            else if (!m_decoder.Decode(m_reader.Type(), m_reader.Payload(), m_reader.Length(), *this))
                return;
            break;
        case Nx630BlockReader::Step::Header: break;
        }
        if (GetTickCountMs() - start > Nx630PollBudgetMs)
            return;
    }
}

// ---- Nx630BlockSink ----

void Nx630Interface::DeliverDoubles(QuarvoSensor& sensor, const double* values, int count)
{
    // DecodeSamples takes a length in bytes: three doubles go out as 24.
    sensor.DecodeSamples(reinterpret_cast<const quint8*>(values), count * int(sizeof(double)), false);
}

void Nx630Interface::OnAnalogValues(int channel, const double* values, const double* second, int count)
{
    QuarvoSensor* sensor = SensorOn(channel);
    if (!sensor || count <= 0)
        return;
    if (!second) {
        DeliverDoubles(*sensor, values, count);
        return;
    }
    // Two-channel readings are interleaved: values 1, 2 with second 5, 6 become 1, 5, 2, 6.
    // m_pairScratch must have room for 2 * count doubles.
    for (int k = 0; k < count; ++k) {
        m_pairScratch[std::size_t(2 * k)] = values[k];
        m_pairScratch[std::size_t(2 * k + 1)] = second[k];
    }
    DeliverDoubles(*sensor, m_pairScratch.data(), 2 * count);
}

void Nx630Interface::OnDigitalEvent(int channel, int kind, std::uint32_t value)
{
    QuarvoSensor* sensor = SensorOn(channel);
    // Transitions are reported even when the channel has no sensor, so the null check comes only
    // after this branch. With a minute counter of 2, a value of 1500000 is dispatched as 121.5 s.
    if (kind == 0 || kind == 1) {
        if (IDigitalTimingService* service = FindDigitalTimingService(Hardware())) {
            // The event's microseconds count within the current minute.
            const double seconds = m_minuteCounter * 60.0 + value / 1.0e6;
            service->DispatchTransition({seconds, 0, GetChannel(channel), kind == 0 ? 2 : 1});
        }
        if (Drosk::IDrosk* hardware = Hardware()) {
            Drosk::DigitalEventArgs args(this, channel, 0);
            hardware->DigitalInputEvent.Raise(*hardware, args);
        }
        return;
    }
    if (!sensor)
        return;
    if (kind == 3) {
        // Both parts of the bias are in microseconds. With no time offset, 1000 gives 671, while
        // 300 gives 0 because the unsigned subtraction would otherwise wrap to a huge time.
        const std::uint32_t bias = std::uint32_t(sensor->GetTimeOffset() * 1e6) + Nx630TimeMeasurementBias;
        const std::uint32_t sample = value > bias ? value - bias : 0;
        sensor->DecodeSamples(reinterpret_cast<const quint8*>(&sample), 4, false);
        return;
    }
    // Other sensors receive only the low 16 bits of the value: 70000 arrives as 4464.
    if (!IsNx630RotarySensorId(sensor->GetId())) {
        const std::uint16_t sample = std::uint16_t(value);
        sensor->DecodeSamples(reinterpret_cast<const quint8*>(&sample), 2, false);
        return;
    }
    const std::size_t slot = std::size_t(channel - m_map.digital.first);
    // A rotary sensor spans two neighbouring channels. The lower one only stores its count, and
    // the upper one delivers the difference, so the lower must arrive first: 500 then 480 gives
    // 20. In the other direction the subtraction wraps, and 480 then 500 gives the 32-bit pattern
    // of -20. The first test also keeps slot - 1 inside the array.
    if (channel > m_map.digital.first && SensorOn(channel - 1) == sensor) {
        const std::uint32_t sample = m_rotaryCounts[slot - 1] - value;
        sensor->DecodeSamples(reinterpret_cast<const quint8*>(&sample), 4, false);
    } else {
        m_rotaryCounts[slot] = value;
    }
}

void Nx630Interface::OnChannelValue(int channel, double value)
{
    if (QuarvoSensor* sensor = SensorOn(channel))
        DeliverDoubles(*sensor, &value, 1);
}

void Nx630Interface::OnPortData(int port, const std::uint8_t* bytes, int length)
{
    const int channel = m_map.ports.first + port;
    QuarvoSensor* sensor = m_map.ports.Contains(channel) ? SensorOn(channel) : nullptr;
    if (!sensor)
        return;
    // These sensors' bytes are decoded by the hub; without a hub they are dropped.
    if (IsNx630DigitalBusSensorId(sensor->GetId())) {
        if (IDigitalHub* hub = DigitalHubOfHost(Host()))
            hub->DecodeTimerData(sensor, bytes, length, false);
        return;
    }
    const QuarvoTriggerState* trigger = TriggerState();
    const bool capturing = trigger && trigger->hardwareTriggerArmed && trigger->triggerMeasurement &&
                           trigger->triggerMeasurement->GetSensor() == sensor;
    if (!capturing) {
        sensor->DecodeSamples(bytes, length, false);
        return;
    }
    // While a capture is armed, the incoming bytes are status, not samples, and are not passed to
    // the sensor. Bit 0 in any of them starts the retrieval.
    if (std::any_of(bytes, bytes + length, [](std::uint8_t status) { return status & 0x01; }))
        RetrievePortCapture(*sensor, channel);
}

// Needs a trigger state, which OnPortData has checked. The stream is stopped before the sensor is
// queried, and every early return leaves it stopped with the frame not marked done.
void Nx630Interface::RetrievePortCapture(QuarvoSensor& sensor, int port)
{
    QuarvoTriggerState& trigger = *TriggerState();
    trigger.triggered = true;
    m_driver->StopStream();
    m_streaming = false;
    const std::uint8_t ask = 0x0B;
    std::uint8_t answer[Nx630CaptureAnswerSize] = {};
    const double period = sensor.GetSampleRate(true);
    // The negated test rejects a zero, negative or NaN period before it is used as a divisor
    // below.
    if (!(period > 0.0) || !m_driver->SensorCommand(port, &ask, 1) ||
        !m_driver->SensorResponse(port, answer, Nx630CaptureAnswerSize)) {
        qWarning("Nx630Interface::RetrievePortCapture: the sensor did not tell its capture");
        return;
    }
    // The end index is a 32-bit count with its low word at byte 6 and its high word at byte 8:
    // words of 16 and 1 give 65552.
    const std::int64_t end = std::int64_t(CaptureWord16(answer + 8)) * 65536 + CaptureWord16(answer + 6);
    const std::int64_t before = std::int64_t(trigger.bufferTime1 / period);
    const std::int64_t after = std::int64_t(trigger.bufferTime2 / period);
    // With a period of 0.5 s, an end of 100 and buffer times of 5 s and 10 s, after is 20, so the
    // trigger lies at 0.5 * 80 = 40 s and the first sample index is 100 - 30 = 70.
    trigger.triggerTime = period * double(end - after);
    sensor.SetSampleIndex(int(end - std::int64_t((trigger.bufferTime1 + trigger.bufferTime2) / period)));
    const std::int64_t count = std::min<std::int64_t>(before + after, Nx630MaxCaptureSamples) * sensor.GetSampleSize();
    if (count <= 0 || count > 0xFFFF) {
        qWarning("Nx630Interface::RetrievePortCapture: a capture of %lld bytes cannot be read", qlonglong(count));
        return;
    }
    // The request carries the byte count twice, first negated in 16 bits, then as it is, low byte
    // first. For 60 bytes it is 0C C4 FF 3C 00. This is why the count must fit in 16 bits.
    const std::uint16_t negative = std::uint16_t(-count);
    const std::uint8_t fetch[5] = {0x0C, std::uint8_t(negative & 0xFF), std::uint8_t(negative >> 8),
                                   std::uint8_t(count & 0xFF), std::uint8_t(count >> 8)};
    std::vector<std::uint8_t> samples(std::size_t(count), 0);
    if (!m_driver->SensorCommand(port, fetch, int(sizeof fetch)) ||
        !m_driver->SensorResponse(port, samples.data(), int(count))) {
        qWarning("Nx630Interface::RetrievePortCapture: the captured samples did not come");
        return;
    }
    sensor.DecodeSamples(samples.data(), int(count), false);
    sensor.SetFrameDone(true);
}

void Nx630Interface::OnTriggerPosition(std::uint32_t sampleIndex)
{
    QuarvoTriggerState* trigger = TriggerState();
    if (!trigger)
        return;
    // The index counts samples of the triggering sensor, so that sensor's period turns it into a
    // time. If no analog sensor matches, the earlier triggerTime stays in use.
    for (int channel = m_map.analogInputs.first; channel <= m_map.analogInputs.last; ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        if (sensor && trigger->triggerMeasurement && trigger->triggerMeasurement->GetSensor() == sensor) {
            trigger->triggerTime = double(sampleIndex) * sensor->GetSampleRate(true);
            break;
        }
    }
    for (int channel = m_map.analogInputs.first; channel <= m_map.analogInputs.last; ++channel) {
        QuarvoSensor* sensor = SensorOn(channel);
        const double period = sensor ? sensor->GetSampleRate(true) : 0.0;
        // Each sensor gets its own index for the same start time. With a trigger at 50 s and 5 s
        // kept before it, a 0.5 s period gives 90 and a 1 s period gives 45. Sensors without a
        // positive period are left alone.
        if (period > 0.0)
            sensor->SetSampleIndex(SampleIndexAt((trigger->triggerTime - trigger->bufferTime1) / period));
    }
}

void Nx630Interface::OnTriggerFired()
{
    if (QuarvoTriggerState* trigger = TriggerState())
        trigger->triggered = true;
    // Frames are marked done even when there is no trigger state.
    for (int channel = m_map.analogInputs.first; channel <= m_map.analogInputs.last; ++channel) {
        if (QuarvoSensor* sensor = SensorOn(channel))
            sensor->SetFrameDone(true);
    }
}

void Nx630Interface::OnSensorDisconnect(std::int32_t source)
{
    qWarning("Nx630 sensor disconnect error: src=%d", int(source));
    EndWithError(2);
}
