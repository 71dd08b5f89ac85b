#include "hardware/wired/older/Kv300Interface.h"

#include <algorithm>
#include <cmath>

#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/older/LinkPause.h"
#include "hardware/wired/older/OlderInterfaceSupport.h"
#include "hardware/wired/older/OlderSensorIds.h"

namespace {

constexpr int kKv300FirstDigitalChannel = 3;
constexpr int kKv300ChannelCount = 5;
constexpr int kKv300VoltageRangeGroup = 6;
constexpr double kKv300TriggerCountsPerVolt = 204.7;
constexpr double kKv300TriggerMaxPeriod = 1e-3;
constexpr double kKv300ShortestPeriod = 50e-6;
constexpr double kKv300ShortestPeriodTwoAnalog = 100e-6;
constexpr int kKv300ReadingSettleMs = 50;

}  // namespace

Kv300Interface::Kv300Interface(InterfaceEnvironment environment)
    : OlderInterface(kType, QStringLiteral("Kv300"), environment)
{
}

Kv300Interface::~Kv300Interface()
{
    ReleaseChannels();
}

bool Kv300Interface::AttachSerialPort(ISerialPort* port)
{
    m_driver = port != nullptr ? std::make_unique<Kv300Driver>(port) : nullptr;
    SetSubType(0);
    return true;
}

bool Kv300Interface::ConnectToHardware(const QString&)
{
    return m_driver != nullptr && m_driver->Connect();
}

// ---- Set-up ----

bool Kv300Interface::SendSetup()
{
    m_analogChannels.clear();
    std::vector<OlderStreamParser::Entry> entries;
    m_driver->SetTrigger(0, 0, 0);
    std::uint8_t analogBits = 0;
    std::uint8_t digitalBits = 0;
    std::uint8_t rotary = 0;
    double lastPeriod = 0.0;
    std::uint16_t pairedPeriod = 0;
    bool edgesOrPaired = false;
    for (int channel = 0; channel < kKv300FirstDigitalChannel; ++channel) {
        QuarvoSensor* sensor = SensorOn(channel);
        if (sensor == nullptr)
            continue;
        // The device has gains 0 and 1 only (channel 2 only 0); the value is
        // scaled for the gain the device will use.
        if (sensor->GetGain() > 1)
            sensor->SetGain(channel == 2 ? 0 : 1);
        const bool tenfold = sensor->GetGain() == 1;
        m_analogChannels.push_back(channel);
        entries.push_back({OlderStreamParser::EntryKind::Analog, channel, tenfold ? 10.0 : 1.0});
        lastPeriod = sensor->GetSampleRate(true);
        analogBits |= std::uint8_t(1 << (2 * channel + (tenfold ? 1 : 0)));
    }
    QuarvoTriggerState* trigger = OlderInterfaceSupport::TriggerState(Hardware());
    const QuarvoSensor* triggerSensor = nullptr;
    int triggerEntry = 0;
    const bool customTimers = HasCustomTimers();
    for (int input = 0; input < 2; ++input) {
        const int channel = kKv300FirstDigitalChannel + input;
        QuarvoSensor* sensor = SensorOn(channel);
        if (sensor != nullptr && trigger != nullptr && trigger->triggerMeasurement != nullptr &&
            (trigger->frameMode == 2 || trigger->frameMode == 3) && triggerSensor == nullptr &&
            trigger->triggerMeasurement->GetSensor() == sensor && sensor->GetSampleRate(true) <= kKv300TriggerMaxPeriod) {
            triggerSensor = sensor;
            triggerEntry = int(m_analogChannels.size());
        }
        if (sensor != nullptr && OlderSensorIds::IsPairedInput(sensor->GetId())) {
            digitalBits |= 0x80;
            pairedPeriod = std::uint16_t(std::max(0.0, std::round(sensor->GetSampleRate(true) * 10000.0) - 1.0));
            edgesOrPaired = true;
            break;
        }
        if (sensor != nullptr && sensor->IsDigitalCounter()) {
            const bool sameCounter = !entries.empty() && entries.back().kind == OlderStreamParser::EntryKind::Digital &&
                                     SensorOn(entries.back().channel) == sensor;
            if (sameCounter)
                entries.back().kind = OlderStreamParser::EntryKind::CountDifference;
            else
                entries.push_back({OlderStreamParser::EntryKind::Digital, channel, 1.0});
            digitalBits |= std::uint8_t(1 << (4 + input));
            if (OlderSensorIds::IsRotary(sensor->GetId()))
                rotary = sensor->GetSensorResolution() == 1440 ? 2 : 1;
            lastPeriod = sensor->GetSampleRate(true);
        } else if (sensor != nullptr || customTimers) {
            digitalBits |= std::uint8_t(1 << (2 + input));
            edgesOrPaired = true;
        }
    }
    Parser().SetEntries(entries);
    bool sent = m_driver->SetChannels(analogBits, digitalBits);
    if (edgesOrPaired) {
        const auto ticks = entries.empty() ? 0u : std::uint32_t(std::round(lastPeriod * 10000.0));
        sent = m_driver->SetTiming(100, ticks, pairedPeriod) && sent;
    } else if (!entries.empty()) {
        sent = m_driver->SetTiming(OlderInterfaceSupport::RoundedMicroseconds(lastPeriod), 1, 0) && sent;
    } else {
        sent = m_driver->SetTiming(0, 0, 0) && sent;
    }
    sent = m_driver->SetRotaryResolution(rotary) && sent;
    if (trigger != nullptr)
        trigger->hardwareTriggerArmed = false;
    double gain = 1.0;
    double offset = 0.0;
    if (triggerSensor != nullptr && OlderInterfaceSupport::LinearChain(trigger->triggerMeasurement, gain, offset)) {
        const bool edge = (gain >= 0.0 && trigger->frameMode == 2) || (gain < 0.0 && trigger->frameMode == 3);
        const double code = std::trunc((gain * trigger->triggerLevel + offset) * kKv300TriggerCountsPerVolt);
        const double limited = std::isnan(code) ? 0.0 : std::clamp(code, -32768.0, 32767.0);
        sent = m_driver->SetTrigger(std::uint8_t(triggerEntry), edge ? 1 : 0, std::int16_t(limited)) && sent;
    }
    return sent;
}

bool Kv300Interface::PrepareSampling()
{
    if (m_driver == nullptr)
        return false;
    for (int channel = 0; channel < kKv300ChannelCount; ++channel) {
        QuarvoSensor* sensor = SensorOn(channel);
        if (sensor == nullptr)
            continue;
        if (sensor->GetZeroOnStart())
            sensor->Zero();
        sensor->ResetForStart();
        if (channel >= kKv300FirstDigitalChannel && OlderSensorIds::IsPairedInput(sensor->GetId()))
            ++channel;
    }
    SendSetup();
    return true;
}

bool Kv300Interface::StartSampling(quint32)
{
    if (m_driver == nullptr)
        return false;
    Parser().Restart();
    return m_driver->StartSampling();
}

bool Kv300Interface::StopSampling()
{
    if (m_driver == nullptr)
        return false;
    const bool stopped = m_driver->StopSampling();
    QuarvoInterface::StopSampling();
    return stopped;
}

// ---- Stream ----

void Kv300Interface::PollForData()
{
    if (m_driver == nullptr)
        return;
    int count = 0;
    if (!m_driver->ReadSamples(Parser().FreeSpace(), Parser().FreeCount(), &count))
        ReportLostStream("Kv300 driver overflow error");
    AcceptStream(count);
}

void Kv300Interface::OnDigitalValues(int channel, const std::int16_t* raws, int samples)
{
    for (int sample = 0; sample < samples; ++sample)
        OlderInterfaceSupport::DeliverInt16(SensorOn(channel), raws[sample], IsSingleReading());
}

void Kv300Interface::OnInputsChanged(unsigned changed, unsigned state, double seconds)
{
    ReportEdges(changed, state, seconds, 0x3, kKv300FirstDigitalChannel);
}

void Kv300Interface::OnCount(unsigned, std::uint16_t count)
{
    OlderInterfaceSupport::DeliverInt32(SensorOn(kKv300FirstDigitalChannel), count, IsSingleReading());
}

void Kv300Interface::OnOverflowMarker()
{
    OnStreamLost(m_analogChannels, "Kv300 hardware overflow error");
}

// ---- Single readings and rates ----

MacroSamplePair Kv300Interface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    return {0.0, ReadMeasurementNow(measurement)};
}

double Kv300Interface::ReadMeasurementNow(QuarvoMeasurement* measurement)
{
    if (measurement == nullptr || m_driver == nullptr)
        return 0.0;
    SendSetup();
    m_driver->RequestReading();
    LinkPause::For(kKv300ReadingSettleMs);
    SetSingleReading(true);
    PollForData();
    SetSingleReading(false);
    return measurement->GetCurrentValue();
}

double Kv300Interface::LimitSampleRate(const Drosk::ISensor* sensor, double period, bool)
{
    if (OwnSensor(sensor) == nullptr)
        return 0.0;
    return OlderInterfaceSupport::WholeMicroseconds(
        ClampPeriod(period, kKv300ShortestPeriod, kKv300ShortestPeriodTwoAnalog));
}

bool Kv300Interface::SharesRate(const QuarvoSensor& sensor) const
{
    return sensor.IsDigitalCounter() || Datasheets().IsSensorInGroup(sensor.GetId(), kKv300VoltageRangeGroup);
}

bool Kv300Interface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    if (channelIndex >= 0 && channelIndex <= 2)
        AppendSensorGroup(OlderSensorIds::kAnalogSensorGroup, sensors);
    else if (channelIndex == 3 || channelIndex == 4)
        AppendSensorGroup(OlderSensorIds::kDigitalSensorGroup, sensors);
    return true;
}

std::vector<Drosk::ISensor*> Kv300Interface::GetRateLinkedSensors(const Drosk::ISensor* sensor)
{
    std::vector<Drosk::ISensor*> linked;
    const QuarvoSensor* own = OwnSensor(sensor);
    if (own == nullptr || !SharesRate(*own))
        return linked;
    for (int channel = 0; channel < kKv300ChannelCount; ++channel) {
        QuarvoSensor* other = SensorOn(channel);
        if (other != nullptr && other != own && SharesRate(*other) &&
            std::find(linked.begin(), linked.end(), other) == linked.end())
            linked.push_back(other);
    }
    return linked;
}
