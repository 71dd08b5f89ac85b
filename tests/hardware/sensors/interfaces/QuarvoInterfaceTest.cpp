/*
 * Builds interfaces of scripted types in a test rig and checks how they load channels, attach
 * sensors and outputs, pick a device connection and answer queries when no device is present. Most
 * tests create an InterfaceRig, add a ScriptedInterface by type number, act on it, and compare its
 * state with the calls and events it recorded. The rig's manager keeps a log that several tests
 * clear just before the step under test, so the expected lists hold the consequences of that step
 * alone. Drivers are plain locals that the interface points to without owning, so a test that sets
 * one detaches it before leaving.
 */
#include "hardware/sensors/QuarvoInterface.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/wired/usb/ble/BleUsbDriver.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "updates/IFirmwareQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using InterfaceTestSupport::FakeUsbDriver;
using InterfaceTestSupport::InterfaceRig;
using InterfaceTestSupport::ScriptedInterface;

namespace InterfaceBaseTests {

// Returns the ids in the order GetSensors delivers them, so a comparison with a vector checks the
// order and any repeats as well as the set of sensors.
std::vector<int> SensorIds(const QuarvoInterface& interface)
{
    std::vector<QuarvoSensor*> sensors;
    interface.GetSensors(sensors);
    std::vector<int> ids;
    for (const QuarvoSensor* sensor : sensors)
        ids.push_back(sensor->GetId());
    return ids;
}

// Loading type 99 has to report failure through its return value and leave an interface that can
// still be queried, with an empty channel list and an empty name.
TEST(InterfaceDatasheetTest, ATypeWithoutElementHasNoChannels)
{
    InterfaceRig rig;
    ScriptedInterface& interface = rig.Add(99);
    EXPECT_FALSE(interface.LoadInterfaceDatasheet(99));
    EXPECT_TRUE(interface.GetChannelList().empty());
    EXPECT_TRUE(interface.GetName().isEmpty());
}

// Type 5 covers kinds, labels and plug detection, and type 11 covers channel texts and outputs.
// The expected values come from the datasheets the rig supplies, so a change to those datasheets
// has to be matched here.
TEST(InterfaceDatasheetTest, ChannelsTakeKindsTextsNamesAndOutputs)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    EXPECT_EQ(box.GetName(), QStringLiteral("Lab Box"));
    // An ASSERT rather than an EXPECT, because the lines below index channels 0 to 2 and must not
    // run on a shorter list.
    ASSERT_EQ(box.GetChannelList().size(), 4u);
    EXPECT_EQ(box.GetChannel(0)->GetKind(), 3);
    EXPECT_EQ(box.GetChannel(1)->GetKind(), 1);
    EXPECT_EQ(box.GetChannel(1)->GetLabel(), QStringLiteral("Port 2")) << "Ordinal fills the placeholder";
    // A channel that detects plugs starts out unplugged until SetPlugged(true) is called on it,
    // while channel 1 counts as plugged from the start.
    EXPECT_TRUE(box.GetChannel(2)->IsPlugDetect());
    EXPECT_FALSE(box.GetChannel(2)->IsPlugged());
    EXPECT_TRUE(box.GetChannel(1)->IsPlugged());

    ScriptedInterface& generator = rig.Add(11);
    const auto& channels = generator.GetChannelList();
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_FALSE(channels[0]->HasChannelText()) << "empty qualifier: no channel id";
    EXPECT_TRUE(channels[1]->HasChannelText());
    EXPECT_TRUE(channels[1]->HasQualifiedText());
    EXPECT_EQ(channels[1]->GetChannelText(), QStringLiteral("Volts"));
    EXPECT_EQ(channels[1]->GetKind(), 4);
    EXPECT_EQ(channels[3]->GetKind(), 0) << "an unknown Type";
    // Channel 1 has kind 4 and still no output, so code that walks the channels has to test
    // GetOutput for null instead of relying on the kind.
    EXPECT_EQ(channels[1]->GetOutput(), nullptr);
    QuarvoOutput* output = channels[2]->GetOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetType(), 4);
    EXPECT_EQ(output->GetOrdinal(), 3) << "OrdinalPos stands in for a missing Ordinal";
    EXPECT_EQ(output->GetName(), QStringLiteral("Port %1")) << "without Ordinal the name keeps its placeholder";
    EXPECT_EQ(output->GetQuarvoInterface(), &generator);
}

// Two listing rules are compared. Type 6 has its own display order: sensors 10, 11 and 50 go on
// channels 0, 1 and 2 but are listed as 11, 50, 10. Type 5 lists by channel, and a sensor with
// several entries appears once, at the last of them.
TEST(InterfaceDatasheetTest, SensorsListInDisplayOrderOrOnceAtTheirLastChannel)
{
    InterfaceRig rig;
    ScriptedInterface& ordered = rig.Add(6);
    rig.Attach(ordered, 0, 10);
    rig.Attach(ordered, 1, 11);
    rig.Attach(ordered, 2, 50);
    EXPECT_EQ(SensorIds(ordered), (std::vector<int>{11, 50, 10}));

    ScriptedInterface& box = rig.Add(5);
    rig.Attach(box, 0, 10);
    // Sensor 20 is attached before sensor 11 although it sits on a higher channel, so the expected
    // list 10, 11, 20 shows that the time of attaching does not decide the order.
    QuarvoSensor* gate = rig.Attach(box, 2, 20);
    ASSERT_NE(gate, nullptr);
    rig.Attach(box, 1, 11);
    EXPECT_EQ(SensorIds(box), (std::vector<int>{10, 11, 20}));
    // Sensor 20 has two entries in the interface yet gives one item in the list above. Its ordinal
    // 2 agrees with its zero-based place in that list.
    EXPECT_EQ(box.GetSensorEntryCount(gate), 2);
    EXPECT_EQ(box.GetSensorOrdinal(gate), 2);
}

TEST(InterfaceTypesTest, TypeSetsAndProductIds)
{
    // The last two values are the ends of a range: 1024 and 1279 belong to it, while their
    // neighbours 1023 and 1280 in the next list do not.
    for (int type : {3, 4, 8, 13, 16, 17, 22, 25, 26, 28, 1024, 1279})
        EXPECT_TRUE(QuarvoInterface::IsSensorCapableType(type)) << type;
    for (int type : {1, 2, 9, 11, 18, 23, 1023, 1280})
        EXPECT_FALSE(QuarvoInterface::IsSensorCapableType(type)) << type;
    for (int type : {16, 17, 18, 20, 21, 22, 1100})
        EXPECT_TRUE(QuarvoInterface::IsExtendedFamilyTypeCode(type)) << type;
    EXPECT_FALSE(QuarvoInterface::IsExtendedFamilyTypeCode(19));

    // The pairs are type first, product id second, and the loop checks them in both directions.
    // Type 5 must give product id 3 and product id 3 must give type 5, so two types sharing one
    // product id would fail here.
    const std::pair<int, int> table[] = {{3, 2},   {4, 5},   {5, 3},   {6, 6},   {7, 9},   {8, 8},
                                         {9, 257}, {11, 10}, {13, 12}, {16, 13}, {17, 11}, {19, 128},
                                         {20, 32}, {21, 33}, {22, 14}, {25, 15}, {26, 16}, {28, 17}};
    for (const auto& [type, productId] : table) {
        EXPECT_EQ(QuarvoInterface::ProductIdOfType(type), productId) << type;
        EXPECT_EQ(QuarvoInterface::InterfaceTypeFromProductId(productId), type) << productId;
    }
    EXPECT_EQ(QuarvoInterface::ProductIdOfType(1), 0);
    // Here the product id comes first, the reverse of the table above. Ids 1024 to 1279 stand for
    // the type of the same number. Id 4 gives 0 even though 4 is a valid type, because no type in
    // the table has product id 4.
    const std::pair<int, int> passThrough[] = {{1024, 1024}, {1279, 1279}, {1280, 0}, {1023, 0}, {4, 0}, {0, 0}};
    for (const auto& [productId, type] : passThrough)
        EXPECT_EQ(QuarvoInterface::InterfaceTypeFromProductId(productId), type) << productId;
}

// Covers when a label counts as one: it must not be empty, and it needs either a subtype other
// than 0 or the form of a device id.
TEST(InterfaceIdentityTest, HasLabelNeedsASubtypeOrADeviceId)
{
    InterfaceRig rig;
    ScriptedInterface& interface = rig.Add(5);
    struct Case {
        const char* label;
        int subType;
        bool expected;
    };
    // With subtype 0 the text itself decides. "123-456" passes with three digits, a dash and three
    // digits; "1234567" lacks the dash and "12-3456" has it one place too early, so both fail. The
    // empty label fails even with subtype 1.
    const Case cases[] = {{"", 1, false},       {"A", 0, false},       {"A", 2, true},
                          {"123-456", 0, true}, {"1234567", 0, false}, {"12-3456", 0, false}};
    // The same interface serves all the cases, so both label and subtype are set on each pass and
    // nothing carries over from the case before.
    for (const Case& c : cases) {
        interface.SetLabel(QString::fromLatin1(c.label));
        interface.SetSubType(c.subType);
        EXPECT_EQ(interface.HasLabel(), c.expected) << c.label << " " << c.subType;
    }
}

// Pins the default answers that callers rely on when there is no hardware. They are not uniformly
// false: IsSavedInSettings, ReservedQuery, CanAttachSensor, IsChannelUsable and the three sampling
// calls answer true, so that a missing device does not block those paths.
TEST(InterfaceBaseAnswersTest, EveryOperationWithoutADeviceGivesItsEmptyAnswer)
{
    InterfaceRig rig;
    ScriptedInterface& interface = rig.Add(5);
    QuarvoInterface& base = interface;
    // Scratch targets for the output parameters below. Several rows share them, and
    // GetBatteryLevel even gets flag twice, so these rows judge the return value and not what was
    // written.
    bool flag = false;
    int value = 0;
    double number = 0.0;
    QString text;
    std::vector<double> values;
    QDomElement element;
    // The lambdas capture by reference and run in the loop at the end, not here. Calls through
    // base still dispatch virtually; the two rows that spell out QuarvoInterface:: bypass that and
    // reach the base version even where a derived class overrides it.
    const std::pair<const char*, std::function<bool()>> answers[] = {
        {"GetSerialNumber", [&] { return base.GetSerialNumber().isEmpty(); }},
        {"IsVirtualDevice", [&] { return !base.IsVirtualDevice(); }},
        {"GetAccessories", [&] { return base.GetAccessories(2).isEmpty(); }},
        {"GetOutputs", [&] { return base.GetOutputs().isEmpty(); }},
        {"GetConnectionKind", [&] { return base.GetConnectionKind() == 0; }},
        {"IsWirelessConnection", [&] { return !base.IsWirelessConnection(); }},
        {"RequestDisconnect", [&] { return base.RequestDisconnect() == 0; }},
        {"IsConnected", [&] { return !base.IsConnected(); }},
        {"GetBLEDriver", [&] { return base.GetBLEDriver() == nullptr; }},
        {"spare flags",
         [&] { return !base.IsSpareFlagSet() && !base.IsSecondSpareFlagSet() && !base.IsThirdSpareFlagSet(); }},
        {"GetFirmwareVersion", [&] { return base.GetFirmwareVersion().isEmpty(); }},
        {"CheckFirmware", [&] { return !base.CheckFirmware(); }},
        {"GetBatteryLevel", [&] { return base.GetBatteryLevel(flag, flag) == -1; }},
        {"IsBatteryLow", [&] { return !base.IsBatteryLow(); }},
        {"StartDataLogging", [&] { return !base.StartDataLogging({}, false); }},
        {"ExportLoggedData", [&] { return !base.ExportLoggedData(true); }},
        {"GetLoggingDuration", [&] { return base.GetLoggingDuration({1.0}) == 0.0; }},
        {"IsInUse", [&] { return !base.IsInUse(); }},
        {"MoveServo", [&] { return !base.MoveServo(1, 2, 3); }},
        {"ReadGlyphetStatus", [&] { return !base.ReadGlyphetStatus(flag, value, flag); }},
        {"GetMeltTempStatus", [&] { return base.GetMeltTempStatus() == -1; }},
        {"ReadOdoProbeInfo", [&] { return !base.ReadOdoProbeInfo(value, value, text); }},
        {"expansion port", [&] { return !base.IsExpansionPortActive() && base.GetExpansionPortCode() == 0; }},
        {"IsSavedInSettings", [&] { return base.IsSavedInSettings(); }},
        {"ReservedQuery", [&] { return base.ReservedQuery(); }},
        {"GetErrorCode", [&] { return base.GetErrorCode() == 0; }},
        {"GetSpectrometerSettings", [&] { return base.GetSpectrometerSettings() == nullptr; }},
        {"GetStressStrainInterface", [&] { return base.GetStressStrainInterface() == nullptr; }},
        {"PrepareSampling", [&] { return base.PrepareSampling() && base.StartSampling(0xfffe) && base.StopSampling(); }},
        {"GetProbeState", [&] { return base.GetProbeState(nullptr) == -1; }},
        {"LimitSampleRate", [&] { return base.LimitSampleRate(nullptr, 0.25, false) == 0.25; }},
        {"GetSensorsForChannel",
         [&] {
             // A local list, so that the check for emptiness covers this call alone: a refused
             // query must not leave entries behind.
             QVector<QPair<QString, int>> sensors;
             return !base.GetSensorsForChannel(0, sensors) && sensors.isEmpty();
         }},
        {"CanAttachSensor", [&] { return base.CanAttachSensor(0, 10, flag); }},
        {"GetOutputStatus", [&] { return !base.GetOutputStatus(nullptr, 0, number); }},
        {"SetOutputSweepDuration", [&] { return !base.SetOutputSweepDuration(nullptr); }},
        {"ZeroOutputs", [&] { return !base.ZeroOutputs() && !base.CanAddOutputChannels(); }},
        {"DetachOutput", [&] { return !base.DetachOutput(nullptr); }},
        {"ReadSensorId", [&] { return base.ReadSensorId(0) == 0; }},
        {"FetchDatasheetFromSensor", [&] { return !base.QuarvoInterface::FetchDatasheetFromSensor(0, element); }},
        {"ReadFactoryCalibration", [&] { return !base.QuarvoInterface::ReadFactoryCalibration(0, 1, values); }},
        {"GetSensorPort", [&] { return base.GetSensorPort(nullptr) == -1; }},
        {"GetSensorOrdinal", [&] { return base.GetSensorOrdinal(nullptr) == -1; }},
        {"IsSensorSettled", [&] { return !base.IsSensorSettled(nullptr, &flag); }},
        {"IsChannelUsable", [&] { return base.IsChannelUsable(nullptr); }},
        {"GetPreferredColor",
         [&] {
             // Starts at 7 so that the final 0 proves the call cleared the colour. Starting at 0
             // would also pass if the call wrote nothing.
             ColorValue color = 7;
             return !base.GetPreferredColor(color) && color == 0;
         }},
        {"ReadMeasurement", [&] { return base.ReadSingleValue(nullptr).value == 0.0; }},
        {"GetSelectableSensors",
         [&] {
             QVector<QPair<QString, int>> sensors;
             return !base.GetSelectableSensors(0, sensors, false) && sensors.isEmpty();
         }},
        {"PortValues",
         [&] { return !base.CanSetPortValue(0, 0, 1) && base.GetPortValue(0) == 0 && !base.SetPortValue(0, 1); }},
    };
    // EXPECT lets the loop go on after a failing row, and the name in the message tells which
    // operation gave the wrong answer.
    for (const auto& [name, holds] : answers)
        EXPECT_TRUE(holds()) << name;
}

// Sensor 20 is attached at channel 1 and fills channel 2 as well. Either channel counts as
// connected only when a driver is set and both channels are plugged, so the test adds these
// conditions one after the other.
TEST(InterfaceConnectionTest, ATwoInputSensorNeedsBothChannelsPresent)
{
    InterfaceRig rig;
    FakeUsbDriver driver(QStringLiteral("USB:1f"), 1);
    ScriptedInterface& box = rig.Add(5);
    QuarvoSensor* gate = rig.Attach(box, 1, 20);
    ASSERT_NE(gate, nullptr);
    // Confirms that attaching at channel 1 also filled channel 2, which the checks below depend
    // on.
    ASSERT_EQ(box.GetChannel(2)->GetSensor(), gate);
    EXPECT_FALSE(box.IsChannelConnected(box.GetChannel(1))) << "no device";
    box.usbDriver = &driver;
    // Channel 1 is plugged itself, but its sensor also needs channel 2, so the answer is still
    // false with a driver in place.
    EXPECT_FALSE(box.IsChannelConnected(box.GetChannel(1))) << "channel 2 detects plugs and reports none";
    EXPECT_FALSE(box.IsChannelConnected(box.GetChannel(2)));
    EXPECT_FALSE(gate->IsConnected());
    box.GetChannel(2)->SetPlugged(true);
    EXPECT_TRUE(box.IsChannelConnected(box.GetChannel(1)));
    EXPECT_TRUE(gate->IsConnected()) << "the sensor asks for each of its channels";
    EXPECT_TRUE(box.GetChannel(1)->IsServed());
    EXPECT_FALSE(box.IsChannelConnected(nullptr));
    // Has the index of a real channel and names box as its interface, but is not in the box's
    // channel list. Both queries must reject it, so a match on the index is not enough.
    QuarvoInterfaceChannel stranger(1, &box);
    EXPECT_FALSE(box.IsChannelConnected(&stranger));
    EXPECT_FALSE(box.IsChannelPresent(&stranger));
    EXPECT_TRUE(box.IsChannelPresent(box.GetChannel(2)));
    // The driver is declared after the rig and is therefore destroyed first. Without this line the
    // box would hold a dangling pointer while the rig is torn down.
    box.usbDriver = nullptr;
}

// The address shown depends on the kind of connection: none gives "No device", kind 1 gives the
// fixed text "USB cable" in place of the port name, and kind 2 gives the port name itself.
TEST(InterfaceConnectionTest, DeviceAddressByDriver)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    EXPECT_EQ(box.GetDeviceAddress(), QStringLiteral("No device"));
    FakeUsbDriver cable(QStringLiteral("USB:1f"), 1);
    box.usbDriver = &cable;
    EXPECT_EQ(box.GetDeviceAddress(), QStringLiteral("USB cable"));
    EXPECT_EQ(box.GetConnectionKind(), 1);
    FakeUsbDriver link(QStringLiteral("COM7"), 2);
    box.usbDriver = &link;
    EXPECT_EQ(box.GetDeviceAddress(), QStringLiteral("COM7"));
    EXPECT_EQ(box.GetConnectionKind(), 2);
    // Stands for a wireless link although it is set through the same usbDriver field as the cable
    // drivers, so IsWirelessConnection has to tell them apart by the driver.
    BleUsbDriver tunnel;
    box.usbDriver = &tunnel;
    EXPECT_TRUE(box.IsWirelessConnection());
    box.usbDriver = nullptr;
}

// Connects one box three times: to a port another interface holds, to an empty name, and to the
// generic cable name. The log fixes the order of release, mark and lookup.
TEST(InterfaceConnectionTest, ConnectToHardwareReleasesFindsAndClearsTheMark)
{
    InterfaceRig rig;
    ScriptedInterface& other = rig.Add(9);
    ScriptedInterface& box = rig.Add(5);
    FakeUsbDriver held(QStringLiteral("COM3"), 2);
    // The other interface holds COM3, so connecting the box to that port has to take the driver
    // away from it first.
    other.usbDriver = &held;
    FakeUsbDriver own(QStringLiteral("USB:aa"), 1);
    box.usbDriver = &own;
    // The stash is where FindStashedDriver looks, so a driver has to be entered here under its
    // port name to be found.
    rig.manager.stash[QStringLiteral("COM3")] = &held;
    EXPECT_TRUE(box.ConnectToHardware(QStringLiteral("COM3")));
    EXPECT_EQ(box.GetUsbDriver(), &held);
    EXPECT_EQ(other.GetUsbDriver(), nullptr);
    // The release comes before the lookup, because the driver has to leave its holder before the
    // box can take it. The being-connected mark encloses the lookup and is cleared afterwards.
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("ReleaseUsbDriver COM3"), QStringLiteral("BeingConnected set"),
                           QStringLiteral("FindStashedDriver COM3"), QStringLiteral("BeingConnected cleared")}))
        << "the own direct-USB driver was detached, not released";

    rig.manager.log.clear();
    // The box now holds COM3, which is kind 2, so letting go of it is logged as a release, unlike
    // the cable driver detached in the first step.
    EXPECT_TRUE(box.ConnectToHardware(QString())) << "an empty name only releases";
    EXPECT_EQ(box.GetUsbDriver(), nullptr);
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("ReleaseUsbDriver COM3")});

    rig.manager.log.clear();
    // The third argument is the product id. Id 9 belongs to type 7 and id 3 to type 5, so only the
    // second driver suits this box although both are unused.
    FakeUsbDriver wrongProduct(QStringLiteral("USB:01"), 1, 9);
    FakeUsbDriver matching(QStringLiteral("USB:02"), 1, 3);
    rig.manager.unusedDrivers = {&wrongProduct, &matching};
    rig.manager.stash[QStringLiteral("USB:02")] = &matching;
    // "USB cable" names no particular port. The unused drivers are searched for a matching product
    // id, which leads to USB:02, and the single lookup logged below shows that USB:01 was passed
    // over without one.
    EXPECT_TRUE(box.ConnectToHardware(QStringLiteral("USB cable"))) << "type 5 has product id 3";
    EXPECT_EQ(box.GetUsbDriver(), &matching);
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("FindStashedDriver")),
              QStringList{QStringLiteral("FindStashedDriver USB:02")});
    // A mark left set would make the box look as if it were still connecting after the call has
    // returned.
    EXPECT_EQ(rig.manager.beingConnected, nullptr);
    box.usbDriver = nullptr;
}

// Dropping the channels of a generator must not leave a voltage on its output. The zero is
// expected here although the test never switches the output on.
TEST(InterfaceOutputsTest, ReleasingAnOutputNotAtZeroSendsZeroFirst)
{
    // NaN compares unequal to 0.0, so it takes the same path as 2.5: an amplitude that is not
    // known to be zero is reset too.
    for (double amplitude : {2.5, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        InterfaceRig rig;
        // Owned by the test instead of being added to the rig. It is declared after the rig, so it
        // is destroyed while the manager it refers to still exists.
        auto generator = std::make_unique<ScriptedInterface>(11, rig.manager);
        QuarvoOutput* output = generator->GetChannel(2)->GetOutput();
        ASSERT_NE(output, nullptr);
        output->SetDCVoltage(amplitude);
        QStringList* calls = &generator->calls;
        // Drops whatever was recorded during construction and while the amplitude was set, so the
        // list shows just what ReleaseChannels sends.
        calls->clear();
        generator->ReleaseChannels();
        if (amplitude == 0.0)
            EXPECT_TRUE(calls->isEmpty());
        else
            EXPECT_EQ(*calls, QStringList{QStringLiteral("Amplitude 0")}) << amplitude;
        EXPECT_TRUE(generator->GetChannelList().empty());
    }
}

// Follows one output through being added, removed and attached again, and checks the events in
// order. In the logged texts the first number is the output's type and not its channel.
TEST(InterfaceOutputsTest, AddRemoveAndAttachOutputChannelsWithTheirEvents)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    // The 4 is the output type. Type 5 starts with channels 0 to 3, so the new channel also gets
    // index 4, and the two numbers agree by coincidence.
    ASSERT_TRUE(box.AddOutputChannel(4));
    ASSERT_EQ(box.GetChannelList().size(), 5u);
    QuarvoInterfaceChannel* channel = box.GetChannel(4);
    EXPECT_EQ(channel->GetIndex(), 4);
    EXPECT_EQ(channel->GetKind(), 4);
    EXPECT_TRUE(channel->IsPlugged());
    EXPECT_FALSE(channel->IsPlugDetect());
    QuarvoOutput* output = channel->GetOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetQuarvoInterface(), &box);
    EXPECT_EQ(box.FindChannelOfOutput(output), channel);

    rig.manager.log.clear();
    // Removal reports the switch-off before the detaching. The output object survives it, since
    // the same pointer is attached again below.
    EXPECT_TRUE(box.RemoveChannelOutput(channel, true));
    EXPECT_EQ(channel->GetOutput(), nullptr);
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("OutputSwitched 4 0"), QStringLiteral("OutputDetached 4 0")}));

    rig.manager.log.clear();
    // The attached event is expected twice, once before the output is switched on and once after,
    // so a listener must cope with both. The output ends up enabled.
    EXPECT_TRUE(box.AttachOutput(output, channel));
    EXPECT_EQ(rig.manager.log, (QStringList{QStringLiteral("OutputAttached 4 0"), QStringLiteral("OutputSwitched 4 1"),
                                            QStringLiteral("OutputAttached 4 1")}));
    EXPECT_TRUE(output->IsEnabled());
    // Not in the box's list although it was built for it, so attaching and removing must both
    // refuse it.
    QuarvoInterfaceChannel stranger(0, &box);
    EXPECT_FALSE(box.AttachOutput(output, &stranger));
    EXPECT_FALSE(box.RemoveChannelOutput(&stranger, false));
}

// An output in mode 2 is switched along with sampling. The channel range given to
// SwitchAutoOutputs includes both ends: the output on channel 2 is untouched by 0 to 1 and
// switched by 2 to 2.
TEST(InterfaceOutputsTest, AutoOutputsFollowSamplingExceptDuringARestart)
{
    InterfaceRig rig;
    ScriptedInterface& generator = rig.Add(11);
    QuarvoOutput* output = generator.GetChannel(2)->GetOutput();
    output->SetOutputMode(2);
    output->SetZeroOnStart(true);
    output->SetDCVoltage(3.0);
    generator.calls.clear();

    // While the trigger is restarting, the call must neither switch the output nor send anything
    // to the device.
    rig.manager.trigger.restarting = true;
    generator.SwitchAutoOutputs(0, 3, true);
    EXPECT_FALSE(output->IsEnabled());
    EXPECT_TRUE(generator.calls.isEmpty());

    rig.manager.trigger.restarting = false;
    generator.SwitchAutoOutputs(0, 3, true);
    EXPECT_TRUE(output->IsEnabled());
    // The 3.0 set earlier is replaced by 0 at the start, and the zero goes out after the enable
    // call, as the next line checks.
    EXPECT_EQ(output->GetDCVoltage(), 0.0) << "zero on start";
    EXPECT_EQ(generator.calls, (QStringList{QStringLiteral("Enabled 4"), QStringLiteral("Amplitude 0")}));
    generator.SwitchAutoOutputs(0, 1, false);
    EXPECT_TRUE(output->IsEnabled()) << "outside the range";
    generator.SwitchAutoOutputs(2, 2, false);
    EXPECT_FALSE(output->IsEnabled());
}

// Type 7 allows one sensor to be on at a time and type 6 allows several. The same steps run on
// both, so the type makes the difference.
TEST(InterfaceSensorsTest, TurningOnOneSensorTurnsTheOthersOffOnlyWhenExclusive)
{
    InterfaceRig rig;
    ScriptedInterface& exclusive = rig.Add(7);
    QuarvoSensor* first = rig.Attach(exclusive, 0, 10);
    QuarvoSensor* second = rig.Attach(exclusive, 1, 11);
    ScriptedInterface& shared = rig.Add(6);
    QuarvoSensor* third = rig.Attach(shared, 0, 10);
    QuarvoSensor* fourth = rig.Attach(shared, 1, 11);
    // The sensor is switched off first so that switching it on is a real change. The log is
    // cleared in between, which keeps this switch-off out of the expected events.
    first->SetTurnedOn(false);
    rig.manager.log.clear();
    first->SetTurnedOn(true);
    EXPECT_TRUE(first->IsUserTurnedOn());
    EXPECT_FALSE(second->IsUserTurnedOn());
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("SensorTurnedOff")),
              QStringList{QStringLiteral("SensorTurnedOff 11")});
    third->SetTurnedOn(false);
    third->SetTurnedOn(true);
    // The fourth sensor was never touched, so it still has the state it was attached with.
    EXPECT_TRUE(fourth->IsUserTurnedOn());
}

// The firmware side as a test scripts it: one device, found through the
// USB driver.
class FakeFirmware final : public IFirmwareQueries, public IFirmwareDevice {
public:
    // Registers the object as the answerer of firmware queries for as long as it lives; the
    // destructor takes it out again, so no later test reaches a destroyed fake.
    FakeFirmware() { IFirmwareQueries::Install(this); }
    ~FakeFirmware() override { IFirmwareQueries::Install(nullptr); }
    IFirmwareDevice* FindDeviceByDriver(const UsbDriver* driver) const override
    {
        // Drivers are matched by address. The cast is needed because this lookup is const but has
        // to hand out a device whose state can be changed, and the test's object is not const.
        return driver == usb ? const_cast<FakeFirmware*>(this) : nullptr;
    }
    IFirmwareDevice* FindDeviceByBleDriver(const QuarvoBLEDriver*) const override { return nullptr; }
    void PollDevices(UsbDriverEventHandler&) override {}
    bool GetVersionText(QString& text) override
    {
        text = QStringLiteral("Main 1.2.3.4");
        return true;
    }
    FirmwareComponentList GetComponents() const override { return components; }
    int GetUpdateState() const override { return state; }
    void SetUpdateState(int newState) override { state = newState; }

    const UsbDriver* usb = nullptr;
    FirmwareComponentList components;
    int state = 0;
};

// Walks from an unregistered device through an empty component list to real versions, then asks
// for a check twice.
TEST(InterfaceFirmwareTest, VersionsComparePartByPartAndACheckIsAskedOnce)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    FakeFirmware firmware;
    FakeUsbDriver driver(QStringLiteral("USB:1"), 1);
    box.usbDriver = &driver;
    FirmwareComponentList copy;
    EXPECT_FALSE(box.GetFirmwareComponents(copy)) << "no device registered";
    firmware.usb = &driver;
    EXPECT_EQ(box.GetFirmwareVersion(), QStringLiteral("Main 1.2.3.4"));
    // The device is found now and gives its version text, yet the component query still fails
    // because the list is empty.
    EXPECT_FALSE(box.GetFirmwareComponents(copy)) << "no components";

    struct Case {
        FirmwareVersion installed;
        FirmwareVersion available;
        bool newer;
    };
    const Case cases[] = {{{1, 2, 3, 4}, {1, 2, 3, 5}, true},
                          {{1, 2, 3, 4}, {1, 2, 3, 4}, false},
                          {{1, 9, 0, 0}, {2, 0, 0, 0}, true},
                          {{2, 0, 0, 0}, {1, 9, 9, 9}, false}};
    for (const Case& c : cases) {
        FirmwareComponent main;
        main.label = QStringLiteral("Main");
        main.current = c.installed;
        main.latest = c.available;
        // One component plus the companion value 7, which the copy made after the loop has to
        // carry along.
        firmware.components = {{main}, 7};
        EXPECT_EQ(box.IsFirmwareUpdateAvailable(), c.newer) << c.available[0] << "." << c.available[1];
    }
    EXPECT_TRUE(box.GetFirmwareComponents(copy));
    EXPECT_EQ(copy.companionValue, 7);

    // The first request moves the state from 0 to 3, and a second one in that state is refused.
    EXPECT_TRUE(box.CheckFirmware());
    EXPECT_EQ(firmware.state, 3);
    EXPECT_FALSE(box.CheckFirmware()) << "a check is under way";
    box.usbDriver = nullptr;
}

TEST(InterfaceColourTest, APreferredColourReachesThePublicMeasurements)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    QuarvoSensor* sensor = rig.Attach(box, 0, 50);
    ASSERT_NE(sensor, nullptr);
    // Marked internal before the colour is set, so that the colour pass can skip it.
    // GetMeasurementList(true) still returns internal measurements, which is why index 1 stays
    // valid below.
    sensor->GetMeasurementList(true)[1]->SetInternal(true);
    box.SetPreferredColor(0x00ff00);
    ColorValue color = 0;
    EXPECT_TRUE(box.GetPreferredColor(color));
    EXPECT_EQ(color, 0x00ff00u);
    const std::vector<QuarvoMeasurement*> measurements = sensor->GetMeasurementList(true);
    EXPECT_EQ(measurements[0]->GetPreferredColor(), 0x00ff00u);
    EXPECT_NE(measurements[1]->GetPreferredColor(), 0x00ff00u) << "internal";
}

// Complements the test above: here the colour is set first and the sensor attached later. Sensor
// 12 is a cart and takes the colour for its public measurement, while sensor 10 does not.
TEST(InterfaceColourTest, ACartTakesTheInterfaceColourWhenItArrives)
{
    InterfaceRig rig;
    ScriptedInterface& coloured = rig.Add(5);
    coloured.SetPreferredColor(0xff0000);
    // The same type as the coloured interface, so the colour is the only difference between the
    // two.
    ScriptedInterface& plain = rig.Add(5);

    const QuarvoSensor* cart = rig.Attach(coloured, 0, 12);
    ASSERT_NE(cart, nullptr);
    const std::vector<QuarvoMeasurement*> measurements = cart->GetMeasurementList(true);
    EXPECT_TRUE(measurements[0]->HasPreferredColor());
    EXPECT_EQ(measurements[0]->GetPreferredColor(), 0xff0000u);
    EXPECT_FALSE(measurements[1]->HasPreferredColor()) << "internal";

    const QuarvoSensor* other = rig.Attach(coloured, 1, 10);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->GetMeasurementList(true)[0]->HasPreferredColor()) << "not a cart";

    const QuarvoSensor* uncoloured = rig.Attach(plain, 0, 12);
    ASSERT_NE(uncoloured, nullptr);
    EXPECT_FALSE(uncoloured->GetMeasurementList(true)[0]->HasPreferredColor()) << "the interface has no colour";
}

// The channel passes the request on to its interface. An id with a datasheet ends up as the sensor
// of that channel, and an id without one gives null instead of an empty sensor.
TEST(InterfaceChannelSensors, AChannelAddsASensorByIdThroughItsInterface)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    Drosk::ISensor* added = box.GetChannel(1)->AddSensorById(10);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetId(), 10);
    EXPECT_EQ(box.GetChannel(1)->GetSensor(), added);
    EXPECT_EQ(box.GetChannel(2)->AddSensorById(4242), nullptr) << "no datasheet";
}

// A reset empties the channel list either way; the manager's answer decides what becomes of the
// sensors. Refused deletion moves them to the unconnected list with their measurements, and
// otherwise they are removed.
TEST(InterfaceResetTest, ASensorThatMayNotBeDeletedKeepsItsDataInTheUnconnectedList)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    QuarvoSensor* kept = rig.Attach(box, 0, 10);
    rig.Attach(box, 1, 11);
    rig.manager.log.clear();
    rig.manager.refuseDeletion = true;
    box.ResetInterface();
    EXPECT_TRUE(box.GetChannelList().empty());
    // Both sensors move over in channel order. The pointer kept from before stays valid because
    // nothing was deleted, and the sensor no longer refers to an interface.
    ASSERT_EQ(rig.manager.unconnected.size(), 2u);
    EXPECT_EQ(rig.manager.unconnected[0], kept);
    EXPECT_EQ(kept->GetMeasurementList(true).size(), 1u) << "its data stay";
    EXPECT_EQ(kept->GetQuarvoInterface(), nullptr);
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("SensorDisconnected")),
              (QStringList{QStringLiteral("SensorDisconnected 10"), QStringLiteral("SensorDisconnected 11")}));

    // A fresh rig gives an empty log and a manager that permits deletion. The sensor pointer is
    // not kept this time, since the reset removes the sensor.
    InterfaceRig deleting;
    ScriptedInterface& other = deleting.Add(5);
    deleting.Attach(other, 0, 10);
    deleting.manager.log.clear();
    other.ResetInterface();
    EXPECT_TRUE(deleting.manager.unconnected.empty());
    EXPECT_EQ(deleting.manager.Entries(QStringLiteral("SensorRemoved")),
              QStringList{QStringLiteral("SensorRemoved 10")});
}

}  // namespace InterfaceBaseTests
