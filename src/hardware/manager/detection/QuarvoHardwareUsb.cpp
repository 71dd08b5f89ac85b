// USB devices arriving and leaving: the interface type of a device, the
// identification of wireless sensors plugged in by cable, the reuse or
// creation of their interface and the question of their logged data.
#include "hardware/manager/QuarvoHardware.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/manager/detection/QuarvoBLEDriverSensorIDAcquirer.h"
#include "hardware/manager/detection/ZHardwareMatcher.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/usb/USBToSerialDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "platform/keyboard/IKeyboardState.h"
#include "updates/IFirmwareQueries.h"

namespace {

constexpr int kOwnVendor = 0x0945;
constexpr int kSpectrometerVendor = 0x2457;
constexpr int kVendor27 = 0x8866;
constexpr int kSpectrometerType = 12;
constexpr int kType27 = 27;
constexpr int kSerialBridgeProduct = 0x0100;
constexpr int kUsbCartType = 1029;
constexpr int kUsbIdentifiedType = 1057;
constexpr int kDirectUsb = 1;
constexpr int kWirelessLinkUsb = 2;
constexpr int kModeQuery = 165;
constexpr int kSubTypeRecord = 10;
constexpr int kSensorIdWaitMs = 1000;

// What a wireless sensor on a cable said about itself.
struct WirelessUsbIdentity {
    // 0 when the device told nothing, otherwise 1 or 2.
    int subtype = 0;
    // 0 when the device told nothing usable, otherwise 1 to 5.
    int mode = 0;
    // Set as soon as either value above was read; it sends the device through MatchOverBleLink
    // instead of the plain search by type.
    bool mappingWanted = false;
    // The temporary driver outlives the acquirer listening to it.
    std::unique_ptr<QuarvoBLEDriver> driver;
    // Declared after the driver and so destroyed before it: its destructor still calls the driver
    // to take itself off as event handler.
    std::unique_ptr<QuarvoBLEDriverSensorIDAcquirer> acquirer;
};

// False when the device is already connected over its radio link.
bool IdentifyWirelessUsbDevice(UsbDriver& device, int type, WirelessUsbIdentity& identity)
{
    const QuarvoBLEDriver::UsbMaker& maker = QuarvoBLEDriver::InstalledUsbMaker();
    // Without a maker or a driver the device is still accepted, only with nothing known about it.
    if (!maker || !(identity.driver = maker(device)))
        return true;
    QuarvoBLEDriver& driver = *identity.driver;
    // The first read may still describe the link before the cable.
    BLEConnectionInfo info;
    driver.GetConnectionInfo(info);
    driver.GetConnectionInfo(info);
    if (info.connected) {
        qDebug().noquote() << QStringLiteral("USB connection rejected due to possibly already being connected via BLE");
        return false;
    }
    if (type == kUsbCartType) {
        quint8 answer[4] = {};
        // Only 1 to 5 count as a mode: an answer of 0 or 6 leaves mode at 0 and does not ask for
        // matching.
        if (driver.Query(kModeQuery, answer, 4) && answer[0] >= 1 && answer[0] <= 5) {
            identity.mode = answer[0];
            identity.mappingWanted = true;
        }
        quint8 record = 0;
        int count = 0;
        if (driver.ReadNvr(kSubTypeRecord, &record, 1, &count) && count == 1 && record != 0) {
            // A record of 0 counts as not set, 1 is subtype 1, and every other value becomes
            // subtype 2, so 7 gives 2.
            identity.subtype = record == 1 ? 1 : 2;
            identity.mappingWanted = true;
        }
    }
    if (type == kUsbIdentifiedType && driver.GetDeviceTypeId() == kUsbIdentifiedType) {
        // The acquirer registers itself as event handler when it is built, so it has to exist
        // before the ids are requested. It holds four values and turns complete when the id of
        // index 2 arrives; index 3 is filled in beforehand because the device does not send it.
        identity.acquirer = std::make_unique<QuarvoBLEDriverSensorIDAcquirer>(driver, 4, 2);
        identity.acquirer->Preset(3, 2082);
        driver.RequestSensorIdQuick(0, kSensorIdWaitMs);
    }
    return true;
}

// Nothing logged without a wireless driver.
BLELogStatus InterfaceLogStatus(const QuarvoInterface& interface)
{
    QuarvoBLEDriver* driver = interface.GetBLEDriver();
    return driver != nullptr ? driver->GetLogStatus() : BLELogStatus{};
}

// Answers false when no firmware service is installed.
bool IsFirmwareHolding(const UsbDriver& device)
{
    const IFirmwareQueries* firmware = IFirmwareQueries::Installed();
    return firmware && firmware->HoldsDevice(&device);
}

}  // namespace

// The own vendor's devices are told apart by product, while for the other two vendors the vendor
// id alone gives the type. 0 means no known type.
int QuarvoHardware::InterfaceTypeOfUsbDevice(const UsbDriver& device)
{
    switch (device.GetVendorId()) {
    case kOwnVendor:
        return QuarvoInterface::InterfaceTypeFromProductId(device.GetProductId());
    case kSpectrometerVendor:
        return kSpectrometerType;
    case kVendor27:
        return kType27;
    default:
        return 0;
    }
}

// Finds the interface for a new device in a fixed order: the one being connected right now if its
// type fits, then the result of matching over the radio link, then the first free one of the type,
// and at last a new one. A serial bridge leaves this path early and becomes a serial port.
void QuarvoHardware::OnUsbDeviceArrived(UsbDriver* driver)
{
    NoteDeviceArrival();
    if (driver == nullptr)
        return;
    if (driver->GetVendorId() == kOwnVendor && driver->GetProductId() == kSerialBridgeProduct) {
        AddUsbSerialBridge(*driver);
        return;
    }
    const int type = InterfaceTypeOfUsbDevice(*driver);
    // Products of the own vendor outside the table are not interfaces.
    if (driver->GetVendorId() == kOwnVendor && type == 0)
        return;
    // A device held by the firmware service is neither queried nor matched, so it goes straight to
    // the choice by type.
    const bool firmwareHolds = IsFirmwareHolding(*driver);
    WirelessUsbIdentity identity;
    if (IsWirelessSensorInterfaceType(type) && !firmwareHolds && !IdentifyWirelessUsbDevice(*driver, type, identity))
        return;

    QuarvoInterface* interface = nullptr;
    if (m_interfaceBeingConnected != nullptr && m_interfaceBeingConnected->GetType() == type)
        interface = m_interfaceBeingConnected;
    bool searchFree = true;
    if (interface == nullptr && !firmwareHolds && (identity.mappingWanted || type == kUsbIdentifiedType)) {
        const int result = MatchOverBleLink(type, identity.subtype, driver->GetDeviceName(), identity.mode,
                                            identity.acquirer.get(), interface);
        // Refused by the user: the device stays unclaimed.
        if (interface == nullptr && result == ZHardwareMatcher::Refused)
            return;
        // Once matching has run, its result stands: when it names no interface, a new one is made
        // even if another of the type is free.
        searchFree = false;
    }
    if (interface == nullptr && searchFree)
        interface = FindInterfaceWithoutDriver(type);
    if (interface != nullptr)
        ReuseInterfaceForUsbDevice(*interface, *driver);
    else
        CreateInterfaceForUsbDevice(type, *driver);
}

QuarvoInterface* QuarvoHardware::FindInterfaceWithoutDriver(int type) const
{
    for (QuarvoInterface* interface : m_interfaces) {
        if (interface->GetType() != type || interface->HasUsbDriver())
            continue;
        // A wireless sensor that is connected by radio counts as taken although its USB side is
        // free. Other types are judged by the USB driver alone.
        if (IsWirelessSensorInterfaceType(type) && interface->HasBleDriver())
            continue;
        return interface;
    }
    return nullptr;
}

void QuarvoHardware::AttachUsbDeviceForConnection(QuarvoInterface& interface, UsbDriver& driver)
{
    interface.AttachUsbDriver(&driver);
    const BLELogStatus status = InterfaceLogStatus(interface);
    // A logging device is not disturbed by a version check. A wireless
    // sensor's cable goes with the interface's wireless driver on it: its
    // chip is read over that driver, and a device back from its bridge's
    // boot loader is updated further over it.
    if (!status.loggingActive && !status.hasStoredData)
        if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
            firmware->AddDevice(&driver, interface.GetBLEDriver());
    // Runs for a logging device as well; only the firmware check above is left out for it.
    interface.StopSampling();
}

void QuarvoHardware::ReuseInterfaceForUsbDevice(QuarvoInterface& interface, UsbDriver& driver)
{
    AttachUsbDeviceForConnection(interface, driver);
    RefreshDigitalChannels();
    // Without a listener nobody is asked and nothing is announced, but the driver stays attached.
    if (InterfaceConnected.HandlerCount() == 0)
        return;
    bool asked = false;
    // After a refusal the interface keeps its driver and only the events are left out.
    if (!AskConnectAndHarvest(&interface, true, &asked))
        return;
    RaiseInterfaceEvent(InterfaceConnected, &interface);
    // For a wireless sensor only the interface event is raised here, not those of its channels.
    if (!IsWirelessSensorInterfaceType(interface.GetType()))
        AnnounceInterfaceChannels(interface, true);
}

void QuarvoHardware::CreateInterfaceForUsbDevice(int type, UsbDriver& driver)
{
    // A device connected directly is ignored while an interface of its type is already served
    // through the wireless link.
    if (driver.GetConnectionType() == kDirectUsb)
        for (const QuarvoInterface* interface : std::as_const(m_interfaces))
            if (interface->GetType() == type && interface->HasUsbDriver() &&
                interface->GetUsbTransportKind() == kWirelessLinkUsb)
                return;
    if (!IsInterfaceTypeSupported(type))
        return;
    QuarvoInterface* interface = CreateInterfaceOfType(type, 0, false);
    if (interface == nullptr)
        return;
    NoteHardwareFamily(type);
    // The driver is in place before the interface is registered and announced, so listeners of
    // InterfaceAdded can already use it.
    AttachUsbDeviceForConnection(*interface, driver);
    RegisterCreatedInterface(interface);
    if (InterfaceAdded.HandlerCount() > 0) {
        RaiseInterfaceEvent(InterfaceAdded, interface);
        AnnounceAttachedOutputs(*interface);
    }
    if (InterfaceConnected.HandlerCount() == 0)
        return;
    bool asked = false;
    // There are three outcomes. Asked and accepted raises the interface and channel events; asked
    // and refused removes the new interface again; not asked raises InterfaceConnected for types
    // other than wireless sensors and nothing for those.
    const bool connect = AskConnectAndHarvest(interface, true, &asked);
    if (asked && connect) {
        RaiseInterfaceEvent(InterfaceConnected, interface);
        AnnounceInterfaceChannels(*interface, true);
    } else if (asked) {
        // The user declined: the device stays as it is, unused.
        RemoveInterface(interface, true, false);
    } else if (!IsWirelessSensorInterfaceType(type)) {
        RaiseInterfaceEvent(InterfaceConnected, interface);
    }
}

// Answers whether to go on connecting, and reports through asked, which may be null, whether the
// question was put at all. With nothing logged and Shift not held the answer is true without a
// question, so callers need asked to tell that from a consent.
bool QuarvoHardware::AskConnectAndHarvest(Drosk::IInterface* device, bool poll, bool* asked)
{
    auto* interface = dynamic_cast<QuarvoInterface*>(device);
    BLELogStatus status = interface != nullptr ? InterfaceLogStatus(*interface) : BLELogStatus{};
    // Holding Shift brings up the question even when the device reports no stored data.
    if (Platform::CurrentKeyboard().IsShiftHeld())
        status.hasStoredData = true;
    if (!status.loggingActive && !status.hasStoredData) {
        if (asked)
            *asked = false;
        return true;
    }
    if (poll && interface != nullptr)
        interface->PollForConnections();
    Drosk::ConnectAndHarvestDataQueryEventArgs query(device);
    ConnectAndHarvestDataQuery.Raise(*this, query);
    if (asked)
        *asked = true;
    // The listeners' answer comes back in the argument object.
    return query.connect;
}

void QuarvoHardware::AddUsbSerialBridge(UsbDriver& device)
{
    auto bridge = std::make_unique<USBToSerialDriver>(device);
    // The port list holds a bare pointer and m_usbSerialBridges the ownership. The object lives on
    // the heap, so the pointer stays good when the vector grows.
    m_serialPortList.append(bridge.get());
    m_usbSerialBridges.push_back(std::move(bridge));
    // Does nothing while sampling; the bridge then stays listed until a later probe.
    ProbeSerialPorts();
}

// Takes the bridge out of both lists and hands it to the caller. Interfaces may still point to it,
// so the caller must keep it alive until they have let go.
std::unique_ptr<USBToSerialDriver> QuarvoHardware::TakeUsbSerialBridge(const UsbDriver& device)
{
    for (auto it = m_usbSerialBridges.begin(); it != m_usbSerialBridges.end(); ++it) {
        if (&(*it)->GetUsbDevice() != &device)
            continue;
        std::unique_ptr<USBToSerialDriver> bridge = std::move(*it);
        m_usbSerialBridges.erase(it);
        m_serialPortList.removeAll(bridge.get());
        return bridge;
    }
    return nullptr;
}

void QuarvoHardware::OnUsbDeviceRemoved(UsbDriver* driver)
{
    if (driver == nullptr)
        return;
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
        firmware->RemoveDevice(driver);
    // Deleted when this ends, after every interface let go of it.
    const std::unique_ptr<USBToSerialDriver> bridge = TakeUsbSerialBridge(*driver);
    // A copy, because the loop removes interfaces from the member list.
    const QVector<QuarvoInterface*> interfaces = m_interfaces;
    for (QuarvoInterface* interface : interfaces) {
        // An interface is affected either through the serial port on the removed bridge or through
        // the USB driver itself.
        const bool onBridge = bridge != nullptr && interface->GetSerialPort() == bridge.get();
        if (!onBridge && interface->GetUsbDriver() != driver)
            continue;
        // An interface that also has a radio driver raises neither InterfaceDisconnected nor
        // InterfaceRemoved here. Its channels are announced as disconnected all the same.
        const bool ble = interface->HasBleDriver();
        interface->AttachSerialPort(nullptr);
        interface->AttachUsbDriver(nullptr);
        // Decided before anyone hears of the loss: what the listeners take
        // off the channels does not change whether the interface stays.
        const bool kept = interface->IsInUse();
        if (!ble)
            RaiseInterfaceEvent(InterfaceDisconnected, interface);
        RefreshDigitalChannels();
        AnnounceInterfaceChannels(*interface, false);
        if (kept)
            continue;
        // The sensors go while the interface is still listed, so listeners of SensorRemoved can
        // still find it there.
        DeleteChannelSensors(*interface);
        {
            std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
            m_interfaces.removeAll(interface);
        }
        AssignInterfaceLetters(1, false);
        if (!ble && InterfaceRemoved.HandlerCount() > 0) {
            Drosk::InterfaceRemovedEventArgs removed(interface, true);
            InterfaceRemoved.Raise(*this, removed);
        }
        // Comes last, since the InterfaceRemoved event still hands the interface to its listeners.
        DeleteInterface(interface);
    }
}

void QuarvoHardware::DeleteChannelSensors(QuarvoInterface& interface)
{
    // A sensor whose data are still wanted outlives its interface,
    // unconnected.
    interface.ParkWantedSensors();
    for (QuarvoInterfaceChannel* channel : interface.GetChannelList()) {
        QuarvoSensor* sensor = channel->GetSensor();
        if (sensor == nullptr)
            continue;
        Drosk::SensorEventArgs args(sensor);
        // Raised while the sensor still exists and sits on its channels. Only then is it taken off
        // the digital sensors and every channel, and destroyed last, so the outer loop cannot meet
        // a pointer to it again on a later channel.
        SensorRemoved.Raise(*this, args);
        if (sensor->IsDigitalSensor())
            RemoveDigitalSensor(sensor);
        // A sensor spanning several channels sits on each of them.
        for (QuarvoInterfaceChannel* other : interface.GetChannelList())
            if (other->GetSensor() == sensor)
                other->SetSensor(nullptr);
        DestroySensor(sensor);
    }
}

// Releases one present USB device that no listed interface holds, so that a waiting interface of
// this type can get it. True means that a device was released, not that it is attached yet; false
// means the type is not offered or no such device is free.
bool QuarvoHardware::ReofferUsbDevice(QuarvoInterface& interface)
{
    static constexpr int offeredTypes[] = {3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 17, 25, 26, 28, 1024};
    const int type = interface.GetType();
    if (std::find(std::begin(offeredTypes), std::end(offeredTypes), type) == std::end(offeredTypes))
        return false;
    // Type 1024 has its product id written out here, while the other offered types look theirs up.
    const int product = type == 1024 ? 0x0400 : QuarvoInterface::ProductIdOfType(type);
    std::vector<UsbDriver*> held;
    // Collects the drivers of all interfaces, not only those of this type, so a device in use
    // elsewhere is not released.
    for (const QuarvoInterface* registered : std::as_const(m_interfaces))
        if (registered->GetUsbDriver() != nullptr)
            held.push_back(registered->GetUsbDriver());
    std::vector<UsbDriver*> present;
    for (const UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->GetDrivers(present, product);
    for (UsbDriver* driver : present) {
        if (std::find(held.begin(), held.end(), driver) != held.end())
            continue;
        // Released, the device is found again by the next scan and attaches
        // to the waiting interface.
        ReleaseUsbDriver(driver);
        // One device for each call; further free ones are left alone.
        return true;
    }
    return false;
}
