// Wireless sensors and carts: classic device names, the choice among cart
// interfaces, finding or making the interface of a device, the carts'
// accessories and the small wireless queries.
#include "hardware/manager/QuarvoHardware.h"

#include "core/support/ZExperimentUIDManager.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/detection/QuarvoBLEDriverSensorIDAcquirer.h"
#include "hardware/manager/detection/ZHardwareMatcher.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/bluetooth/BLEInterfaceMatcher.h"
#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/wired/ComPortNames.h"
#include "hardware/wired/WinBTScanner.h"
#include "hardware/wired/usb/TarvexUsbDriverMgr.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/UsbDriverMgr.h"

namespace {

constexpr int kWirelessCartType = 1029;
constexpr int kWirelessIdentifiedType = 1057;
constexpr int kFanAccessory = 7;
constexpr int kMotorAccessory = 12;
// The output every device of type 1057 carries.
constexpr int kIdentifiedDeviceOutputType = 14;
constexpr int kIdentifiedDeviceOutputChannel = 4;
constexpr int kBalanceType = 18;
constexpr int kReconnectionsPerPoll = 2;
constexpr int kCartConnectWaitMs = 5000;

// The accessory a cart reports on its accessory channel: byte 1 of the
// answer to 0xA5 0 0 0; 0 when it is not found, does not connect or refuses.
int QueryReportedCartAccessory(const QString& deviceName)
{
    IBLEDevice* device = nullptr;
    for (IBLEScanner* scanner : {BLEScanners::Windows(), BLEScanners::Dongle()})
        if (device == nullptr && scanner != nullptr)
            device = scanner->FindDevice(deviceName);
    const QuarvoBLEDriver::DeviceMaker& maker = QuarvoBLEDriver::InstalledDeviceMaker();
    if (device == nullptr || !maker || !device->Connect(kCartConnectWaitMs))
        return 0;
    const std::unique_ptr<QuarvoBLEDriver> driver = maker(*device);
    // The array carries the command out and the answer back. Byte 1 starts at 0, so an answer that
    // leaves it alone reads as no accessory.
    quint8 command[4] = {0xA5, 0, 0, 0};
    if (driver == nullptr || !driver->SendAccessoryCommand(command, 4))
        return 0;
    return command[1];
}

// The advertisements of the computer's scanner, then the dongle's.
QVector<BLEDeviceSummary> AdvertisedWirelessDevices()
{
    QVector<BLEDeviceSummary> devices;
    for (IBLEScanner* scanner : {BLEScanners::Windows(), BLEScanners::Dongle()})
        if (scanner != nullptr)
            scanner->GetDeviceList(devices);
    return devices;
}

}  // namespace

// Takes the first word in table order that the name contains, case included, so "Tarvex 460" gives
// 17, not 22. GetDeviceList leaves out devices whose name gives 0.
int QuarvoHardware::InterfaceTypeFromDeviceName(const QString& name)
{
    struct NameRule {
        const char* word;
        int type;
    };
    static constexpr NameRule rules[] = {
        {"Tarvex", 17}, {"VorrelLink", 16}, {"Spectrometer", 20}, {"Polarion", 21}, {"460", 22}, {"Heatlet", 1025},
    };
    for (const NameRule& rule : rules)
        if (name.contains(QLatin1String(rule.word)))
            return rule.type;
    return 0;
}

// Scores the carts that are not connected: 10 for the wanted accessory type, otherwise 7 when
// GetAccessories finds any for it, plus 5 for an equal subtype. A cart of another subtype with the
// right accessory type (10) therefore loses to one of the right subtype that only lists the
// accessory (7 + 5 = 12). Null when every score is 0.
QuarvoInterface* QuarvoHardware::ChooseCartInterface(int subtype, const QString& deviceName, int accessory)
{
    QuarvoInterface* best = nullptr;
    int bestScore = 0;
    for (QuarvoInterface* cart : std::as_const(m_interfaces)) {
        if (cart->GetType() != kWirelessCartType)
            continue;
        // A cart that already has this address ends the search whatever its score, even while
        // connected, so this test must precede the next one.
        if (!deviceName.isEmpty() && cart->GetDeviceAddress() == deviceName)
            return cart;
        if (cart->IsConnected())
            continue;
        int score = 0;
        if (cart->GetAccessoryType() == accessory)
            score = 10;
        else if (!cart->GetAccessories(accessory).isEmpty())
            score = 7;
        if (cart->GetSubType() == subtype)
            score += 5;
        // Strictly greater, so among equal scores the cart earliest in m_interfaces wins.
        if (score > bestScore) {
            best = cart;
            bestScore = score;
        }
    }
    return best;
}

// Describes the device to a matcher as saved hardware and returns the matcher's result code.
// matched is filled only for Matched and ChosenByUser.
int QuarvoHardware::MatchOverBleLink(int type, int subtype, const QString& deviceName, int accessoryType,
                                     const ISensorChannelIDAcquirer* acquirer, QuarvoInterface*& matched)
{
    matched = nullptr;
    // A lone candidate cart without an accessory is taken at once, with no subtype comparison and
    // no query to the user.
    if (type == kWirelessCartType) {
        const QVector<QuarvoInterface*> carts = GetInterfacesOfType(kWirelessCartType, true);
        if (carts.size() == 1 && carts.first()->GetAccessoryType() == 0) {
            matched = carts.first();
            return ZHardwareMatcher::Matched;
        }
    }
    ZBLEHardwareMatcher matcher(false, this);
    // One id ties the records together. AddSavedInterface must come first, because sensors and
    // outputs are stored only under an id that has a saved interface.
    const QUuid saved;
    matcher.AddSavedInterface(saved, type, subtype);
    if (type == kWirelessCartType)
        matcher.AddSavedLink(saved, kWirelessCartType, subtype, accessoryType);
    if (type == kWirelessIdentifiedType) {
        // The acquirer's index becomes the channel index. Ids of 0 or less are skipped, which
        // makes an exact match expect an empty channel there: ids 5, 0, 9 save sensors on channels
        // 0 and 2. Fresh UIDs keep AddSavedSensor from refusing a sensor as a duplicate.
        if (acquirer != nullptr && acquirer->IsComplete() && acquirer->GetCount() > 0)
            for (int i = 0; i < acquirer->GetCount(); ++i)
                if (acquirer->GetSensorId(i) > 0)
                    matcher.AddSavedSensor(saved, ZExperimentUIDManager::Instance().CreateUID(), acquirer->GetSensorId(i), i);
        // Added even when no sensor ids are known, so a candidate without output type 14 on
        // channel 4 is neither matched nor offered to the user.
        matcher.AddSavedOutput(saved, QUuid(), kIdentifiedDeviceOutputType, kIdentifiedDeviceOutputChannel);
    }
    Drosk::IInterface* found = nullptr;
    const int result = matcher.Match(deviceName, &found);
    if (result == ZHardwareMatcher::Matched || result == ZHardwareMatcher::ChosenByUser)
        matched = dynamic_cast<QuarvoInterface*>(found);
    return result;
}

// Folds the result codes into one flag: a refused query and a fruitless search both set failed. No
// interface is created here.
QuarvoInterface* QuarvoHardware::ConnectOverBleLink(int type, int subtype, const QString& deviceName,
                                                    int accessoryType, const ISensorChannelIDAcquirer* acquirer,
                                                    bool& failed)
{
    QuarvoInterface* matched = nullptr;
    MatchOverBleLink(type, subtype, deviceName, accessoryType, acquirer, matched);
    failed = matched == nullptr;
    return matched;
}

// Tries in turn an interface matcher, a cart chosen by the accessory the device reports, a
// registered interface of the type, and a new one. Null can also mean that a matcher has taken the
// device over, so it is not by itself a failure.
Drosk::IInterface* QuarvoHardware::ConnectWirelessDevice(int type, int subtype, const QString& deviceName,
                                                         bool useMatcher, int mode)
{
    if (useMatcher && (type == kWirelessCartType || type == kWirelessIdentifiedType) &&
        StartInterfaceMatcher(type, subtype, deviceName, mode))
        return nullptr;
    // The query has to connect to the cart, so it is left until the matcher has declined.
    // Accessory 0 or no suitable cart falls through to the general search.
    if (type == kWirelessCartType)
        if (const int accessory = QueryReportedCartAccessory(deviceName); accessory != 0)
            if (QuarvoInterface* cart = ChooseCartInterface(subtype, deviceName, accessory))
                return cart;
    QuarvoInterface* otherSubtype = nullptr;
    for (QuarvoInterface* interface : std::as_const(m_interfaces)) {
        if (interface->GetType() != type)
            continue;
        // Without a name no registered interface counts as free, and the call goes on to create
        // one. An interface with the device's address is free even while connected.
        const bool free = !deviceName.isEmpty() &&
                          (interface->GetDeviceAddress() == deviceName || !interface->IsConnected());
        if (!free)
            continue;
        if (interface->GetSubType() == subtype)
            return interface;
        otherSubtype = interface;
    }
    if (otherSubtype != nullptr)
        return otherSubtype;
    QuarvoInterface* created = CreateAndRegisterInterface(type, subtype, true, deviceName.isEmpty());
    if (created != nullptr)
        ReofferUsbDevice(*created);
    return created;
}

// Gives a cart a fan (7) or motor (12) output and announces it. A cart that already has an output
// gets null, so a repeated call adds no second one.
Drosk::IOutput* QuarvoHardware::CreateAccessory(int type, Drosk::IInterface* target, int)
{
    auto* cart = dynamic_cast<QuarvoInterface*>(target);
    if ((type != kFanAccessory && type != kMotorAccessory) || cart == nullptr || cart->GetType() != kWirelessCartType ||
        !OutputsOf(*cart).isEmpty())
        return nullptr;
    cart->AddOutputChannel(type, true);
    // The cart had no outputs before AddOutputChannel, so the first in this new reading is the one
    // just added.
    const QVector<QuarvoOutput*> outputs = OutputsOf(*cart);
    if (outputs.isEmpty())
        return nullptr;
    QuarvoOutput* accessory = outputs.first();
    const QString tag = type == kFanAccessory ? QStringLiteral("AirvaneAccessory") : QStringLiteral("TorqletAccessory");
    accessory->SetName(Datasheets().Resources().TranslateInterfaceString(tag));
    Drosk::OutputChangedEventArgs attached(cart, true);
    OutputAttached.Raise(*accessory, attached);
    return accessory;
}

// Only modes 2, 3 and 5 on a cart are accepted. With an accessory attached the mode goes to
// SetAccessory, where any nonzero result means success.
bool QuarvoHardware::SetInterfaceMode(int mode, Drosk::IInterface* target, int)
{
    auto* cart = dynamic_cast<QuarvoInterface*>(target);
    if (cart == nullptr || cart->GetType() != kWirelessCartType || (mode != 2 && mode != 3 && mode != 5))
        return false;
    if (cart->IsAccessoryAttached())
        return cart->SetAccessory(mode) != 0;
    return cart->SetMode(mode);
}

// An interface with both a BLE and a USB driver counts as cable, one with BLE alone as radio. Two
// radios or one of each give true; two cables alone do not.
bool QuarvoHardware::HasMultipleWirelessInterfaces()
{
    int radio = 0;
    int cable = 0;
    for (const QuarvoInterface* interface : std::as_const(m_interfaces)) {
        if (interface->GetType() < 1024 || interface->GetType() > 1278 || !interface->HasBleDriver())
            continue;
        (interface->HasUsbDriver() ? cable : radio) += 1;
        if (radio >= 2 || (radio >= 1 && cable >= 1))
            return true;
    }
    return false;
}

// False tells the caller to pick an interface itself: none of the type is waiting, the only one is
// a cart without an accessory, which leaves nothing to choose, or no matcher could be made. True
// means the matcher now stands in m_interfaces.
bool QuarvoHardware::StartInterfaceMatcher(int type, int subtype, const QString& deviceName, int mode)
{
    const QVector<QuarvoInterface*> waiting = GetInterfacesOfType(type, true);
    if (waiting.isEmpty() ||
        (type == kWirelessCartType && waiting.size() == 1 && waiting.first()->GetAccessoryType() == 0))
        return false;
    const BLEInterfaceMatcher::Maker& maker = BLEInterfaceMatcher::InstalledMaker();
    QuarvoInterface* matcher = maker ? maker(type, subtype, deviceName, mode) : nullptr;
    if (matcher == nullptr)
        return false;
    matcher->ConnectToHardware(deviceName);
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    m_interfaces.append(matcher);
    return true;
}

void QuarvoHardware::ReconnectWirelessDevices()
{
    int reconnected = 0;
    for (const BLEDeviceSummary& device : AdvertisedWirelessDevices()) {
        if (!device.connected || device.inUse)
            continue;
        NoteDeviceArrival();
        Drosk::IInterface* interface = ConnectWirelessDevice(device.typeId, device.subKind, device.name, true, 0);
        // Null when a matcher took the device or no interface could be created; such a device does
        // not count towards the limit of two.
        if (interface == nullptr)
            continue;
        interface->ConnectToHardware(device.name);
        if (++reconnected == kReconnectionsPerPoll)
            return;
    }
}

// Appends to devices without clearing it. A filter of type 18 yields the serial ports and nothing
// else. Any other filter adds at most one USB device of its type, while the Bluetooth devices are
// listed regardless of it.
void QuarvoHardware::GetDeviceList(Drosk::IInterface* filter, QVector<Drosk::DeviceRecord>& devices)
{
    if (filter != nullptr && filter->GetType() == kBalanceType) {
        for (const QString& port : GetComPortNames()) {
            Drosk::DeviceRecord record;
            record.DisplayName = port;
            record.InterfaceType = kBalanceType;
            devices.append(record);
        }
        return;
    }
    if (filter != nullptr)
        AppendUnclaimedUsbDevice(filter->GetType(), devices);
    if (const WinBTScanner* classic = WinBTScanner::Instance()) {
        std::vector<ClassicBluetoothDevice> paired;
        classic->GetDevices(paired);
        for (const ClassicBluetoothDevice& device : paired) {
            const int type = InterfaceTypeFromDeviceName(device.name);
            if (type == 0)
                continue;
            Drosk::DeviceRecord record;
            record.DisplayName = device.name;
            record.InterfaceType = type;
            record.paired = device.authenticated;
            record.IsConnected = TarvexUsbDriverMgr::KnowsDevice(device.name);
            devices.append(record);
        }
    }
    for (const BLEDeviceSummary& device : AdvertisedWirelessDevices()) {
        Drosk::DeviceRecord record;
        record.DisplayName = device.name;
        record.InterfaceType = device.typeId;
        record.InterfaceSubType = device.subKind;
        record.RSSI = device.averageRssi;
        record.distance = static_cast<qint64>(device.distance);
        record.paired = true;
        record.IsConnected = device.connected;
        record.HasLoggedData = device.logFlag;
        devices.append(record);
    }
}

// Appends at most one record, for the first USB driver that no registered interface holds and
// whose product id maps to type.
void QuarvoHardware::AppendUnclaimedUsbDevice(int type, QVector<Drosk::DeviceRecord>& devices) const
{
    std::vector<UsbDriver*> present;
    for (const UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->GetDrivers(present, -1);
    for (const UsbDriver* driver : present) {
        const bool held = std::any_of(m_interfaces.cbegin(), m_interfaces.cend(),
                                      [&](const QuarvoInterface* i) { return i->GetUsbDriver() == driver; });
        if (held || QuarvoInterface::InterfaceTypeFromProductId(driver->GetProductId()) != type)
            continue;
        Drosk::DeviceRecord record;
        record.DisplayName = GetLabelTextA();
        record.InterfaceType = type;
        devices.append(record);
        return;
    }
}

bool QuarvoHardware::HasWirelessDongle()
{
    const IBLEScanner* dongle = BLEScanners::Dongle();
    return dongle != nullptr && dongle->HasOpenPort();
}

int QuarvoHardware::StartWirelessDiscovery()
{
    if (WinBTScanner* classic = WinBTScanner::Instance())
        classic->Start();
    // The Windows scanner is started only when the dongle is absent or does not start. The result
    // tells about these two, not the classic scan.
    if (IBLEScanner* dongle = BLEScanners::Dongle(); dongle != nullptr && dongle->StartScan())
        return 1;
    IBLEScanner* windows = BLEScanners::Windows();
    return windows != nullptr && windows->StartScan() ? 1 : 0;
}

int QuarvoHardware::StopWirelessDiscovery()
{
    if (WinBTScanner* classic = WinBTScanner::Instance())
        classic->Stop();
    // Both are stopped, since StartWirelessDiscovery does not record which one it started.
    for (IBLEScanner* scanner : {BLEScanners::Windows(), BLEScanners::Dongle()})
        if (scanner != nullptr)
            scanner->StopScan();
    return 0;
}

int QuarvoHardware::GetWirelessScanResult()
{
    IBLEScanner* windows = BLEScanners::Windows();
    return windows != nullptr && windows->IsScanning() ? 1 : 0;
}
