#include <gtest/gtest.h>

#include "hardware/bluetooth/BLEInterfaceMatcher.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/detection/ConnectionEventLog.h"
#include "hardware/manager/detection/DetectionFakes.h"
#include "platform/keyboard/SimulatedKeyboard.h"
#include "support/LogCapture.h"

namespace {

using namespace HardwareTestSupport;

constexpr int kUsbTestVendor = 0x0945;
// Used both as a product number and as an interface type: 1030 is 0x0406 and 1029 is 0x0405, and
// in the range 0x0400 to 0x04FF the product number is the type.
constexpr int kUsbTestWirelessType = 1030;
constexpr int kUsbTestCartType = 1029;

class QuarvoHardwareUsb : public ::testing::Test {
protected:
    QVector<QuarvoInterface*> OfType(int type) const { return hardware.GetInterfacesOfType(type, false); }

    // Declared ahead of hardware so that it is destroyed after it; log, declared last, goes before
    // the manager it listens to.
    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    HardwareEventLog log{hardware};
};

// The firmware side updates a cabled sensor over its matcher's driver; a
// driver that goes, for another or for none, is unlinked first.
TEST_F(QuarvoHardwareUsb, AMatchersCableDriverIsUnlinkedFromTheFirmwareSideWhenItGoes)
{
    RecordingFirmwareSide firmware;
    ScriptedBLEDriverMaker drivers;
    FakeUsbDevice cable(kUsbTestVendor, kUsbTestWirelessType);
    BLEInterfaceMatcher matcher(kUsbTestWirelessType, 0, QString(), false, {&hardware, nullptr});
    using Link = std::pair<const UsbDriver*, const QuarvoBLEDriver*>;

    ASSERT_TRUE(matcher.AttachUsbDriver(&cable));
    // Keeps the pair of pointers for the later comparisons, because after the next attach
    // GetBLEDriver returns a different link's driver.
    const Link first{&cable, matcher.GetBLEDriver()};
    ASSERT_NE(first.second, nullptr);
    EXPECT_EQ(firmware.linked, std::vector<Link>{first});

    // Attaching the same cable again still replaces the driver. The list grows from one entry to
    // three: the first link, its unlinking with a null driver, and the new link.
    ASSERT_TRUE(matcher.AttachUsbDriver(&cable));
    const Link next{&cable, matcher.GetBLEDriver()};
    EXPECT_EQ(firmware.linked, (std::vector<Link>{first, {&cable, nullptr}, next}));

    // Attaching nothing adds a single unlink and no new link, which makes 3 + 1 = 4 entries.
    ASSERT_TRUE(matcher.AttachUsbDriver(nullptr));
    EXPECT_EQ(firmware.linked.back(), (Link{&cable, nullptr}));
    EXPECT_EQ(firmware.linked.size(), 4u);
}

TEST(QuarvoHardwareUsbTypes, VendorAndProductGiveTheInterfaceType)
{
    struct Case {
        int vendor;
        int product;
        int type;
    };
    // Most products are mapped one by one, but 0x0400 to 0x04FF give their own number: 0x0400 is
    // 1024 and 0x04FF is 1279, while 0x0500 is already outside and gives 0. The last row has a
    // mapped product under a vendor that is not known, which gives 0 too.
    const Case cases[] = {
        {kUsbTestVendor, 0x0002, 3},   {kUsbTestVendor, 0x0003, 5},   {kUsbTestVendor, 0x0005, 4},   {kUsbTestVendor, 0x0006, 6},
        {kUsbTestVendor, 0x0008, 8},   {kUsbTestVendor, 0x0009, 7},   {kUsbTestVendor, 0x000A, 11},  {kUsbTestVendor, 0x000B, 17},
        {kUsbTestVendor, 0x000C, 13},  {kUsbTestVendor, 0x000D, 16},  {kUsbTestVendor, 0x000E, 22},  {kUsbTestVendor, 0x000F, 25},
        {kUsbTestVendor, 0x0010, 26},  {kUsbTestVendor, 0x0011, 28},  {kUsbTestVendor, 0x0020, 20},  {kUsbTestVendor, 0x0021, 21},
        {kUsbTestVendor, 0x0080, 19},  {kUsbTestVendor, 0x0101, 9},   {kUsbTestVendor, 0x0400, 1024}, {kUsbTestVendor, 0x04FF, 1279},
        {kUsbTestVendor, 0x0500, 0},   {kUsbTestVendor, 0x0001, 0},   {0x2457, 0x0001, 12},      {0x8866, 0x1234, 27},
        {0x1234, 0x0002, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.product);
        EXPECT_EQ(QuarvoHardware::InterfaceTypeOfUsbDevice(FakeUsbDevice(c.vendor, c.product)), c.type);
    }
}

TEST_F(QuarvoHardwareUsb, ANewDeviceMakesAnAnnouncedConnectedInterfaceAndAFreeOneIsReused)
{
    // Must exist before the device arrives, or the arrival would not be recorded in
    // firmware.added.
    RecordingFirmwareSide firmware;
    ConnectionEventLog connections(hardware);
    FakeUsbDevice first(kUsbTestVendor, 0x0003);
    hardware.OnUsbDeviceArrived(&first);
    ASSERT_EQ(OfType(5).size(), 1);
    auto* interface = AsManaged(OfType(5).first());
    EXPECT_EQ(interface->attachedUsb, &first);
    // By the time the arrival returns, the new interface has been told to stop exactly once.
    EXPECT_EQ(interface->stops, 1);
    EXPECT_EQ(firmware.added, (std::vector<UsbDriver*>{&first}));
    EXPECT_EQ(log.Count("InterfaceAdded"), 1);
    EXPECT_EQ(connections.events, QStringList{"InterfaceConnected"});
    EXPECT_EQ(hardware.GetCurrentHardwareType(), 5);

    // The same kind again while the first is held: a second interface.
    FakeUsbDevice second(kUsbTestVendor, 0x0003);
    hardware.OnUsbDeviceArrived(&second);
    // The first interface still has its device, so it is passed over although its type fits.
    EXPECT_EQ(OfType(5).size(), 2);
    // A registered interface without a driver takes the next one.
    interface->attachedUsb = nullptr;
    FakeUsbDevice third(kUsbTestVendor, 0x0003);
    hardware.OnUsbDeviceArrived(&third);
    EXPECT_EQ(OfType(5).size(), 2);
    EXPECT_EQ(interface->attachedUsb, &third);
}

TEST_F(QuarvoHardwareUsb, UnknownProductsAndRefusedTypesMakeNothing)
{
    // The first device has the right vendor with an unmapped product, the second a mapped product
    // under another vendor. The loop variable lives for one pass, so the test relies on no
    // interface keeping its address.
    for (FakeUsbDevice device : {FakeUsbDevice(kUsbTestVendor, 0x0042), FakeUsbDevice(0x1234, 0x0003)}) {
        hardware.OnUsbDeviceArrived(&device);
        EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
    }
    // A direct cable is refused while the type already runs over the link.
    FakeUsbDevice link(kUsbTestVendor, 0x0003, QStringLiteral("USB:2"), 2);
    hardware.OnUsbDeviceArrived(&link);
    ASSERT_EQ(OfType(5).size(), 1);
    // The same kind that the link device was made with, set on the fake interface by hand before
    // the plain cable arrives.
    AsManaged(OfType(5).first())->usbTransportKind = 2;
    FakeUsbDevice cable(kUsbTestVendor, 0x0003);
    hardware.OnUsbDeviceArrived(&cable);
    EXPECT_EQ(OfType(5).size(), 1);
}

TEST_F(QuarvoHardwareUsb, AWirelessSensorAlreadyOnItsRadioIsRejected)
{
    TestSupport::LogCapture capture;
    ScriptedBLEDriverMaker drivers;
    // Each BLE driver made from this script reports that its radio connection is up, which is what
    // the arrival asks about before it accepts the cable.
    drivers.script.bleConnected = true;
    FakeUsbDevice sensor(kUsbTestVendor, kUsbTestWirelessType);
    hardware.OnUsbDeviceArrived(&sensor);
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
    EXPECT_EQ(capture.Count(QStringLiteral("USB connection rejected due to possibly already being connected via BLE")),
              1);
    // Not asked while the firmware side works on the device.
    RecordingFirmwareSide firmware;
    // Makes the firmware side hold this device. The script still says that the radio is connected,
    // so the interface made below shows that the question was skipped.
    firmware.held = &sensor;
    hardware.OnUsbDeviceArrived(&sensor);
    // Still the one driver from the first arrival; the second arrival made none to ask.
    EXPECT_EQ(drivers.made, 1);
    EXPECT_EQ(OfType(kUsbTestWirelessType).size(), 1);
}

TEST_F(QuarvoHardwareUsb, TheLoggedDataQuestionDecidesAWirelessSensorsConnection)
{
    struct Case {
        const char* name;
        bool stored;
        bool shift;
        bool answer;
        int interfaces;
        QStringList events;
    };
    // Stored data or a held Shift key brings the question, and a refusal leaves no interface. The
    // first row is the odd one: nothing is asked, the interface is made, and no InterfaceConnected
    // is raised. In the second row that event follows the accepted question.
    const Case cases[] = {
        {"nothing to ask", false, false, true, 1, {}},
        {"stored data, yes", true, false, true, 1, {"ConnectAndHarvestDataQuery", "InterfaceConnected"}},
        {"stored data, no", true, false, false, 0, {"ConnectAndHarvestDataQuery"}},
        {"shift held, no", false, true, false, 0, {"ConnectAndHarvestDataQuery"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuarvoHardware fresh;
        ManagedInterfaceMaker freshMaker(&fresh);
        // The device's driver tells of its logged data once attached.
        ScriptedBLEDriver::Script script;
        script.logStatus.hasStoredData = c.stored;
        ScriptedBLEDriver wireless(script);
        // Comes after freshMaker, so for this one type the interface is made here, with the
        // scripted driver already in it. The lambda refers to locals of this pass, and the next
        // pass registers its own.
        QuarvoHardware::RegisterInterfaceMaker(kUsbTestWirelessType, kUsbTestWirelessType, [&](int type, int subtype) {
            auto* made = new ManagedInterface(type, subtype, 2, &fresh);
            made->wirelessDriver = &wireless;
            return made;
        });
        Platform::SimulatedKeyboard keyboard;
        keyboard.SetShiftHeld(c.shift);
        ConnectionEventLog connections(fresh);
        // The reply that the event log gives when ConnectAndHarvestDataQuery is raised.
        connections.connectAnswer = c.answer;
        FakeUsbDevice sensor(kUsbTestVendor, kUsbTestWirelessType);
        fresh.OnUsbDeviceArrived(&sensor);
        EXPECT_EQ(fresh.GetInterfaces().size(), c.interfaces);
        EXPECT_EQ(connections.events, c.events);
    }
}

// A wireless sensor on its cable is offered for firmware checks with the
// wireless driver its interface made on the cable, so that its update (and
// its return from the bridge's boot loader) runs over both; a wired device
// has none.
TEST_F(QuarvoHardwareUsb, AWirelessSensorOnItsCableIsOfferedForFirmwareWithItsWirelessDriver)
{
    RecordingFirmwareSide firmware;
    ScriptedBLEDriver wireless(ScriptedBLEDriver::Script{});
    // Replaces the fixture's maker for the wireless type only; the wired device of type 5 still
    // gets an interface without a wireless driver.
    QuarvoHardware::RegisterInterfaceMaker(kUsbTestWirelessType, kUsbTestWirelessType, [&](int type, int subtype) {
        auto* made = new ManagedInterface(type, subtype, 2, &hardware);
        made->wirelessDriver = &wireless;
        return made;
    });
    FakeUsbDevice sensor(kUsbTestVendor, kUsbTestWirelessType);
    FakeUsbDevice wired(kUsbTestVendor, 0x0003);
    hardware.OnUsbDeviceArrived(&sensor);
    hardware.OnUsbDeviceArrived(&wired);
    EXPECT_EQ(firmware.added, (std::vector<UsbDriver*>{&sensor, &wired}));
    // Runs parallel to firmware.added: entry 0 is the sensor with its driver, entry 1 the wired
    // device with null.
    EXPECT_EQ(firmware.addedWireless, (std::vector<QuarvoBLEDriver*>{&wireless, nullptr}));
}

TEST_F(QuarvoHardwareUsb, ACartOnACableIsMappedByItsModeAndSubType)
{
    ScriptedBLEDriverMaker drivers;
    drivers.script.modeByte = 2;
    drivers.script.hasSubTypeRecord = true;
    // Record 5 leads to sub-type 2: once the mode is 0, the cart registered with 2 gets the device
    // and the one registered with 1 does not.
    drivers.script.subTypeRecord = 5;
    auto* restored = AsManaged(hardware.CreateAndRegisterInterface(kUsbTestCartType, 2, true, false));
    // Both carts are marked as disconnected, so being in use cannot be the reason why one is
    // passed over.
    restored->connected = false;
    auto* other = AsManaged(hardware.CreateAndRegisterInterface(kUsbTestCartType, 1, true, false));
    other->connected = false;
    other->accessoryType = 3;
    FakeUsbDevice cart(kUsbTestVendor, kUsbTestCartType);
    // Mode 2 asks for a cart with that accessory: no cart has it, and with
    // nobody to answer the question the device stays unclaimed.
    hardware.OnUsbDeviceArrived(&cart);
    // Neither cart got the device, and the count of 2 shows that no third interface was made for
    // it either.
    EXPECT_EQ(restored->attachedUsb, nullptr);
    EXPECT_EQ(other->attachedUsb, nullptr);
    EXPECT_EQ(hardware.GetInterfaces().size(), 2);

    // Without a mode the blue sub-type record finds the blue cart.
    drivers.script.modeByte = 0;
    hardware.OnUsbDeviceArrived(&cart);
    EXPECT_EQ(drivers.made, 2);
    EXPECT_EQ(restored->attachedUsb, &cart);
    EXPECT_EQ(other->attachedUsb, nullptr);
    EXPECT_EQ(hardware.GetInterfaces().size(), 2);
}

TEST_F(QuarvoHardwareUsb, ADeviceOfType1057IsMatchedByTheSensorIdsItReports)
{
    constexpr int kIdentified = 1057;
    ManagerSensors sensors(hardware);
    QuarvoHardware::RegisterInterfaceMaker(kIdentified, kIdentified, [&](int type, int subtype) {
        auto* made = new ManagedInterface(type, subtype, 4, &hardware);
        // The channels get their kind before restore places sensors on them.
        for (QuarvoInterfaceChannel* channel : made->GetChannelList())
            channel->SetKind(QuarvoInterfaceChannel::QuadrinKind);
        made->AddOutputChannel(14);
        made->connected = false;
        return made;
    });
    // Makes interfaces that differ only in the sensor on channel 0; sensor 2082 on channel 3 is
    // common to all.
    auto restore = [&](int firstSensor) {
        auto* made = AsManaged(hardware.CreateAndRegisterInterface(kIdentified, 0, true, false));
        made->Place(*sensors.Make(firstSensor), 0);
        made->Place(*sensors.Make(2082), 3);
        return made;
    };
    // Registered first on purpose of the check: taking simply the first free interface of the type
    // would pick this wrong one.
    ManagedInterface* other = restore(9);
    ManagedInterface* same = restore(5);
    ScriptedBLEDriverMaker drivers;
    drivers.script.reportedType = kIdentified;
    // The device reports 5 for channel 0 and nothing on channels 1 and 2; channel 3 is not
    // reported. The id on channel 0 therefore decides: 5 fits the second interface, while the
    // first has 9 there.
    drivers.script.sensorIds = {{0, 5}, {1, 0}, {2, 0}};
    FakeUsbDevice device(kUsbTestVendor, kIdentified);
    hardware.OnUsbDeviceArrived(&device);
    EXPECT_EQ(same->attachedUsb, &device);
    EXPECT_EQ(other->attachedUsb, nullptr);
    EXPECT_EQ(hardware.GetInterfaces().size(), 2);
}

TEST_F(QuarvoHardwareUsb, RemovalDeletesAnInterfaceUnlessItStaysWhenDisconnected)
{
    ManagerSensors sensors(hardware);
    RecordingFirmwareSide firmware;
    ConnectionEventLog connections(hardware);
    FakeUsbDevice staying(kUsbTestVendor, kUsbTestWirelessType, QStringLiteral("USB:1"));
    FakeUsbDevice leaving(kUsbTestVendor, 0x0003, QStringLiteral("USB:2"));
    hardware.OnUsbDeviceArrived(&staying);
    hardware.OnUsbDeviceArrived(&leaving);
    auto* kept = AsManaged(OfType(kUsbTestWirelessType).first());
    auto* dropped = AsManaged(OfType(5).first());
    // Set on this interface only, and it is the one difference that decides between staying and
    // being deleted below.
    kept->keepWhenDisconnected = true;
    kept->Place(*sensors.Make(11), 0);
    dropped->Place(*sensors.Make(12), 0);
    bool droppedDeleted = false;
    // The fake sets this flag when it is destroyed, so the test can see the deletion without
    // touching the dead object.
    dropped->deleted = &droppedDeleted;
    // Arrivals and sensor placement have filled both logs; clearing them leaves only what the
    // removals cause.
    log.Clear();
    connections.events.clear();

    hardware.OnUsbDeviceRemoved(&staying);
    EXPECT_EQ(kept->attachedUsb, nullptr);
    // The kept interface loses its device but keeps its sensor, ready for the device to return.
    EXPECT_NE(kept->Channel(0)->GetSensor(), nullptr);
    EXPECT_EQ(connections.events, (QStringList{"InterfaceDisconnected", "ChannelDisconnected"}));
    EXPECT_EQ(log.Count("InterfaceRemoved 1"), 0);

    // A device whose interface runs a wireless driver as well leaves
    // without InterfaceDisconnected.
    ScriptedBLEDriver wireless({});
    kept->wirelessDriver = &wireless;
    // Puts the device back directly, not through an arrival, so the same interface is certain to
    // have it for the second removal.
    kept->AttachUsbDriver(&staying);
    connections.events.clear();
    hardware.OnUsbDeviceRemoved(&staying);
    EXPECT_EQ(connections.events, QStringList{"ChannelDisconnected"});

    hardware.OnUsbDeviceRemoved(&leaving);
    EXPECT_TRUE(droppedDeleted);
    // Only the sensor of the deleted interface is removed; the one on the kept interface is not
    // counted, although its device left twice.
    EXPECT_EQ(log.Count("SensorRemoved"), 1);
    EXPECT_EQ(log.Count("InterfaceRemoved 1"), 1);
    EXPECT_EQ(hardware.GetInterfaces().size(), 1);
    // The firmware side hears of each removal, whether the interface stays or is deleted.
    EXPECT_EQ(firmware.removed, (std::vector<UsbDriver*>{&staying, &staying, &leaving}));
}

TEST_F(QuarvoHardwareUsb, AnInterfaceMadeByHandIsOfferedAnUnclaimedDevice)
{
    FakeUsbDriverManager manager;
    FakeUsbDevice held(kUsbTestVendor, 0x0003, QStringLiteral("USB:1"));
    FakeUsbDevice free(kUsbTestVendor, 0x0003, QStringLiteral("USB:2"));
    // The manager's list holds both devices, but only the first one is announced to the hardware
    // and so taken by an interface.
    manager.devices = {&held, &free};
    hardware.OnUsbDeviceArrived(&held);
    ASSERT_EQ(OfType(5).size(), 1);
    manager.released.clear();
    hardware.CreateInterface(5, 0);
    // Making a type 5 interface by hand goes through the listed devices and releases the one that
    // nobody holds; the device already attached is left alone.
    EXPECT_EQ(manager.released, (std::vector<UsbDriver*>{&free}));
    // Types without a product of their own are not offered anything.
    manager.released.clear();
    hardware.CreateInterface(20, 0);
    EXPECT_TRUE(manager.released.empty());
}

}  // namespace
