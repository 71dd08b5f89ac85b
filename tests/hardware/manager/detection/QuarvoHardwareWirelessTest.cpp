/*
 * Checks how QuarvoHardware finds or makes the interface for a wireless device, and how it treats
 * carts with their accessories and modes. Most tests register fake interfaces, set their public
 * fields to describe a situation, call one manager method and then change a field to reach the
 * next case, so the steps within a test depend on each other. The last test runs
 * QuarvoBLEDriverSensorIDAcquirer alone against a scripted driver.
 */
#include <gtest/gtest.h>

#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/detection/DetectionFakes.h"
#include "hardware/manager/detection/QuarvoBLEDriverSensorIDAcquirer.h"
#include "hardware/sensors/QuarvoOutput.h"

namespace {

using namespace HardwareTestSupport;

constexpr int kWirelessTestCartType = 1029;
constexpr int kWirelessTestSensorType = 1030;
constexpr int kFan = 7;
constexpr int kMotor = 12;

class QuarvoHardwareWireless : public ::testing::Test {
protected:
    // Sets the connected flag after registration, disconnected by default, because
    // ChooseCartInterface passes over connected carts unless their address matches.
    ManagedInterface* Cart(int subtype, bool connected = false)
    {
        auto* cart = AsManaged(hardware.CreateAndRegisterInterface(kWirelessTestCartType, subtype, true, false));
        cart->connected = connected;
        return cart;
    }

    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    HardwareEventLog log{hardware};
};

TEST(QuarvoHardwareDeviceNames, ClassicNamesGiveTheirInterfaceType)
{
    // The model name may stand anywhere in the text, as in "My VorrelLink", but its letter case
    // counts: "tarvex" gives 0. "Tarvex 460" gives 17 and not 22, so the number 460 alone does not
    // select the type of "KV 460".
    const std::pair<const char*, int> cases[] = {
        {"Tarvex 4512", 17}, {"My VorrelLink", 16}, {"Spectrometer-2", 20}, {"Polarion 7", 21}, {"KV 460", 22},
        {"Heatlet 12", 1025}, {"tarvex", 0},        {"Headset", 0},         {"Tarvex 460", 17},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(QuarvoHardware::InterfaceTypeFromDeviceName(QString::fromLatin1(name)), type) << name;
}

TEST_F(QuarvoHardwareWireless, TheCartWithTheReportedAccessoryBeatsTheOneOfTheSubType)
{
    ManagedInterface* red = Cart(1);
    red->accessoryType = 3;
    ManagedInterface* blue = Cart(2);
    blue->accessoryType = 5;
    // Red has the requested sub-type 1 but accessory 3; blue has sub-type 2 but the requested
    // accessory 5. The accessory weighs more, so blue wins.
    EXPECT_EQ(hardware.ChooseCartInterface(1, QString(), 5), blue);
    // The cart with that address wins outright, connected or not.
    red->connected = true;
    red->connectionId = QStringLiteral("AA:BB");
    // Sub-type 2 and accessory 5 both describe blue, yet the address leads to red, which is even
    // connected.
    EXPECT_EQ(hardware.ChooseCartInterface(2, QStringLiteral("AA:BB"), 5), red);
    // No cart scores: none.
    blue->connected = true;
    // Both carts are connected by now and no address is given, so neither can be chosen, although
    // red has the sub-type and blue the accessory.
    EXPECT_EQ(hardware.ChooseCartInterface(1, QString(), 5), nullptr);
}

TEST_F(QuarvoHardwareWireless, ConnectingADeviceTwiceFindsTheSameInterface)
{
    Drosk::IInterface* first = hardware.ConnectWirelessDevice(kWirelessTestCartType, 1, QStringLiteral("cart-1"), false, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), kWirelessTestCartType);
    // The test stores the id on the fake itself, so that the second call has something to
    // recognise the interface by.
    AsManaged(first)->connectionId = QStringLiteral("cart-1");
    EXPECT_EQ(hardware.ConnectWirelessDevice(kWirelessTestCartType, 1, QStringLiteral("cart-1"), false, 0), first);
    EXPECT_EQ(hardware.GetInterfaces().size(), 1);
    // A disconnected one of another sub-type is taken when no exact one is.
    AsManaged(first)->connected = false;
    // Neither the id nor the sub-type fits, but the interface is free and of the right type, so it
    // is taken in place of making another.
    EXPECT_EQ(hardware.ConnectWirelessDevice(kWirelessTestCartType, 2, QStringLiteral("cart-2"), false, 0), first);
}

TEST_F(QuarvoHardwareWireless, AnEmptyNameTakesTheNextPlaceholder)
{
    Drosk::IInterface* made = hardware.ConnectWirelessDevice(kWirelessTestSensorType, 0, QString(), false, 0);
    ASSERT_NE(made, nullptr);
    // The number has three digits and rises with each unnamed device. The second call also gets an
    // interface of its own, since an empty name identifies nothing.
    EXPECT_EQ(AsManaged(made)->deviceName, QStringLiteral("xxx-001"));
    Drosk::IInterface* next = hardware.ConnectWirelessDevice(kWirelessTestSensorType, 0, QString(), false, 0);
    EXPECT_NE(next, made);
    EXPECT_EQ(AsManaged(next)->deviceName, QStringLiteral("xxx-002"));
}

TEST_F(QuarvoHardwareWireless, OverTheUsbLinkTheOneFreeCartWithoutAccessoryIsTaken)
{
    ManagedInterface* cart = Cart(1);
    // Starts as true so that the check after the call proves that the call itself cleared it.
    bool failed = true;
    // The request is for sub-type 2 and the cart has 1; over this link the only free cart is taken
    // all the same.
    EXPECT_EQ(hardware.ConnectOverBleLink(kWirelessTestCartType, 2, QStringLiteral("c"), 0, nullptr, failed), cart);
    EXPECT_FALSE(failed);
    cart->connected = true;
    // With its one cart connected the call gives null and reports the failure through the last
    // argument.
    EXPECT_EQ(hardware.ConnectOverBleLink(kWirelessTestCartType, 2, QStringLiteral("c"), 0, nullptr, failed), nullptr);
    EXPECT_TRUE(failed);
}

TEST_F(QuarvoHardwareWireless, AccessoriesAreNamedAndAnnouncedAndOneCartTakesOne)
{
    ManagedInterface* cart = Cart(1);
    Drosk::IOutput* fan = hardware.CreateAccessory(kFan, cart, 0);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->GetType(), kFan);
    EXPECT_EQ(fan->GetName(), QStringLiteral("AirvaneAccessory"));
    EXPECT_EQ(log.Count("OutputAttached 1"), 1);
    // The cart already carries the fan, so even an accessory of another kind is refused.
    EXPECT_EQ(hardware.CreateAccessory(kMotor, cart, 0), nullptr);
    // Counted after the refusal, to show that the rejected motor left no channel behind.
    EXPECT_EQ(cart->GetChannelList().size(), 3u);

    Drosk::IOutput* motor = hardware.CreateAccessory(kMotor, Cart(2), 0);
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->GetName(), QStringLiteral("TorqletAccessory"));
    // Only fans and motors, only on carts.
    EXPECT_EQ(hardware.CreateAccessory(3, Cart(1), 0), nullptr);
    auto* sensor = hardware.CreateAndRegisterInterface(kWirelessTestSensorType, 0, true, false);
    EXPECT_EQ(hardware.CreateAccessory(kFan, sensor, 0), nullptr);
}

TEST_F(QuarvoHardwareWireless, ModesGoOnlyToCarts)
{
    ManagedInterface* cart = Cart(1);
    EXPECT_TRUE(hardware.SetInterfaceMode(3, cart, 0));
    EXPECT_EQ(cart->modeCalls, std::vector<int>{3});
    // The cart has accepted mode 3, so another mode is refused. The later check that modeCalls is
    // still {3} shows that 4 never reached the cart.
    EXPECT_FALSE(hardware.SetInterfaceMode(4, cart, 0));
    // With its accessory flag set the cart takes the mode as an accessory.
    cart->accessoryAttached = true;
    EXPECT_TRUE(hardware.SetInterfaceMode(5, cart, 0));
    EXPECT_EQ(cart->accessoryCalls, std::vector<int>{5});
    EXPECT_EQ(cart->modeCalls, std::vector<int>{3});
    auto* sensor = AsManaged(hardware.CreateAndRegisterInterface(kWirelessTestSensorType, 0, true, false));
    EXPECT_FALSE(hardware.SetInterfaceMode(3, sensor, 0));
    EXPECT_TRUE(sensor->modeCalls.empty());
}

TEST_F(QuarvoHardwareWireless, SeveralWirelessInterfacesAreTwoOnRadioOrOneOnEach)
{
    // Each interface made here starts with a radio driver; the argument decides whether it has a
    // cable as well.
    auto wireless = [&](bool cable) {
        auto* made = AsManaged(hardware.CreateAndRegisterInterface(kWirelessTestSensorType, 0, true, false));
        made->bleDriver = true;
        made->usbDriver = cable;
        return made;
    };
    wireless(false);
    EXPECT_FALSE(hardware.HasMultipleWirelessInterfaces());
    // This one has radio and cable, so together with the first there are two on the radio.
    ManagedInterface* cable = wireless(true);
    EXPECT_TRUE(hardware.HasMultipleWirelessInterfaces());
    // Leaves one interface on the radio alone and one on the cable alone, which does not count as
    // several. The next one made brings the radio count back to two.
    cable->bleDriver = false;
    EXPECT_FALSE(hardware.HasMultipleWirelessInterfaces());
    wireless(false);
    EXPECT_TRUE(hardware.HasMultipleWirelessInterfaces());
}

// The firmware side meets a wireless device in the same poll that connects
// it.
TEST_F(QuarvoHardwareWireless, APollConnectsAdvertisedDevicesBeforeTheFirmwareSideLooksAtTheDevices)
{
    ScriptedBLEScanner windows{BLEScanners::WindowsStandIn()};
    BLEDeviceSummary advertised;
    advertised.name = QStringLiteral("Heat-1");
    advertised.typeId = kWirelessTestSensorType;
    advertised.connected = true;
    windows.advertised = {advertised};
    RecordingFirmwareSide firmware;
    QVector<int> interfacesAtEachLook;
    // Runs whenever the firmware side is polled and notes how many interfaces are registered at
    // that moment.
    firmware.polled = [&] { interfacesAtEachLook.append(hardware.GetInterfaces().size()); };

    hardware.PollForConnections();

    // One look, with one interface already there. If the firmware side were polled first, the list
    // would hold 0.
    EXPECT_EQ(interfacesAtEachLook, QVector<int>{1});
}

TEST(QuarvoBLEDriverSensorIDAcquirer, CollectsIdsUpToTheLastExpectedIndex)
{
    ScriptedBLEDriver::Script script;
    // Index 7 lies outside the four slots and its 99 is dropped. Index 2 comes last and is the one
    // that completes the set.
    script.sensorIds = {{0, 5}, {1, 0}, {7, 99}, {2, 8}};
    ScriptedBLEDriver driver(script);
    QuarvoBLEDriverSensorIDAcquirer acquirer(driver, 4, 2);
    // Slot 3 is filled in advance because the driver never reports it; the ids are complete after
    // index 2 without waiting for 3.
    acquirer.Preset(3, 2082);
    EXPECT_FALSE(acquirer.IsComplete());
    // The scripted driver reports its ids within this call, so the acquirer is complete as soon as
    // it returns.
    driver.RequestSensorIdQuick(0, 1000);
    EXPECT_TRUE(acquirer.IsComplete());
    EXPECT_EQ(acquirer.GetCount(), 4);
    // A reported 0 is kept as 0, while the positions 4 and -1, outside the four slots, both give
    // -1.
    const std::vector<int> ids{acquirer.GetSensorId(0), acquirer.GetSensorId(1), acquirer.GetSensorId(2),
                               acquirer.GetSensorId(3), acquirer.GetSensorId(4), acquirer.GetSensorId(-1)};
    EXPECT_EQ(ids, (std::vector<int>{5, 0, 8, 2082, -1, -1}));
}

}  // namespace
