// What the real hardware manager makes of a wireless device's connection:
// a cart whose colour changed, a bus sensor's measurement mask, the two
// halves of one device held together.
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"

#include <ostream>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;

constexpr int CartType = 1029;
constexpr int BusAdapterType = 1024;
constexpr int TwinChannelsType = 1057;
constexpr int FirstHalfId = 2501;
constexpr int SecondHalfId = 2502;
// Sensor 60 of the interface tests declares a one-byte mask read; its two
// measurements stand for bits 0 and 1.
constexpr int MaskedSensorId = 60;

// The wireless datasheets with the two halves of one device.
QString TwinDatasheets()
{
    QString text = WirelessDatasheets();
    text.replace(QStringLiteral("</Sensors>"),
                 QStringLiteral(R"(<Sensor ID="2501" Tag="FirstHalf" NumInputs="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
                   <Sensor ID="2502" Tag="SecondHalf" NumInputs="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
                   </Sensors>)"));
    return text;
}

// A cart qualifier's tag stands for its translation.
QStringList Translated(const QStringList& labels)
{
    QStringList translated;
    for (const QString& label : labels)
        translated << (label.startsWith(QLatin1String("Trundle"))
                           ? ZHWResourceInfo::Instance().TranslateInterfaceString(label)
                           : label);
    return translated;
}

// The device's report of the sensors on its channels, from channel 0 on.
std::vector<quint8> SensorIdReport(std::initializer_list<int> ids)
{
    std::vector<quint8> report{SensorPacket::SensorIdEvent};
    for (const int id : ids) {
        report.push_back(quint8(id & 0xFF));
        report.push_back(quint8(id >> 8));
    }
    return report;
}

class BLEInterfaceManagedConnectionTest : public WirelessInterfaceRig {
protected:
    BLEInterfaceManagedConnectionTest() : WirelessInterfaceRig(TwinDatasheets())
    {
        hardware.SetDatasheetDatabase(&database);
    }
    // The manager owns the interface once it is registered.
    BLEInterface* Register(int type, int subtype)
    {
        auto* made = new BLEInterface(type, subtype, InterfaceEnvironment{&hardware, &database});
        hardware.AddInterface(made, {});
        return made;
    }
    void ConnectAndPoll(BLEInterface& made)
    {
        ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
        made.PollForConnections();
        sensor.WaitUntilIdle();
    }
    // The device reports the sensors on its channels; the next connection
    // poll acts on it.
    void ReportAndPoll(BLEInterface& made, std::initializer_list<int> ids)
    {
        sensor.SendEvent(1, SensorIdReport(ids));
        sensor.WaitUntilIdle();
        made.PollForConnections();
        sensor.WaitUntilIdle();
    }
    // The measurement-mask announcements heard since the last call.
    QStringList TakeMaskAnnouncements()
    {
        QStringList announced;
        for (const QString& event : heardByManager.Events())
            if (event.startsWith(QLatin1String("MeasurementMaskChanged")) ||
                event.startsWith(QLatin1String("MeasurementAvailabilityChanged")))
                announced << event;
        heardByManager.Clear();
        return announced;
    }
    void SetMask(quint8 mask) { sensor.SetReply(SensorCommand::XferQdrSpiData, {0, Bytes({mask})}); }

    QuarvoHardware hardware{true};
    HardwareTestSupport::HardwareEventLog heardByManager{hardware};
};

// ---- A cart whose colour changed ----

// The labels of the carts when the manager announces a subtype change.
class LabelsAtSubtypeChange : public ZEventHandlerHost {
public:
    LabelsAtSubtypeChange(Drosk::IDrosk& hardware, std::vector<const BLEInterface*> carts) : m_carts(std::move(carts))
    {
        hardware.InterfaceSubtypeChanged.AddHandler(
            ZTwoArgDelegate<LabelsAtSubtypeChange, LabelsAtSubtypeChange, Drosk::IDrosk&,
                            Drosk::InterfaceSubtypeChangedEventArgs&>(this, &LabelsAtSubtypeChange::OnChanged));
    }
    std::vector<std::pair<int, int>> changes;
    QStringList labels;

private:
    void OnChanged(Drosk::IDrosk&, Drosk::InterfaceSubtypeChangedEventArgs& args)
    {
        changes.emplace_back(args.oldSubtype, args.newSubtype);
        for (const BLEInterface* cart : m_carts)
            labels << cart->GetLabel();
    }
    std::vector<const BLEInterface*> m_carts;
};

struct SubtypeCase {
    const char* name;
    int subtypeBefore;
    // Record 10 of the device; empty: the device has none.
    std::vector<quint8> record;
    // Subtypes of further carts the manager knows, not connected.
    std::vector<int> others;
    int subtypeAfter;
    // The labels of the connected cart and the others when the change is
    // announced (a qualifier by its tag); none: no change is announced.
    QStringList labelsAtChange;
};

void PrintTo(const SubtypeCase& c, std::ostream* out)
{
    *out << c.name;
}

class BLEInterfaceCartSubtypeTest : public BLEInterfaceManagedConnectionTest,
                                    public ::testing::WithParamInterface<SubtypeCase> {};

// A cart whose record names the other colour is re-lettered with the
// carts' new colours before anyone hears of the change.
TEST_P(BLEInterfaceCartSubtypeTest, ACartOfTheOtherColourIsReletteredBeforeTheChangeIsAnnounced)
{
    const SubtypeCase& c = GetParam();
    constexpr int SubtypeRecord = 10;
    sensor.SetNvr(SubtypeRecord, c.record);
    BLEInterface* cart = Register(CartType, c.subtypeBefore);
    std::vector<const BLEInterface*> carts{cart};
    for (const int subtype : c.others)
        carts.push_back(Register(CartType, subtype));
    const QString labelBefore = cart->GetLabel();
    LabelsAtSubtypeChange heard(hardware, carts);

    ASSERT_TRUE(cart->ConnectToHardware(QStringLiteral("Thermo1")));

    EXPECT_EQ(cart->GetSubType(), c.subtypeAfter);
    EXPECT_EQ(heard.labels, Translated(c.labelsAtChange));
    if (c.labelsAtChange.isEmpty()) {
        EXPECT_TRUE(heard.changes.empty());
        EXPECT_EQ(cart->GetLabel(), labelBefore);
    } else {
        EXPECT_EQ(heard.changes, (std::vector<std::pair<int, int>>{{c.subtypeBefore, c.subtypeAfter}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, BLEInterfaceCartSubtypeTest,
    ::testing::Values(SubtypeCase{"BlueTurnsRed", 2, {1}, {}, 1, {"TrundleRedQualifier"}},
                      SubtypeCase{"RedTurnsBlue", 1, {7}, {}, 2, {"TrundleBlueQualifier"}},
                      SubtypeCase{"OneOfTwoBlueTurnsRed", 2, {1}, {2}, 1, {"TrundleRedQualifier", "TrundleBlueQualifier"}},
                      SubtypeCase{"BlueJoinsARedCart", 2, {1}, {1, 2}, 1, {"1", "2", "1"}},
                      SubtypeCase{"SameColour", 1, {1}, {}, 1, {}}, SubtypeCase{"ZeroRecord", 2, {0}, {}, 2, {}},
                      SubtypeCase{"NoRecord", 2, {}, {}, 2, {}}),
    [](const ::testing::TestParamInfo<SubtypeCase>& info) { return info.param.name; });

// ---- The bus adapter's sensor and its measurement mask ----

// The device reports the sensor it carries, whose measurements are
// announced as its mask says; a changed mask is announced at the next
// poll, and a sensor kept while the device was away is announced afresh
// when it comes back.
TEST_F(BLEInterfaceManagedConnectionTest, TheBusSensorsMeasurementsFollowTheMaskTheDeviceReports)
{
    sensor.SetSensorIds({MaskedSensorId});
    SetMask(0x01);
    BLEInterface* adapter = Register(BusAdapterType, 0);
    ConnectAndPoll(*adapter);
    QuarvoSensor* masked = adapter->GetChannel(0)->GetSensor();
    ASSERT_NE(masked, nullptr);
    ASSERT_EQ(masked->GetId(), MaskedSensorId);
    EXPECT_EQ(TakeMaskAnnouncements(),
              (QStringList{"MeasurementAvailabilityChanged 1", "MeasurementMaskChanged 0"}));

    {
        SCOPED_TRACE("the mask changes while the sensor stays");
        SetMask(0x02);
        adapter->PollForConnections();
        EXPECT_EQ(TakeMaskAnnouncements(),
                  (QStringList{"MeasurementAvailabilityChanged 0", "MeasurementMaskChanged 1"}));
        adapter->PollForConnections();
        EXPECT_TRUE(TakeMaskAnnouncements().isEmpty()) << "an unchanged mask is not announced again";
    }
    {
        SCOPED_TRACE("a sensor kept while the device was away");
        masked->AddRef();
        adapter->ConnectToHardware(QString());
        ASSERT_EQ(adapter->GetChannel(0)->GetSensor(), masked);
        TakeMaskAnnouncements();
        ConnectAndPoll(*adapter);
        EXPECT_EQ(TakeMaskAnnouncements(),
                  (QStringList{"MeasurementAvailabilityChanged 0", "MeasurementMaskChanged 1"}));
        masked->Release();
    }
}

// ---- The two halves of one device ----

struct TwinCase {
    const char* name;
    // How many of the device's two users let go of it before the device
    // stops reporting its second half.
    int usersReleasing;
    bool secondHalfStays;
};

void PrintTo(const TwinCase& c, std::ostream* out)
{
    *out << c.name;
}

class BLEInterfaceTwinHalvesTest : public BLEInterfaceManagedConnectionTest,
                                   public ::testing::WithParamInterface<TwinCase> {};

// Two users hold the device by its first half; the second half that comes
// back is held by both, and goes only once both let go of the device.
TEST_P(BLEInterfaceTwinHalvesTest, TheHalfThatComesBackIsHeldByTheUsersOfTheOther)
{
    const TwinCase& c = GetParam();
    sensor.SetSensorIds({FirstHalfId, 0});
    BLEInterface* device = Register(TwinChannelsType, 0);
    ConnectAndPoll(*device);
    QuarvoSensor* first = device->GetChannel(0)->GetSensor();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetId(), FirstHalfId);
    ASSERT_EQ(device->GetChannel(1)->GetSensor(), nullptr);
    first->AddRef();
    first->AddRef();

    ReportAndPoll(*device, {FirstHalfId, SecondHalfId});
    QuarvoSensor* second = device->GetChannel(1)->GetSensor();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetId(), SecondHalfId);
    EXPECT_EQ(second->GetUseCount(), 2u);

    for (int user = 0; user < c.usersReleasing; ++user) {
        first->Release();
        second->Release();
    }
    ReportAndPoll(*device, {FirstHalfId, 0});
    EXPECT_EQ(device->GetChannel(1)->GetSensor() == second, c.secondHalfStays);
    EXPECT_EQ(device->GetChannel(0)->GetSensor(), first);
    for (int user = c.usersReleasing; user < 2; ++user) {
        first->Release();
        second->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Users, BLEInterfaceTwinHalvesTest,
                         ::testing::Values(TwinCase{"BothHold", 0, true}, TwinCase{"OneStillHolds", 1, true},
                                           TwinCase{"BothLetGo", 2, false}),
                         [](const ::testing::TestParamInfo<TwinCase>& info) { return info.param.name; });

// Another sensor beside a half shares nothing.
TEST_F(BLEInterfaceManagedConnectionTest, OnlyTheOtherHalfSharesItsUsers)
{
    sensor.SetSensorIds({FirstHalfId, 0});
    BLEInterface* device = Register(TwinChannelsType, 0);
    ConnectAndPoll(*device);
    QuarvoSensor* first = device->GetChannel(0)->GetSensor();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    constexpr int PlainSensorId = 10;
    ReportAndPoll(*device, {FirstHalfId, PlainSensorId});
    const QuarvoSensor* plain = device->GetChannel(1)->GetSensor();
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetId(), PlainSensorId);
    EXPECT_EQ(plain->GetUseCount(), 0u);
    first->Release();
}

}  // namespace
}  // namespace WirelessInterfaceTest
