/*
 * Builds the bench the Nx630 interface tests run on: datasheets, a simulated device with its USB
 * driver, a manager, and a log of the manager's events. The datasheet text goes into a temporary
 * resource folder, the database loads it, and the manager, event log and interface are then made
 * in that order because each needs something made before it. Attaching scripts the device first
 * and then hands the driver to the interface, which calibrates against what was scripted. Stream
 * bytes travel from the device's queue to the reader, and a test polls the interface afterwards.
 * Events come back as short strings in the order they were raised.
 */
#include "hardware/wired/universal/Nx630InterfaceRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace UniversalTestSupport {

namespace {

// The first list that contains the channel decides, so the order of the tests matters if lists
// overlap. A channel in none of them is "Builtin".
QString ChannelType(bool larger, int channel)
{
    const Nx630ChannelMap& map = Nx630ChannelMap::Of(larger);
    if (map.ports.Contains(channel))
        return QStringLiteral("Quadrin");
    if (map.rateAnalog.Contains(channel))
        return QStringLiteral("JxAnalog");
    if (map.digital.Contains(channel))
        return QStringLiteral("JxDigital");
    if (map.outputs.Contains(channel))
        return QStringLiteral("Output");
    return QStringLiteral("Builtin");
}

QString InterfaceElement(int type, bool larger, int channels)
{
    QString text = QStringLiteral("    <Interface ID=\"%1\" NameTag=\"Universal\">\n").arg(type);
    for (int channel = 0; channel < channels; ++channel) {
        const QString kind = ChannelType(larger, channel);
        // OutputType 4 refers to the Output element with ID 4 in UniversalDatasheets, so the two
        // must change together. Other kinds get an empty third argument and no attribute.
        text += QStringLiteral("      <Channel ID=\"%1\" Type=\"%2\"%3/>\n")
                    .arg(channel)
                    .arg(kind, kind == QLatin1String("Output") ? QStringLiteral(" OutputType=\"4\"") : QString());
    }
    return text + QStringLiteral("    </Interface>\n");
}

// Only the first two 32-bit words are set; the other 96 of the 104 bytes stay zero. 8,192,000 is
// 1,000 times 8,192, the code the stream tests send as their sample.
QByteArray StatusBlockAtMidScale()
{
    QByteArray block(104, 0);
    const std::int32_t zero = 8192000;
    std::memcpy(block.data(), &zero, 4);
    std::memcpy(block.data() + 4, &zero, 4);
    return block;
}

}  // namespace

QByteArray UniversalDatasheets()
{
    // The XML declaration must be the very first thing in the document, so the raw string starts
    // right after its opening parenthesis. Sensors 704 and 705 differ in ZeroOnStart alone, which
    // is what the zeroing test compares.
    QString text = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="700" Tag="Volts" NumInputs="1" MaxRate="100000Hz"><Measurement ID="0" Type="RawDigital" DataSize="8"/></Sensor>
    <Sensor ID="701" Tag="Smart" NumInputs="1" SupportsTrigger="1" MaxRate="1000000Hz">
      <Measurement ID="0" Type="RawDigital" DataSize="2"/>
      <SupportedCmd ID="65"/>
    </Sensor>
    <Sensor ID="702" Tag="Count" NumInputs="1" IsDigitalCounter="1" MaxRate="10000Hz"><Measurement ID="0" Type="RawDigital" DataSize="2"/></Sensor>
    <Sensor ID="703" Tag="Level" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="4"/></Sensor>
    <Sensor ID="704" Tag="Tared" NumInputs="1" ZeroOnRead="1" ZeroOnStart="1"><Measurement ID="0" Type="RawDigital" DataSize="2"/></Sensor>
    <Sensor ID="705" Tag="TaredByHand" NumInputs="1" ZeroOnRead="1"><Measurement ID="0" Type="RawDigital" DataSize="2"/></Sensor>
    <Sensor ID="1130" Tag="Gate" NumInputs="2"><Measurement ID="0" Type="RawDigital" DataSize="4"/></Sensor>
    <Sensor ID="1129" Tag="Timer" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="7"/></Sensor>
    <Sensor ID="21000" Tag="Custom"/>
  </Sensors>
  <Interfaces>
)");
    // Channels count from 0, so the models get 0 to 51 and 0 to 13.
    text += InterfaceElement(Nx630Interface::LargerType, true, 52);
    text += InterfaceElement(Nx630Interface::SmallerType, false, 14);
    text += QStringLiteral(R"(  </Interfaces>
  <Outputs>
    <Output ID="4" NameTag="Generator">
      <Waveform Waveforms="Sine,Square,Triangle,DC" Default="Sine"/>
      <Frequency Min="0" Max="10000" Step="0.001" Default="100"/>
      <Amplitude Min="0" Max="10" Step="0.001"/>
      <Offset Min="-10" Max="10" Step="0.001"/>
      <CurrentLimit Min="0" Max="2" Step="1"/>
      <Phase Min="-360" Max="360" Step="0.001"/>
      <DutyCycle Min="0" Max="100" Step="0.1"/>
      <SweepType Min="0" Max="3" Step="1"/>
      <SweepInitFreq Min="0" Max="10000" Step="0.001"/>
      <SweepFinalFreq Min="0" Max="10000" Step="0.001"/>
      <SweepStepFreq Min="0" Max="10000" Step="0.001"/>
      <SweepDuration Min="0" Max="1000" Step="1"/>
    </Output>
  </Outputs>
  <SensorGroups>
    <Group ID="6" SensorIDs="700"/>
  </SensorGroups>
</Datasheets>
)");
    return text.toUtf8();
}

UniversalEventLog::UniversalEventLog(Drosk::IDrosk& hardware)
{
    using Self = UniversalEventLog;
    using Drosk::IDrosk;
    hardware.HardwareError.AddHandler(ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::ErrorEventArgs&>(this, &Self::OnError));
    hardware.ExpansionPortActivated.AddHandler(
        ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::ExpansionPortActivatedEventArgs&>(this, &Self::OnExpansion));
    hardware.ChannelConnected.AddHandler(
        ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::ChannelEventArgs&>(this, &Self::OnChannelConnected));
    hardware.ChannelDisconnected.AddHandler(
        ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::ChannelEventArgs&>(this, &Self::OnChannelDisconnected));
    hardware.DigitalInputEvent.AddHandler(
        ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::DigitalEventArgs&>(this, &Self::OnDigital));
}

void UniversalEventLog::OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args)
{
    events.append(QStringLiteral("Error %1").arg(args.code));
}

void UniversalEventLog::OnExpansion(Drosk::IDrosk&, Drosk::ExpansionPortActivatedEventArgs& args)
{
    // The casts turn the two flags into digits, giving for example "Expansion 1 1".
    events.append(QStringLiteral("Expansion %1 %2").arg(int(args.active)).arg(int(args.flag)));
}

void UniversalEventLog::OnChannelConnected(Drosk::IDrosk&, Drosk::ChannelEventArgs& args)
{
    events.append(QStringLiteral("ChannelConnected %1").arg(args.channel->GetIndex()));
}

void UniversalEventLog::OnChannelDisconnected(Drosk::IDrosk&, Drosk::ChannelEventArgs& args)
{
    events.append(QStringLiteral("ChannelDisconnected %1").arg(args.channel->GetIndex()));
}

void UniversalEventLog::OnDigital(Drosk::IDrosk&, Drosk::DigitalEventArgs& args)
{
    events.append(QStringLiteral("Digital %1").arg(args.first));
}

// The device and its driver get the same number for a given type, so the two conditions must stay
// alike. The bus and the device are declared before the driver, so both exist when the driver's
// initializer plugs the device in.
InterfaceRig::InterfaceRig(int type)
    : device(type == Nx630Interface::LargerType ? 0x0013 : 0x0022),
      usb(bus.Open(bus.Plug(device)), 0x0945, type == Nx630Interface::LargerType ? 0x0013 : 0x0022, false)
{
    folder.Write(QStringLiteral("Sensors/datasheets.xml"), UniversalDatasheets());
    folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), "[SensorStrings]\n");
    // A fatal assertion cannot be used in a constructor, so a failed load is recorded and
    // construction goes on.
    EXPECT_GT(database.Load(), 0);
    manager = std::make_unique<InterfaceTestSupport::FakeManager>(database);
    events = std::make_unique<UniversalEventLog>(*manager);
    interface = std::make_unique<Nx630Interface>(type, InterfaceEnvironment{manager.get(), &database}, pause);
    manager->interfaces.push_back(interface.get());
}

// The manager lists the interface by raw pointer, so the list is emptied before the interface is
// destroyed. The driver, device and bus outlive it.
InterfaceRig::~InterfaceRig()
{
    manager->interfaces.clear();
    interface.reset();
}

void ScriptCleanCalibration(SimulatedDevices::SimulatedNx630Device& device)
{
    device.SetStatusBlock(StatusBlockAtMidScale());
    // The low byte comes first: 68 13 is 0x1368, or 4,968.
    device.SetChannelReading(15, QByteArray("\x68\x13", 2));
    QByteArray record(48, 0);
    // The second word equals the record's whole size, 48 bytes; what follows the two words stays
    // zero.
    const std::uint32_t head[2] = {0xC0EDBABE, 48};
    std::memcpy(record.data(), head, sizeof head);
    device.SetCalibrationRecord(record);
}

bool InterfaceRig::Attach()
{
    // The script must be in place before the driver is attached, because attaching calibrates at
    // once and fails on an unscripted device.
    ScriptCleanCalibration(device);
    return interface->AttachUsbDriver(&usb);
}

QuarvoSensor* InterfaceRig::AddSensor(int channel, int sensorId)
{
    return interface->AddSensorToChannel(interface->GetChannel(channel), sensorId, false);
}

void InterfaceRig::Stream(const QByteArray& bytes)
{
    device.QueueStream(bytes);
    // Without the wait, a poll right after this call could find only part of the bytes. A failed
    // assertion here leaves this method only, not the test that called it.
    ASSERT_TRUE(device.WaitUntilStreamTaken());
}

}  // namespace UniversalTestSupport
