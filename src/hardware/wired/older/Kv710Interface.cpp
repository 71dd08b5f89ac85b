/*
 * Drives the device through a replaceable Kv710Driver and does nothing on the link while there is
 * none. A run goes through PrepareSampling, which resets the sensors and sends a configuration
 * built from the channels, then StartSampling, repeated PollForData and StopSampling. Polled bytes
 * go into the parser, whose results come back through the On... sink methods and end in the
 * sensors. m_configuration ties these together: the parser's entries and the sink methods' view of
 * the channels both come from it. Single readings send their own block, and the generator methods
 * act only on the output of channel 9.
 */
#include "hardware/wired/older/Kv710Interface.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

#include "core/events/ZDelegate.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/older/Kv710SerialDriver.h"
#include "hardware/wired/older/Kv710USBDriver.h"
#include "hardware/wired/older/OlderInterfaceSupport.h"
#include "hardware/wired/older/OlderSensorIds.h"

namespace {

using SensorDelegate = ZTwoArgDelegate<Kv710Interface, Kv710Interface, Drosk::IDrosk&, Drosk::SensorEventArgs&>;

constexpr int kKv710ConfigurationTries = 3;
constexpr int kKv710VoltageRangeGroup = OlderSensorIds::kAnalogSensorGroup;
constexpr int kKv710SharedRateGroup = 17;
constexpr double kKv710ShortestPeriod = 4e-6;
constexpr double kKv710ShortestPeriodTwoAnalog = 10e-6;
constexpr double kKv710PairedTimerPeriod = 0.025;

// The fifth byte of both blocks equals Kv710Configuration::kBlockSize, the length of the data
// phase that goes with them; the two must change together.
const Kv710Driver::Cdb kConfigurationCdb{Kv710Driver::kWriteConfiguration, 0x80, 0, 0, 32, 0};
const Kv710Driver::Cdb kSingleReadingCdb{Kv710Driver::kReadData, 0x20, 0, 0, 32, 0};

}  // namespace

Kv710Interface::Kv710Interface(InterfaceEnvironment environment)
    : OlderInterface(kType, QStringLiteral("Kv710"), environment)
{
    if (Drosk::IDrosk* hardware = Hardware()) {
        hardware->SensorAdded.AddHandler(SensorDelegate(this, &Kv710Interface::OnSensorAdded));
        hardware->SensorRemoved.AddHandler(SensorDelegate(this, &Kv710Interface::OnSensorRemoved));
    }
}

Kv710Interface::~Kv710Interface()
{
    ReleaseChannels();
}

void Kv710Interface::ReplaceDriver(std::unique_ptr<Kv710Driver> driver)
{
    // The assignment destroys the previous driver, so pointers obtained from GetDriver are invalid
    // afterwards. A null driver leaves the interface without a link.
    m_driver = std::move(driver);
    SetSubType(0);
}

bool Kv710Interface::AttachUsbDriver(UsbDriver* driver)
{
    // A null argument detaches the link, and that also counts as success. A USB driver replaces a
    // serial one and the other way round, as both share m_driver.
    ReplaceDriver(driver != nullptr ? std::make_unique<Kv710USBDriver>(driver) : nullptr);
    return true;
}

bool Kv710Interface::AttachSerialPort(ISerialPort* port)
{
    ReplaceDriver(port != nullptr ? std::make_unique<Kv710SerialDriver>(port) : nullptr);
    return true;
}

bool Kv710Interface::ConnectToHardware(const QString&)
{
    return m_driver != nullptr && m_driver->Probe();
}

QVector<Drosk::IOutput*> Kv710Interface::GetOutputs() const
{
    QVector<Drosk::IOutput*> outputs;
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        if (channel->GetOutput() != nullptr)
            outputs.append(channel->GetOutput());
    }
    return outputs;
}

QuarvoOutput* Kv710Interface::GeneratorOutput() const
{
    // Null when channel 9 does not exist or has no output. The output methods compare their
    // argument with this pointer, so an output of another interface is refused.
    const QuarvoInterfaceChannel* channel = GetChannel(kOutputChannel);
    return channel != nullptr ? channel->GetOutput() : nullptr;
}

bool Kv710Interface::HasHighVoltageSensor() const
{
    // Only channels 0 to 2 count here; the answer decides whether SetOutputAmplitude halves the
    // voltage.
    for (int channel = 0; channel <= 2; ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        if (sensor != nullptr && sensor->GetId() == OlderSensorIds::kHighVoltage)
            return true;
    }
    return false;
}

// ---- Sampling ----

Kv710Configuration::Input Kv710Interface::DescribeChannels() const
{
    Kv710Configuration::Input input;
    for (int channel = 0; channel < Kv710Configuration::kSensorChannels; ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        if (sensor == nullptr)
            continue;
        // The sensor's address serves as the key, so a sensor that occupies two channels shows up
        // with equal keys in both slots.
        input.channels[std::size_t(channel)] = {sensor,
                                                sensor->GetId(),
                                                sensor->GetGain(),
                                                sensor->GetSampleRate(true),
                                                sensor->IsDigitalCounter(),
                                                sensor->GetSensorResolution()};
    }
    input.customTimers = HasCustomTimers();
    // Without a trigger measurement the trigger keeps its defaults, with a null sensor key.
    if (const QuarvoTriggerState* trigger = OlderInterfaceSupport::TriggerState(Hardware());
        trigger != nullptr && trigger->triggerMeasurement != nullptr) {
        input.trigger.frameMode = trigger->frameMode;
        input.trigger.sensorKey = trigger->triggerMeasurement->GetSensor();
        input.trigger.level = trigger->triggerLevel;
        input.trigger.linear =
            OlderInterfaceSupport::LinearChain(trigger->triggerMeasurement, input.trigger.gain, input.trigger.offset);
    }
    return input;
}

bool Kv710Interface::SendConfiguration()
{
    QuarvoTriggerState* trigger = OlderInterfaceSupport::TriggerState(Hardware());
    // Cleared before building, so that arming from an earlier run cannot outlast a configuration
    // that is invalid or has no armed trigger.
    if (trigger != nullptr)
        trigger->hardwareTriggerArmed = false;
    m_configuration = Kv710Configuration::Build(DescribeChannels());
    // Parser entries and device block come from the same result; sending one without the other
    // would make the parser read records by the wrong layout. The entries are set even when the
    // result turns out invalid.
    Parser().SetEntries(m_configuration.streamEntries);
    if (!m_configuration.valid) {
        qDebug().noquote() << QStringLiteral("Kv710Interface::PrepareSampling: too many analog entries");
        return false;
    }
    if (trigger != nullptr && m_configuration.triggerArmed)
        trigger->hardwareTriggerArmed = true;
    // ExecuteCommand takes a non-const pointer, so a copy is sent and the stored configuration
    // stays as built.
    Kv710Configuration::Block block = m_configuration.block;
    // The first accepted attempt ends the loop; after three refusals the preparation fails.
    for (int attempt = 0; attempt < kKv710ConfigurationTries; ++attempt) {
        if (m_driver->ExecuteCommand(kConfigurationCdb, true, block.data(), int(block.size()), nullptr, 0))
            return true;
    }
    return false;
}

bool Kv710Interface::PrepareSampling()
{
    if (m_driver == nullptr)
        return false;
    SwitchAutoOutputs(kOutputChannel, kOutputChannel, true);
    // Sensors are zeroed and reset before SendConfiguration describes them, so the block is built
    // from their state at the start of the run.
    for (int channel = 0; channel < Kv710Configuration::kSensorChannels; ++channel) {
        QuarvoSensor* sensor = SensorOn(channel);
        if (sensor == nullptr)
            continue;
        if (sensor->GetZeroOnStart())
            sensor->Zero();
        sensor->ResetForStart();
        if (channel >= Kv710Configuration::kFirstDigitalChannel && OlderSensorIds::IsPairedInput(sensor->GetId())) {
            // Its first sample is delivered.
            sensor->SetSampleIndex(1);
            // A paired input takes two digital channels. Skipping the second keeps the same sensor
            // from being reset again after its sample index was set: with one on channel 5, the
            // loop goes on at channel 7.
            ++channel;
        }
    }
    return SendConfiguration();
}

bool Kv710Interface::StartSampling(quint32)
{
    if (m_driver == nullptr)
        return false;
    // The parser restarts before the command goes out, because records may arrive as soon as the
    // device accepts it.
    Parser().Restart();
    return m_driver->ExecuteCommand({Kv710Driver::kStartStreaming, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0);
}

bool Kv710Interface::StopSampling()
{
    if (m_driver == nullptr)
        return false;
    // The result is only kept for the return value: outputs are switched off and the base class is
    // stopped even when the device refuses the command.
    const bool stopped =
        m_driver->ExecuteCommand({Kv710Driver::kStopStreaming, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0);
    SwitchAutoOutputs(kOutputChannel, kOutputChannel, false);
    QuarvoInterface::StopSampling();
    return stopped;
}

void Kv710Interface::PollForData()
{
    if (m_driver == nullptr)
        return;
    int count = 0;
    // The driver writes straight into the parser's buffer, and FreeCount bounds the read. The
    // count starts at 0, so a read that reports nothing hands no bytes on.
    m_driver->ReadSamples(Parser().FreeSpace(), Parser().FreeCount(), &count);
    AcceptStream(count);
}

void Kv710Interface::OnDigitalValues(int channel, const std::int16_t* raws, int samples)
{
    // With sample index 0, raws 7 and 9 make 7 the origin and deliver 9. For a paired input
    // PrepareSampling has already set the index to 1, so both are delivered. The sensor is looked
    // up again for each sample.
    for (int sample = 0; sample < samples; ++sample) {
        QuarvoSensor* sensor = SensorOn(channel);
        if (sensor == nullptr)
            continue;
        // The first value after the start only sets the count's origin.
        if (sensor->GetSampleIndex() == 0)
            sensor->SetSampleIndex(1);
        else
            OlderInterfaceSupport::DeliverInt16(sensor, raws[sample], IsSingleReading());
    }
}

void Kv710Interface::OnInputsChanged(unsigned changed, unsigned state, double seconds)
{
    // Builds the mask of inputs in edge mode, where bit 0 stands for channel 5. Edge mode on
    // inputs 0 and 2 gives binary 101; changes on inputs in other modes are left out of the
    // report.
    unsigned reporting = 0;
    for (int input = 0; input < 4; ++input) {
        if (m_configuration.modes[std::size_t(input)] == Kv710Configuration::kEdges)
            reporting |= 1u << input;
    }
    ReportEdges(changed, state, seconds, reporting, Kv710Configuration::kFirstDigitalChannel);
}

void Kv710Interface::OnCount(unsigned selector, std::uint16_t count)
{
    // The highest of the three low bits wins: selector 4 or 6 means channel 7, 3 means channel 6
    // and 1 means channel 5. With none of them set, as in 8, the count is dropped.
    const int channel = (selector & 4) != 0 ? 7 : (selector & 2) != 0 ? 6 : (selector & 1) != 0 ? 5 : -1;
    if (channel >= 0)
        OlderInterfaceSupport::DeliverInt32(SensorOn(channel), count, IsSingleReading());
}

void Kv710Interface::OnOverflowMarker()
{
    std::vector<int> analogChannels;
    // The analog channels are taken from the last built configuration, which is the one the
    // parser's entries came from.
    for (const Kv710Configuration::AnalogEntry& entry : m_configuration.analogEntries)
        analogChannels.push_back(entry.channel);
    OnStreamLost(analogChannels, "Kv710 hardware overflow error");
}

// ---- Single readings ----

MacroSamplePair Kv710Interface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    return {0.0, ReadMeasurementNow(measurement)};
}

double Kv710Interface::ReadMeasurementNow(QuarvoMeasurement* measurement)
{
    // Sends a one-channel configuration, reads one reply, delivers it to the sensor and returns
    // what the measurement then holds. Every failure gives 0, so a caller cannot tell it from a
    // measured 0.
    QuarvoSensor* sensor = measurement != nullptr ? measurement->GetSensor() : nullptr;
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    if (m_driver == nullptr || channel == nullptr)
        return 0.0;
    const int index = channel->GetIndex();
    Kv710Configuration::Block block;
    // Period, counting and resolution stay at zero or false; only the sensor's identity and gain
    // are passed on for a single reading.
    const Kv710Configuration::Slot slot{sensor, sensor->GetId(), sensor->GetGain(), 0.0, false, 0};
    // This goes out with the same command as the sampling configuration, but m_configuration is
    // not updated. PrepareSampling therefore has to run again before the next start.
    if (!Kv710Configuration::BuildSingleReading(index, slot, block) ||
        !m_driver->ExecuteCommand(kConfigurationCdb, true, block.data(), int(block.size()), nullptr, 0))
        return 0.0;
    std::uint8_t reply[Kv710Configuration::kBlockSize] = {};
    int received = 0;
    // Five bytes are the type byte and two 16-bit values, the most that the decoding below
    // touches.
    if (!m_driver->ExecuteCommand(kSingleReadingCdb, false, reply, int(sizeof reply), &received, 0) || received < 5)
        return 0.0;
    // The high four bits select the record type and the low four are ignored.
    switch (reply[0] >> 4) {
    case 0x1: {
        // The values are big-endian and signed; the cast restores the sign, so FF FE becomes -2
        // counts before the division.
        const double values[2] = {std::int16_t(reply[1] << 8 | reply[2]) / OlderStreamParser::kCountsPerVolt,
                                  std::int16_t(reply[3] << 8 | reply[4]) / OlderStreamParser::kCountsPerVolt};
        // Channel 3 delivers both signals, the other channels only the first.
        OlderInterfaceSupport::DeliverDoubles(sensor, values, index == 3 ? 2 : 1, true);
        break;
    }
    case 0x5:
        // Counts are unsigned: FF FE is 65534 here, not -2.
        OlderInterfaceSupport::DeliverInt32(sensor, std::uint16_t(reply[1] << 8 | reply[2]), true);
        break;
    default:
        return 0.0;
    }
    // Read only after the delivery above, so that the measurement can reflect the new sample.
    return measurement->GetCurrentValue();
}

// ---- Rates ----

double Kv710Interface::LimitSampleRate(const Drosk::ISensor* sensor, double period, bool)
{
    const QuarvoSensor* own = OwnSensor(sensor);
    if (own == nullptr)
        return 0.0;
    double limited = ClampPeriod(period, kKv710ShortestPeriod, kKv710ShortestPeriodTwoAnalog);
    const QuarvoSensor* first = SensorOn(5);
    const QuarvoSensor* second = SensorOn(7);
    // The longer minimum holds only when paired timers sit on both 5 and 7 and one of them is
    // being asked about. Then 10 ms becomes 25 ms, while 50 ms stays.
    if (limited < kKv710PairedTimerPeriod && first != nullptr && second != nullptr &&
        first->GetId() == OlderSensorIds::kPairedTimer && second->GetId() == OlderSensorIds::kPairedTimer &&
        (own == first || own == second))
        limited = kKv710PairedTimerPeriod;
    // Rounding comes last, so it covers the limits above as well as the requested period.
    return OlderInterfaceSupport::WholeMicroseconds(limited);
}

bool Kv710Interface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    // Channel 3 gets the two-signal sensor in addition to the analog group, since it also meets
    // the next condition. An index outside 0 to 8 adds nothing and still answers true.
    if (channelIndex == 3)
        AppendDatasheetSensor(OlderSensorIds::kTwoSignal, sensors);
    if (channelIndex >= 0 && channelIndex <= 4)
        AppendSensorGroup(OlderSensorIds::kAnalogSensorGroup, sensors);
    else if (channelIndex >= 5 && channelIndex <= 8)
        AppendSensorGroup(OlderSensorIds::kDigitalSensorGroup, sensors);
    return true;
}

std::vector<Drosk::ISensor*> Kv710Interface::GetRateLinkedSensors(const Drosk::ISensor* sensor)
{
    std::vector<Drosk::ISensor*> linked;
    const QuarvoSensor* own = OwnSensor(sensor);
    if (own == nullptr)
        return linked;
    // Keeps the asking sensor out of its own list and drops repeats, which occur when one sensor
    // sits on two channels.
    const auto add = [&linked, own](QuarvoSensor* other) {
        if (other != nullptr && other != own && std::find(linked.begin(), linked.end(), other) == linked.end())
            linked.push_back(other);
    };
    if (own->GetId() == OlderSensorIds::kPairedTimer) {
        // Stops at the first other paired timer. With the asking one on 5 and 6 and another on 7
        // and 8, channels 5 and 6 add nothing, 7 adds the partner and the loop ends.
        for (int channel = 5; channel <= 8 && linked.empty(); ++channel) {
            QuarvoSensor* other = SensorOn(channel);
            if (other != nullptr && other->GetId() == OlderSensorIds::kPairedTimer)
                add(other);
        }
        return linked;
    }
    const auto sharesRate = [this](const QuarvoSensor& candidate) {
        return Datasheets().IsSensorInGroup(candidate.GetId(), kKv710VoltageRangeGroup) ||
               Datasheets().IsSensorInGroup(candidate.GetId(), kKv710SharedRateGroup);
    };
    if (!sharesRate(*own))
        return linked;
    // The two-signal sensor is linked whatever its groups are; the others must belong to one of
    // the two rate groups.
    for (int channel = 0; channel <= 8; ++channel) {
        QuarvoSensor* other = SensorOn(channel);
        if (other != nullptr && (other->GetId() == OlderSensorIds::kTwoSignal || sharesRate(*other)))
            add(other);
    }
    return linked;
}

// ---- Signal generator ----

bool Kv710Interface::GetOutputStatus(const QuarvoOutput* output, int statusKind, double& value) const
{
    if (output == nullptr || output != GeneratorOutput() || (statusKind != 0 && statusKind != 1))
        return false;
    // Kind 0 answers 1 and kind 1 answers 0; for other kinds value is left untouched.
    value = statusKind == 0 ? 1.0 : 0.0;
    return true;
}

bool Kv710Interface::ApplyFrequencyAndWave(QuarvoOutput& output)
{
    // Callers have already checked m_driver and the output. The waveform is sent only if the
    // frequency was accepted.
    return m_driver->SetOutputFrequency(output.GetFrequency()) && SetOutputWaveType(&output);
}

bool Kv710Interface::SetOutputEnabled(QuarvoOutput* output)
{
    if (m_driver == nullptr || output == nullptr || output != GeneratorOutput())
        return false;
    if (!output->IsEnabled())
        return m_driver->OutputOff();
    // The level goes out before frequency and waveform. For DC it is the whole job, because
    // SetOutputAmplitude then sends the DC level command.
    if (!SetOutputAmplitude(output))
        return false;
    return output->GetWaveType() == QuarvoOutput::DC || ApplyFrequencyAndWave(*output);
}

bool Kv710Interface::SetOutputFrequency(QuarvoOutput* output)
{
    if (m_driver == nullptr || output == nullptr || output != GeneratorOutput())
        return false;
    // A disabled output succeeds without sending anything; its frequency is read from the output
    // again when SetOutputEnabled turns it on.
    return !output->IsEnabled() || ApplyFrequencyAndWave(*output);
}

bool Kv710Interface::SetOutputAmplitude(QuarvoOutput* output)
{
    if (m_driver == nullptr || output == nullptr || output != GeneratorOutput())
        return false;
    if (!output->IsEnabled())
        return true;
    double volts = output->GetDCVoltage();
    // The high-voltage sensor doubles the generator's range.
    if (HasHighVoltageSensor())
        volts /= 2.0;
    // With the sensor attached, 10 V is passed on as 5 V, the driver's full scale, and gives
    // amplitude code 4095.
    return output->GetWaveType() == QuarvoOutput::DC ? m_driver->SetOutputDCLevel(volts)
                                                     : m_driver->SetOutputAmplitude(volts);
}

bool Kv710Interface::SetOutputWaveType(QuarvoOutput* output)
{
    if (m_driver == nullptr || output == nullptr || output != GeneratorOutput())
        return false;
    if (!output->IsEnabled())
        return true;
    const int wave = output->GetWaveType();
    // The device code is the distance from Sine, so Sine is sent as 0. The enum order from Sine to
    // PosRampDown must therefore match the device's numbering.
    if (wave < QuarvoOutput::Sine || wave > QuarvoOutput::PosRampDown)
        return false;
    return m_driver->SetOutputWaveform(wave - QuarvoOutput::Sine);
}

void Kv710Interface::LimitGeneratorVoltage(const Drosk::ISensor* sensor, double limit)
{
    // The handlers are attached in the constructor, so an event may find a channel list that does
    // not yet reach channel 9.
    if (sensor == nullptr || sensor->GetId() != OlderSensorIds::kHighVoltage || GetChannelList().size() <= 9)
        return;
    if (QuarvoOutput* output = GeneratorOutput())
        output->SetVoltageLimit(limit, true);
}

void Kv710Interface::OnSensorAdded(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    // 10 V matches the halving in SetOutputAmplitude: the highest allowed value still fits the
    // driver's 5 V scale.
    LimitGeneratorVoltage(args.sensor, 10.0);
}

void Kv710Interface::OnSensorRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    // Without the sensor voltages are sent unhalved, so the limit returns to 5 V.
    LimitGeneratorVoltage(args.sensor, 5.0);
}
