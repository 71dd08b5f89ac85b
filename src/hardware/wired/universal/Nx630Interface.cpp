/*
 * Connects the universal interface to the rest of the program: it calibrates the device on attach,
 * follows what is plugged in and passes commands through to the sensors. PollForConnections drives
 * the presence side by comparing the port states with those in m_portStates and handing each
 * change to OnPresenceChanged or OnRearPortChanged, which update channels and raise events. The
 * channel map supplies the model's numbering, and device traffic goes through m_driver. The
 * expansion channels depend on two pieces of state together, the m_expansionActive flag and the
 * rear port's bit in m_portStates.
 */
#include "hardware/wired/universal/Nx630Interface.h"

#include "core/support/XmlAttributes.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/sensorbus/digital/DigitalTransition.h"
#include "hardware/wired/universal/Nx630Calibration.h"
#include "hardware/wired/universal/Nx630Parameters.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include <cstring>

namespace {

constexpr int Nx630RearPortBit = 12;
constexpr int Nx630DatasheetTries = 5;
constexpr int Nx630MinDatasheetSize = 10;
constexpr int Nx630MaxDatasheetSize = 8192;
constexpr int Nx630DigitalOutputDCLimit = 5;
// The datasheet sensor groups offered on the smart-sensor ports, on the
// analog inputs and on the digital ports.
constexpr int Nx630PortSensorGroup = 1;
constexpr int Nx630AnalogSensorGroup = 6;
constexpr int Nx630DigitalSensorGroup = 8;

const QString Nx630ExpansionPortAttribute = QStringLiteral("ExpansionPortIsActive");

}  // namespace

// The type fixes the channel map for the object's lifetime. m_rotaryCounts gets one entry per
// digital channel, 34 - 23 + 1 = 12 on the larger model and 2 on the smaller, so its index is the
// channel minus digital.first.
Nx630Interface::Nx630Interface(int type, InterfaceEnvironment environment, Nx630Pause& pause)
    : QuarvoInterface(type, environment),
      m_pause(pause),
      m_driver(std::make_unique<Nx630Driver>(pause)),
      m_map(Nx630ChannelMap::Of(type == LargerType)),
      m_pairScratch(Nx630BlockReader::MaxPayload),
      m_rotaryCounts(std::size_t(m_map.digital.last - m_map.digital.first + 1), 0)
{
    LoadInterfaceDatasheet(type);
    m_heldSensors.reserve(GetChannelList().size());
    for (int channel = m_map.digital.first; channel <= m_map.digital.last; ++channel) {
        const QuarvoInterfaceChannel* own = GetChannel(channel);
        if (own && own->GetOutput())
            own->GetOutput()->SetDCLimit(Nx630DigitalOutputDCLimit);
    }
}

Nx630Interface::~Nx630Interface()
{
    // The outputs are set to 0 through this class's own setters.
    ReleaseChannels();
    // Detached after the release, because setting the outputs to 0 still needs the device.
    m_driver->SetUsbDriver(nullptr);
}

QuarvoSensor* Nx630Interface::SensorOn(int channel) const
{
    const QuarvoInterfaceChannel* own = GetChannel(channel);
    return own ? own->GetSensor() : nullptr;
}

// Null without hardware and also when the current frame mode is of another type, so callers must
// check the result.
QuarvoTriggerState* Nx630Interface::TriggerState() const
{
    return Hardware() ? dynamic_cast<QuarvoTriggerState*>(Hardware()->GetFrameMode()) : nullptr;
}

// ---- Attach and calibration ----

bool Nx630Interface::AttachUsbDriver(UsbDriver* driver)
{
    // Also done for null, so that detaching releases the previous device before the early return.
    m_driver->SetUsbDriver(driver);
    if (!driver)
        return false;
    SetSubType(driver->GetProductId());
    SetProductId(driver->GetProductId());
    // Forgetting the old states makes the next poll treat everything plugged in as newly
    // connected, so its sensors are read from this device.
    m_portStates = 0;
    int major = 0, minor = 0, build = 0;
    m_driver->GetFirmwareVersion(major, minor, build);
    // A stream that may still run is stopped and sampling is reset before the calibration takes
    // its readings.
    m_driver->StopStream();
    m_driver->ResetSampling();
    const bool calibrated = Calibrate();
    // Runs even when the calibration failed: the outputs are enabled and the device stays
    // attached, and only the return value tells of the failure.
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        if (!channel || !channel->GetOutput())
            continue;
        const int index = channel->GetIndex();
        if (m_map.outputs.Contains(index) || m_map.digital.Contains(index))
            SetOutputEnabled(channel->GetOutput());
    }
    return calibrated;
}

bool Nx630Interface::Calibrate()
{
    return m_map.larger ? CalibrateLarger() : CalibrateSmaller();
}

bool Nx630Interface::CalibrateLarger()
{
    std::array<std::uint8_t, Nx630Driver::StatusBlockSize> status{};
    std::uint8_t reference[2] = {};
    int count = 0;
    // Channel 15 gives the reference reading, which needs both of its bytes. The test gain and
    // offsets are stored only after both reads succeed, so a failure leaves the earlier values in
    // place.
    if (!m_driver->ReadStatusBlock(status) || !m_driver->ReadChannel(15, reference, 2, count) || count < 2) {
        qWarning("Nx630 Calibration failed");
        return false;
    }
    const Nx630Calibration::LargerResult result =
        Nx630Calibration::CalibrateLarger(status.data(), reference[0] | reference[1] << 8);
    m_testGain = result.testGain;
    m_adcOffsets = result.adcOffsets;
    return true;
}

bool Nx630Interface::CalibrateSmaller()
{
    std::array<std::uint8_t, Nx630Driver::CalibrationRecordSize> record{};
    if (!m_driver->ReadCalibrationBlock(record)) {
        qWarning("Failed to read 460 calibration data");
        return false;
    }
    Nx630Calibration::SmallerResult result;
    if (!Nx630Calibration::DecodeSmaller(record, result))
        return false;
    // Reached only with decoded offsets within the limit, so a bad record leaves the earlier ones
    // untouched.
    m_adcOffsets = {result.mux0, result.mux1};
    m_outputCurrentOffset = result.outputCurrent;
    // The step through a signed integer keeps negative offsets: -0.0625 V becomes -62,500 and is
    // sent as 0xFFFF0BDC. A direct conversion of a negative double to an unsigned type would be
    // undefined.
    const std::uint32_t microvolts = std::uint32_t(std::int32_t(result.outputVoltage * 1e6));
    // A failed write is logged but doesn't fail the calibration, since the input offsets are
    // already in use.
    if (!m_driver->SetParameter(m_map.outputs.first, Nx630Parameter::OutputOffsetCalibration, microvolts))
        qWarning("Failed to write 460 Vout calibration offset voltage");
    return true;
}

// ---- Presence ----

void Nx630Interface::PollForConnections()
{
    if (!GetUsbDriver())
        return;
    const std::uint32_t states = m_driver->GetPortStates();
    // A set bit marks a difference in either direction. From 0x003 to 0x012 this gives 0x011: bit
    // 0 went away and bit 4 appeared, while bit 1 is left alone.
    std::uint32_t changed = states ^ m_portStates;
    // Stored before the handlers run, because SetExpansionPortActive and IsChannelUsable look up
    // the rear port's bit here.
    m_portStates = states;
    for (int bit = 0; bit <= Nx630RearPortBit; ++bit) {
        if (!(changed & (1u << bit)))
            continue;
        const bool present = (states & (1u << bit)) != 0;
        // The rear port has no channel of its own, so it is handled before the map is asked, which
        // knows only bits 0 to 11.
        if (bit == Nx630RearPortBit) {
            OnRearPortChanged(present);
            continue;
        }
        const int channel = m_map.ChannelOfPresenceBit(bit);
        // Also guards OnPresenceChanged, which uses the channel without checking it.
        if (channel < 0 || !GetChannel(channel))
            continue;
        bool rescan = false;
        OnPresenceChanged(channel, present, rescan);
        // The user was asked about a sensor meanwhile: whatever is present
        // now is looked at again.
        if (rescan)
            changed = states;
    }
    // Done on each poll for the sensors on the ports, whether or not a presence bit changed.
    for (int port = m_map.ports.first; port <= m_map.ports.last; ++port) {
        if (QuarvoSensor* sensor = SensorOn(port))
            sensor->UpdateMeasurementMask();
    }
    if (m_map.larger) {
        const bool overcurrent = m_driver->GetOvercurrent();
        QuarvoOutput* output = GetChannel(m_map.outputs.first) ? GetChannel(m_map.outputs.first)->GetOutput() : nullptr;
        // The event is raised on a change, not on every poll with an overcurrent. The new state is
        // remembered even if there is no output to report it on.
        if (overcurrent != m_lastOvercurrent) {
            m_lastOvercurrent = overcurrent;
            if (output) {
                Drosk::OvercurrentChangedEventArgs args(overcurrent);
                output->OvercurrentChanged.Raise(*output, args);
            }
        }
    }
}

// Updates the plugged state first, then the digital timing and the events, and only then adds or
// removes the sensor. The channel must exist.
void Nx630Interface::OnPresenceChanged(int channel, bool present, bool& rescan)
{
    QuarvoInterfaceChannel* own = GetChannel(channel);
    own->SetPlugged(present);
    if (IDigitalTimingService* service = FindDigitalTimingService(Hardware()))
        service->UpdateDigitalChannels();
    if (own->GetKind() == QuarvoInterfaceChannel::JxDigitalKind && own->GetSensor())
        own->GetSensor()->RaiseMeasurementAvailability();
    // Must come before RemoveSensorAt, so that the disconnect event can still carry the sensor.
    RaiseChannelEvents(channel, present);
    // Digital ports lie above the analog inputs on both models (23 to 26 over 14, and 6 to 7 over
    // 5). They stop here, with no id read and no sensor removed.
    if (channel > m_map.analogInputs.last)
        return;
    if (!present) {
        RemoveSensorAt(channel);
        return;
    }
    m_pause.Pause(100);
    // Takes a while, as it needs four equal readings. It gives 0 when they don't come, and that 0
    // is passed on too.
    const int sensorId = m_driver->ReadSensorId(channel);
    ReadSensorDatasheet(channel, sensorId, rescan, false, true);
}

// The sensor's event, if the channel holds one, precedes the channel's own. Without hardware
// nothing is raised.
void Nx630Interface::RaiseChannelEvents(int channel, bool connected)
{
    Drosk::IDrosk* hardware = Hardware();
    QuarvoInterfaceChannel* own = GetChannel(channel);
    if (!hardware || !own)
        return;
    if (QuarvoSensor* sensor = own->GetSensor()) {
        Drosk::SensorEventArgs args(sensor);
        (connected ? hardware->SensorConnected : hardware->SensorDisconnected).Raise(*hardware, args);
    }
    Drosk::ChannelEventArgs args(own);
    (connected ? hardware->ChannelConnected : hardware->ChannelDisconnected).Raise(*hardware, args);
}

void Nx630Interface::OnRearPortChanged(bool present)
{
    // An arriving accessory is read until its id is stable, as the id decides what follows. On
    // removal one exchange is enough, because the id is only logged.
    const int id = present ? m_driver->ReadRearPanelID() : m_driver->ReadRearPanelIDOnce();
    qInfo("Detected 630 rear port accessory: id=0x%04x", unsigned(id) & 0xFFFF);
    Drosk::IDrosk* hardware = Hardware();
    if (present && id == ExpansionAccessoryId) {
        // The flag can already be set, for example from loaded settings. Then only the event is
        // raised; otherwise SetExpansionPortActive sets the flag and raises it.
        if (m_expansionActive) {
            if (hardware) {
                Drosk::ExpansionPortActivatedEventArgs args(this, true, true);
                hardware->ExpansionPortActivated.Raise(*hardware, args);
            }
        } else {
            SetExpansionPortActive(true);
        }
        RaiseExpansionChannelEvents(true);
    } else if (!present && m_expansionActive) {
        // Cleared before the events, so a listener that calls IsChannelUsable already gets the new
        // answer.
        m_expansionActive = false;
        if (hardware) {
            Drosk::ExpansionPortActivatedEventArgs args(this, false, false);
            hardware->ExpansionPortActivated.Raise(*hardware, args);
        }
        RaiseExpansionChannelEvents(false);
    }
}

void Nx630Interface::RaiseExpansionChannelEvents(bool connected)
{
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        // Expansion channels without a sensor are passed over, and on the smaller model no channel
        // qualifies.
        if (channel && channel->GetSensor() && m_map.IsExpansionChannel(channel->GetIndex()))
            RaiseChannelEvents(channel->GetIndex(), connected);
    }
}

bool Nx630Interface::HasExpansionAccessory() const
{
    // Asks the device anew with a single exchange, but takes the presence bit from the last poll;
    // both must agree.
    return m_driver->ReadRearPanelIDOnce() == ExpansionAccessoryId && (m_portStates & (1u << Nx630RearPortBit));
}

// Raises the event on every call, even if the flag already had this value. The last argument tells
// whether the rear port was occupied at the last poll.
void Nx630Interface::SetExpansionPortActive(bool active)
{
    m_expansionActive = active;
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::ExpansionPortActivatedEventArgs args(this, active, (m_portStates & (1u << Nx630RearPortBit)) != 0);
        hardware->ExpansionPortActivated.Raise(*hardware, args);
    }
}

bool Nx630Interface::IsChannelUsable(const Drosk::IInterfaceChannel* channel) const
{
    // The restriction applies only to an expansion channel that holds a sensor; a null channel
    // counts as usable.
    if (!channel || !m_map.IsExpansionChannel(channel->GetIndex()) || !channel->GetSensor())
        return true;
    return m_expansionActive && (m_portStates & (1u << Nx630RearPortBit));
}

bool Nx630Interface::CanAttachSensor(int channelIndex, int, bool&)
{
    if (!m_map.gainInputs.Contains(channelIndex))
        return true;
    // A gain input takes no sensor while any fast channel holds one: on the larger model a sensor
    // on 41 to 51 blocks all of 4 to 7, not just the input it stands for.
    for (int fast = m_map.fast.first; fast <= m_map.fast.last; ++fast) {
        if (SensorOn(fast))
            return false;
    }
    return true;
}

bool Nx630Interface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    // A built-in sensor is the only choice on its channel, so this test precedes the groups.
    // Channel 8 of the larger model, for instance, is an analog input but offers just its built-in
    // sensor.
    if (const int builtIn = m_map.BuiltInSensorId(channelIndex)) {
        AppendDatasheetSensor(builtIn, sensors);
        return true;
    }
    const QuarvoSensor* held = SensorOn(channelIndex);
    // A plain analog sensor already on the channel brings up the analog group even on a
    // smart-sensor port, which is why this comes before the ports test.
    if ((held && held->IsPlainAnalogSensor()) || m_map.gainInputs.Contains(channelIndex))
        AppendSensorGroup(Nx630AnalogSensorGroup, sensors);
    else if (m_map.ports.Contains(channelIndex))
        AppendSensorGroup(Nx630PortSensorGroup, sensors);
    else if (m_map.digitalPorts.Contains(channelIndex))
        AppendSensorGroup(Nx630DigitalSensorGroup, sensors);
    // True even when nothing was added, so callers must look at the list itself.
    return true;
}

// Finds the other sensors in the analog input range, leaving out the given one. The list is empty
// when the sensor is on no channel or on one outside that range. The sensor must be a
// QuarvoSensor, as the cast doesn't check it.
std::vector<Drosk::ISensor*> Nx630Interface::GetRateLinkedSensors(const Drosk::ISensor* sensor)
{
    std::vector<Drosk::ISensor*> linked;
    const QuarvoInterfaceChannel* own = FindChannelOfSensor(static_cast<const QuarvoSensor*>(sensor));
    if (!own || !m_map.analogInputs.Contains(own->GetIndex()))
        return linked;
    for (int channel = m_map.analogInputs.first; channel <= m_map.analogInputs.last; ++channel) {
        QuarvoSensor* other = SensorOn(channel);
        if (other && other != sensor)
            linked.push_back(other);
    }
    return linked;
}

bool Nx630Interface::LoadSettings(const QDomElement& element)
{
    bool active = false;
    // Without a readable attribute the current flag stays. It is set directly, so loading raises
    // no event here.
    if (ReadBoolAttribute(element, Nx630ExpansionPortAttribute, active))
        m_expansionActive = active;
    return QuarvoInterface::LoadSettings(element);
}

bool Nx630Interface::SaveSettings(QDomElement& element)
{
    WriteBoolAttribute(element, Nx630ExpansionPortAttribute, m_expansionActive);
    return QuarvoInterface::SaveSettings(element);
}

// ---- Sensor pass-through ----

bool Nx630Interface::ApplySensorCommand(int port, std::initializer_list<std::uint8_t> bytes)
{
    return m_driver->SensorCommand(port, bytes.begin(), int(bytes.size()));
}

// Returns the state of the sensor's probe, or -1 when there is no channel, no usable read size or
// no answer.
int Nx630Interface::GetProbeState(const QuarvoSensor* sensor) const
{
    const QuarvoInterfaceChannel* own = FindChannelOfSensor(sensor);
    if (!sensor || !own)
        return -1;
    const int port = own->GetIndex();
    const bool twoBitState = sensor->GetId() == 1128 || sensor->GetId() == 1129;
    // This sensor is first read through its channel, where the state is in bits 4 and 5 of the
    // first byte: 0x25 gives 2. If fewer than 7 bytes come, the command below is tried instead.
    if (sensor->GetId() == 1128) {
        std::uint8_t bytes[7] = {};
        int count = 0;
        if (m_driver->ReadChannel(port, bytes, 7, count) && count >= 7)
            return (bytes[0] >> 4) & 0x03;
    }
    // Keeps the reply within the 64 bytes of answer.
    const int size = sensor->GetMaskReadSize();
    if (size <= 0 || size > 64)
        return -1;
    const std::uint8_t command = 0x40;
    std::uint8_t answer[64] = {};
    if (!m_driver->SensorCommand(port, &command, 1) || !m_driver->SensorResponse(port, answer, size))
        return -1;
    // The two sensors with a two-bit state use the same bits as above; for others the whole first
    // byte is the state.
    return twoBitState ? (answer[0] >> 4) & 0x03 : answer[0];
}

bool Nx630Interface::ReadFactoryCalibration(int channelIndex, int count, std::vector<double>& values)
{
    const int bytes = 16 * count;
    // The command carries the length in one byte, so a count of 15 (240 bytes) still fits and 16
    // (256 bytes) is refused.
    if (count <= 0 || bytes > 255)
        return false;
    std::vector<std::uint8_t> data(std::size_t(bytes), 0);
    // The command announces the length and the response must deliver exactly that many bytes. On
    // failure values is left as it was.
    if (!ApplySensorCommand(channelIndex, {0xCB, 0x01, std::uint8_t(bytes), 0x00}) ||
        !m_driver->SensorResponse(channelIndex, data.data(), bytes)) {
        qWarning("Failed to read factory calibration data from the sensor\n");
        return false;
    }
    const QuarvoSensor* sensor = SensorOn(channelIndex);
    // This sensor stores one double at the start instead of fixed-point words. At least 16 bytes
    // were read, so the 8 copied here are present.
    if (sensor && sensor->GetId() == 266) {
        double value = 0.0;
        std::memcpy(&value, data.data(), sizeof value);
        values.push_back(value);
        return true;
    }
    // Every 16 bytes yield four values, each a fixed-point number with 16 fraction bits: the word
    // 98,304 gives 1.5. They are appended, so earlier contents of values stay.
    for (int offset = 0; offset + 4 <= bytes; offset += 4)
        values.push_back(double(Nx630BlockReader::Word(data.data() + offset)) / 65536.0);
    return true;
}

// Each attempt starts over with the header, whichever step failed, and every retry first waits 100
// ms. After five attempts the result is false.
bool Nx630Interface::FetchDatasheetFromSensor(int channelIndex, QDomElement& element)
{
    for (int attempt = 0; attempt < Nx630DatasheetTries; ++attempt) {
        if (attempt > 0)
            m_pause.Pause(100);
        std::uint8_t header[8] = {};
        if (!m_driver->ReadDatasheet(channelIndex, header, 8)) {
            qWarning("Failed to read the sensor id and data sheet size.");
            continue;
        }
        // The size is the sum of two little-endian lengths: bytes 4 to 7 of 0x00, 0x01, 0x40, 0x00
        // give 64 + 256 = 320. The limits keep a garbled header from causing a huge or useless
        // read.
        const int size = (header[6] | header[7] << 8) + (header[4] | header[5] << 8);
        if (size < Nx630MinDatasheetSize || size > Nx630MaxDatasheetSize) {
            qWarning("Invalid DS header info");
            continue;
        }
        // The second read starts from the beginning again, so raw includes the 8 header bytes.
        QByteArray raw(size, 0);
        if (!m_driver->ReadDatasheet(channelIndex, reinterpret_cast<std::uint8_t*>(raw.data()), size)) {
            qWarning("Failed to read the sensor data sheet.");
            continue;
        }
        if (!Datasheets().ImportRawDatasheet(QString(), raw, element)) {
            qWarning("Failed to parse the sensor data sheet.");
            continue;
        }
        return true;
    }
    return false;
}

bool Nx630Interface::WriteExpansionChannelValue(int channelIndex, double value)
{
    if (!m_map.gainInputs.Contains(channelIndex))
        return false;
    // The fraction is cut off and negative values become two's complement: -1.5 turns into -1 and
    // is sent as 0xFF, 0xFF. Values are expected to fit 16 bits, as the higher ones are dropped.
    const std::uint16_t word = std::uint16_t(int(value));
    const std::uint8_t bytes[2] = {std::uint8_t(word & 0xFF), std::uint8_t(word >> 8)};
    return m_driver->SendRequest02(channelIndex, bytes, 2);
}

bool Nx630Interface::SendSensorCommand(int channelIndex, const quint8*, int)
{
    return ApplySensorCommand(channelIndex, {0x0E});
}

bool Nx630Interface::ReadUserCalibrationBytes(int channelIndex, int count, quint8* buffer)
{
    // The checks run from left to right, so nothing is sent for a bad count or a null buffer, and
    // the response is read only after the command succeeded. A count of 300 is sent as 0x2C, 0x01.
    if (count < 0 || count > 0xFFFF || !buffer ||
        !ApplySensorCommand(channelIndex, {0xCB, 0xC5, std::uint8_t(count & 0xFF), std::uint8_t(count >> 8)}) ||
        !m_driver->SensorResponse(channelIndex, buffer, count)) {
        qWarning("Failed to read user calibration data from the sensor\n");
        return false;
    }
    return true;
}

bool Nx630Interface::WriteUserCalibration(int channelIndex, const quint8* bytes, int count)
{
    // The four command bytes in front must fit in the same request of at most 65,535 bytes. A null
    // pointer is accepted only when there is nothing to write.
    if (count < 0 || count > 0xFFFF - 4 || (!bytes && count > 0)) {
        qWarning("Failed to write user calibration data from the sensor\n");
        return false;
    }
    std::vector<std::uint8_t> command{0xC3, 0xC5, std::uint8_t(count & 0xFF), std::uint8_t(count >> 8)};
    command.insert(command.end(), bytes, bytes + count);
    if (!m_driver->SensorCommand(channelIndex, command.data(), int(command.size()))) {
        qWarning("Failed to write user calibration data from the sensor\n");
        return false;
    }
    return true;
}

bool Nx630Interface::ReadSensorBytes(int channelIndex, int count, quint8* buffer)
{
    // Without a device the result is false and no request is made. The response must be exactly
    // count bytes long; a shorter one is a failure.
    return GetUsbDriver() && m_driver->SensorResponse(channelIndex, buffer, count);
}

bool Nx630Interface::WriteSensorBytes(int channelIndex, int count, const quint8* bytes)
{
    return GetUsbDriver() && m_driver->SensorCommand(channelIndex, bytes, count);
}

bool Nx630Interface::SetSensorParameter(int channelIndex, int, double value)
{
    // The command is sent only when the channel holds a sensor. The value is converted as in
    // WriteExpansionChannelValue, so 2.9 is sent as 2.
    if (!SensorOn(channelIndex))
        return false;
    const std::uint16_t word = std::uint16_t(int(value));
    return ApplySensorCommand(channelIndex, {0x09, std::uint8_t(word & 0xFF), std::uint8_t(word >> 8)});
}
