/*
 * Finds, pairs and links classic Bluetooth devices on the machine's own adapter. Qt's searches are
 * asynchronous, so each one runs in a local event loop that ends on the agent's finished or error
 * signal or on a timer, and whatever was gathered by then is used. Pairing is handed to
 * BlueZPairing on the system bus. A serial link takes two steps: a service search yields the
 * RFCOMM channel, then a kernel socket connects to it and passes to a SocketLink. No state is kept
 * between calls.
 */
#include "platform/bluetooth/classic/BlueZClassicRadio.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtBluetooth/QBluetoothServiceDiscoveryAgent>
#include <QtBluetooth/QBluetoothUuid>
#include <QtCore/QDebug>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/bluetooth/classic/BlueZPairing.h"
#include "platform/bluetooth/classic/SocketLink.h"

namespace Platform {

namespace {

// Known devices are reported as soon as a discovery starts; this is how
// long a pass without inquiry listens for them.
constexpr int kKnownDevicesMs = 500;
constexpr int kPairingTimeoutMs = 60000;
constexpr int kServiceSearchTimeoutMs = 15000;

// The kernel's RFCOMM socket address, written from its documented layout:
// family, the six address bytes least significant first, the channel.
constexpr int kBluetoothFamily = 31;
constexpr int kRfcommProtocol = 3;
// Passed to connect() as raw memory, so the order and sizes of the fields must stay as they are: 2
// + 6 + 1 bytes, padded to 10 by the alignment of the family.
struct RfcommAddress {
    sa_family_t family;
    std::uint8_t address[6];
    std::uint8_t channel;
};

// Blocks until something quits the loop or the time is up, whichever comes first. The timer has
// the loop as its context, so one still pending when the loop is destroyed never fires into it.
void RunFor(QEventLoop& loop, int milliseconds)
{
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

bool BlueZClassicRadio::HasRadio() const
{
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

std::vector<ClassicDevice> BlueZClassicRadio::Discover(int inquiryMs)
{
    std::vector<ClassicDevice> devices;
    if (!HasRadio())
        return devices;
    QBluetoothLocalDevice local;
    const QList<QBluetoothAddress> connected = local.connectedDevices();
    QBluetoothDeviceDiscoveryAgent agent;
    QEventLoop loop;
    QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::finished, &loop, &QEventLoop::quit);
    QObject::connect(&agent, QOverload<QBluetoothDeviceDiscoveryAgent::Error>::of(&QBluetoothDeviceDiscoveryAgent::error),
                     &loop, &QEventLoop::quit);
    agent.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    RunFor(loop, inquiryMs > 0 ? inquiryMs : kKnownDevicesMs);
    agent.stop();
    for (const QBluetoothDeviceInfo& info : agent.discoveredDevices()) {
        ClassicDevice device;
        device.name = info.name();
        device.address = info.address().toUInt64();
        // Paired and AuthorizedPaired both count as paired.
        device.paired = local.pairingStatus(info.address()) != QBluetoothLocalDevice::Unpaired;
        device.connected = connected.contains(info.address());
        devices.push_back(device);
    }
    return devices;
}

int BlueZClassicRadio::Pair(quint64 address, const QString& pin)
{
    return BlueZPairing(QDBusConnection::systemBus()).Pair(address, pin, kPairingTimeoutMs);
}

std::unique_ptr<ClassicLink> BlueZClassicRadio::ConnectSerial(quint64 address, int& error)
{
    const QBluetoothAddress remote(address);
    QBluetoothServiceDiscoveryAgent agent;
    agent.setRemoteAddress(remote);
    agent.setUuidFilter(QBluetoothUuid(QBluetoothUuid::SerialPort));
    QEventLoop loop;
    QObject::connect(&agent, &QBluetoothServiceDiscoveryAgent::finished, &loop, &QEventLoop::quit);
    QObject::connect(&agent, QOverload<QBluetoothServiceDiscoveryAgent::Error>::of(&QBluetoothServiceDiscoveryAgent::error),
                     &loop, &QEventLoop::quit);
    agent.start(QBluetoothServiceDiscoveryAgent::FullDiscovery);
    RunFor(loop, kServiceSearchTimeoutMs);
    agent.stop();
    int channel = -1;
    // The first service with an RFCOMM channel wins. Without one, channel stays -1 and the device
    // counts as unreachable, also when the search ran out of time.
    for (const QBluetoothServiceInfo& service : agent.discoveredServices())
        if (service.serverChannel() > 0) {
            channel = service.serverChannel();
            break;
        }
    if (channel <= 0) {
        error = EHOSTUNREACH;
        return nullptr;
    }
    const int descriptor = ::socket(kBluetoothFamily, SOCK_STREAM | SOCK_CLOEXEC, kRfcommProtocol);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    RfcommAddress target{};
    target.family = kBluetoothFamily;
    // Least significant byte first: 0x001122334455 is stored as 55 44 33 22 11 00.
    for (int i = 0; i < 6; ++i)
        target.address[i] = static_cast<std::uint8_t>(address >> (8 * i));
    target.channel = static_cast<std::uint8_t>(channel);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        // Saved before close(), which may overwrite errno.
        error = errno;
        ::close(descriptor);
        return nullptr;
    }
    error = 0;
    return std::make_unique<SocketLink>(descriptor);
}

}  // namespace Platform
