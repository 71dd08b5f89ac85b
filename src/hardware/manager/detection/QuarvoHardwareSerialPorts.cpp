// Serial ports: USB-serial bridges arriving and leaving, and the probing of
// free ports for the two older serial interface models.
#include "hardware/manager/QuarvoHardware.h"

#include <QtCore/QDebug>

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/SerialInterfaceProbes.h"

namespace {

constexpr int kFtdiBridgeType = 18;
constexpr int kCh340BridgeType = 29;
constexpr int kKv710Type = 9;
constexpr int kKv300Type = 10;

// Interfaces of these two types get their port from OnSerialPortArrived and are left out of the
// silence check in DropSilentSerialInterfaces.
bool IsBalanceType(int type)
{
    return type == kFtdiBridgeType || type == kCh340BridgeType;
}

const QString kCh340Identity = QStringLiteral("VID_1A86&PID_7523");

// The two FTDI identifiers must match in full, while the CH340 identity may stand anywhere in the
// text.
bool IsSerialBridgeIdentifier(const QString& identifier)
{
    return identifier == QLatin1String("FTDIBUS\\COMPORT&VID_0403&PID_6001") ||
           identifier == QLatin1String("FTDIBUS\\COMPORT&VID_0403&PID_6015") || identifier.contains(kCh340Identity);
}

// The older model behind the port, 0 when neither probe answers.
int ProbeOlderSerialModel(ISerialPort& port)
{
    // The probes run in this order, and the second is tried only when the first is not installed
    // or gets no answer. An empty probe function is skipped.
    if (const auto& probe = SerialInterfaceProbes::Kv710SerialDriverProbe(); probe && probe(port)) {
        qDebug().noquote() << QStringLiteral("Detected Kv710 on serial port");
        return kKv710Type;
    }
    if (const auto& probe = SerialInterfaceProbes::Kv300DriverConnect(); probe && probe(port)) {
        qDebug().noquote() << QStringLiteral("Detected Kv300 on serial port");
        return kKv300Type;
    }
    return 0;
}

}  // namespace

// Restarts a running poll count; a count of 0 or below is left as it is.
void QuarvoHardware::NoteDeviceArrival()
{
    if (m_connectionPollCount > 0)
        m_connectionPollCount = 0;
}

void QuarvoHardware::OnSerialPortArrived(ISerialPort* port)
{
    // Comes before the checks, so even a port that is then ignored restarts the count.
    NoteDeviceArrival();
    if (port == nullptr || !IsSerialBridgeIdentifier(port->GetDeviceIdentifier()))
        return;
    QuarvoInterface* bridge = nullptr;
    // Takes the first unconnected balance interface of either bridge type, so a bridge plugged in
    // again gets its earlier interface back instead of a second one.
    for (QuarvoInterface* interface : std::as_const(m_interfaces)) {
        const int type = interface->GetType();
        if (IsBalanceType(type) && !interface->IsConnected()) {
            bridge = interface;
            break;
        }
    }
    if (bridge == nullptr) {
        const int type = port->GetDeviceIdentifier().contains(kCh340Identity) ? kCh340BridgeType : kFtdiBridgeType;
        bridge = CreateInterfaceOfType(type, 0, false);
        if (bridge == nullptr)
            return;
        // Listed and lettered before InterfaceAdded, so listeners find it among the interfaces.
        // Its port follows after that event and before InterfaceConnected.
        AppendDetectedInterface(bridge);
        RaiseInterfaceEvent(InterfaceAdded, bridge);
    }
    bridge->AttachSerialPort(port);
    // The sensor and channel events depend on this test too: without a listener for
    // InterfaceConnected they are not raised either.
    if (InterfaceConnected.HandlerCount() > 0) {
        RaiseInterfaceEvent(InterfaceConnected, bridge);
        AnnounceInterfaceChannels(*bridge, true);
    }
}

void QuarvoHardware::OnSerialPortRemoved(ISerialPort* port)
{
    if (port == nullptr)
        return;
    for (QuarvoInterface* interface : std::as_const(m_interfaces)) {
        if (interface->GetSerialPort() != port)
            continue;
        // The interface stays in the list without a port, ready for the next arrival.
        interface->AttachSerialPort(nullptr);
        if (InterfaceDisconnected.HandlerCount() > 0) {
            RaiseInterfaceEvent(InterfaceDisconnected, interface);
            AnnounceInterfaceChannels(*interface, false);
        }
        // Leaves at the first match, so the loop does not step on through the list after listeners
        // have run.
        return;
    }
}

// Raises the sensor event before the channel event. A channel with probes but no sensor raises
// only the channel event, and a sensor sitting on several channels is announced once for each.
void QuarvoHardware::AnnounceInterfaceChannels(QuarvoInterface& interface, bool connected)
{
    for (QuarvoInterfaceChannel* channel : interface.GetChannelList()) {
        if (channel->GetSensor() == nullptr && !channel->HasProbes())
            continue;
        if (QuarvoSensor* sensor = channel->GetSensor()) {
            Drosk::SensorEventArgs args(sensor);
            (connected ? SensorConnected : SensorDisconnected).Raise(*this, args);
        }
        Drosk::ChannelEventArgs args(channel);
        (connected ? ChannelConnected : ChannelDisconnected).Raise(*this, args);
    }
}

void QuarvoHardware::RaiseInterfaceEvent(ZEvent<Drosk::IDrosk&, Drosk::InterfaceEventArgs&>& event,
                                         QuarvoInterface* interface)
{
    if (event.HandlerCount() == 0)
        return;
    Drosk::InterfaceEventArgs args(interface);
    event.Raise(*this, args);
}

// The lock here covers only the append. ProbeSerialPorts already holds the same mutex when it gets
// here, which works because the mutex is recursive.
void QuarvoHardware::AppendDetectedInterface(QuarvoInterface* interface)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        m_interfaces.append(interface);
    }
    AssignInterfaceLetters(0, false);
}

void QuarvoHardware::ProbeSerialPorts()
{
    // A probe blocks for its answer: never while samples must flow.
    if (m_sampling)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    // Goes first so that a port given up by a silent interface counts as free in the loop below
    // and is probed in the same pass.
    DropSilentSerialInterfaces();
    for (ISerialPort* port : std::as_const(m_serialPortList)) {
        if (port == nullptr || FindInterfaceOnSerialPort(port) != nullptr)
            continue;
        const int type = ProbeOlderSerialModel(*port);
        // At most one port is attached in a pass; the remaining ports wait for the next call. A
        // port whose interface could not be made does not end the pass.
        if (type != 0 && AttachProbedPort(*port, type))
            return;
    }
}

void QuarvoHardware::DropSilentSerialInterfaces()
{
    // Works on a copy, because listeners of the events raised below may change the member list.
    const QVector<QuarvoInterface*> interfaces = m_interfaces;
    for (QuarvoInterface* interface : interfaces) {
        // A balance answers an empty address by letting go of its balance,
        // and its own cable manager reports it gone: it is not asked.
        if (IsBalanceType(interface->GetType()))
            continue;
        // An interface without a port is not asked. One that fails to answer loses its port but
        // stays listed, so AttachProbedPort can hand it a port again when a device of its type
        // answers.
        if (interface->GetSerialPort() == nullptr || interface->ConnectToHardware(QString()))
            continue;
        interface->AttachSerialPort(nullptr);
        Drosk::InterfaceEventArgs args(interface);
        InterfaceDisconnected.Raise(*this, args);
        AnnounceInterfaceChannels(*interface, false);
        qDebug().noquote() << QStringLiteral("Interface not responding to connection request");
    }
}

// The port must not be null: null would match the first interface that has no port.
// ProbeSerialPorts tests for it beforehand.
QuarvoInterface* QuarvoHardware::FindInterfaceOnSerialPort(const ISerialPort* port) const
{
    for (QuarvoInterface* interface : m_interfaces)
        if (interface->GetSerialPort() == port)
            return interface;
    return nullptr;
}

// Prefers a listed interface of the same type without a port and creates one only when there is
// none. False means that no interface could be created, and the port stays free.
bool QuarvoHardware::AttachProbedPort(ISerialPort& port, int type)
{
    for (QuarvoInterface* interface : std::as_const(m_interfaces)) {
        if (interface->GetType() != type || interface->GetSerialPort() != nullptr)
            continue;
        // A restored interface without its port takes it back, sensors and all.
        interface->AttachSerialPort(&port);
        RaiseInterfaceEvent(InterfaceConnected, interface);
        AnnounceInterfaceChannels(*interface, true);
        qDebug().noquote() << QStringLiteral("Attached serial device to interface");
        return true;
    }
    QuarvoInterface* created = CreateInterfaceOfType(type, 0, false);
    if (created == nullptr)
        return false;
    NoteHardwareFamily(type);
    // Unlike the balance path, the port is attached before the interface is listed and announced,
    // so listeners of InterfaceAdded already see it.
    created->AttachSerialPort(&port);
    AppendDetectedInterface(created);
    RaiseInterfaceEvent(InterfaceAdded, created);
    RaiseInterfaceEvent(InterfaceConnected, created);
    qDebug().noquote() << QStringLiteral("Created new interface for serial device");
    return true;
}
