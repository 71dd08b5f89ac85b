/*
 * Checks which sensors an interface offers for each channel, across the interface families. The
 * fixture writes an artificial datasheet and its display names to a temporary folder, loads them
 * into a database, and builds interfaces that share this database and one fake manager. A numbered
 * group contains a single sensor whose id reveals the group, so an answer of 601 shows that group
 * 6 was consulted. A table of cases covers the families; two further tests cover sensors missing
 * from the datasheets and an offer that changes after a sensor is detected on a simulated device.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "hardware/wired/balance/OhausInterface.h"
#include "hardware/wired/older/Kv300Interface.h"
#include "hardware/wired/older/Kv710Interface.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinInterface.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"
#include "hardware/wired/universal/Nx630Interface.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;

// Every sensor a channel may offer: one member per numbered group (the
// group number times 100 plus one), and the fixed sensors of the models.
// Sensor 221 is the generic digital sensor that takes probes.
const int kGroupedSensors[][2] = {{1, 101},   {6, 601},   {8, 801},   {10, 1001}, {11, 1101},
                                  {12, 1201}, {13, 1301}, {28, 2801}, {29, 2901}};
// An id expected in the table below must be listed here or among the groups. Sensors the database
// does not know are left out of an offer, so a forgotten id would look like a wrong answer.
const int kFixedSensors[] = {136,   221,   1128,  1129,  2001,  2002,  2003,  2008,  2009,  2010,  2011,
                             2012,  2013,  2014,  2015,  2017,  2055,  3002,  3004,  20128, 20300, 20302,
                             20303, 20304, 20305, 20306, 21022};
// Interface types and how many channels their datasheet gives them.
const int kInterfaceChannels[][2] = {{3, 2},   {6, 8},  {7, 4},   {8, 4},    {9, 10},   {10, 5},
                                     {13, 52}, {22, 14}, {18, 1}, {29, 1},   {23, 5},   {1024, 1},
                                     {1057, 3}, {1030, 2}};

// A single arg() call replaces every %1, so id 101 yields both ID="101" and Tag="Sensor101". The
// tag has to match the key written by OffersStrings, which is how the display name is found.
QString SensorElement(int id)
{
    return QStringLiteral("    <Sensor ID=\"%1\" Tag=\"Sensor%1\" NumInputs=\"1\">"
                          "<Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"8\"/></Sensor>\n")
        .arg(id);
}

QByteArray OffersDatasheets()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Datasheets>\n  <Sensors>\n");
    for (const auto& grouped : kGroupedSensors)
        text += SensorElement(grouped[1]);
    for (int id : kFixedSensors)
        text += SensorElement(id);
    text += QStringLiteral("  </Sensors>\n  <Interfaces>\n");
    for (const auto& [type, channels] : kInterfaceChannels) {
        text += QStringLiteral("    <Interface ID=\"%1\" NameTag=\"Interface%1\">\n").arg(type);
        // Channel ids run from 0 to the count minus one: type 3 has channels 0 and 1, so channel 2
        // is already beyond its end. Just that type gets the PlugDetect attribute; for the others
        // %2 is filled with an empty string.
        for (int channel = 0; channel < channels; ++channel)
            text += QStringLiteral("      <Channel ID=\"%1\" Type=\"Quadrin\"%2/>\n")
                        .arg(channel)
                        .arg(type == 3 ? QStringLiteral(" PlugDetect=\"1\"") : QString());
        text += QStringLiteral("    </Interface>\n");
    }
    text += QStringLiteral("  </Interfaces>\n  <SensorGroups>\n");
    // Each group lists exactly one sensor, for example group 13 with sensor 1301. With several per
    // group, an answer would no longer point to one group so plainly.
    for (const auto& [group, id] : kGroupedSensors)
        text += QStringLiteral("    <Group ID=\"%1\" SensorIDs=\"%2\"/>\n").arg(group).arg(id);
    return (text + QStringLiteral("  </SensorGroups>\n</Datasheets>\n")).toUtf8();
}

// Every sensor's display name: "Choice" and its id.
QByteArray OffersStrings()
{
    // The keys repeat the tags from the datasheet, and the values must agree with NameOf, which
    // builds the names the tests expect.
    QString text = QStringLiteral("[SensorStrings]\n");
    for (const auto& grouped : kGroupedSensors)
        text += QStringLiteral("Sensor%1=Choice %1\n").arg(grouped[1]);
    for (int id : kFixedSensors)
        text += QStringLiteral("Sensor%1=Choice %1\n").arg(id);
    return text.toUtf8();
}

// Several values lead to the same class with a different type number, because the offer depends on
// the type as well: channel 2 gives 2008 on one sensor-bus type and 2010 on another.
enum class Family {
    SensorBus3,
    SensorBus6,
    SensorBus7,
    SensorBus8,
    DigitalAdapter,
    OlderLarger,
    OlderSmaller,
    UniversalLarger,
    UniversalSmaller,
    WirelessBusAdapter,
    WirelessRequestedChannels,
    WirelessOther,
    OnBoard,
    BalanceSerial,
    BalanceWireless,
};

// The answer and the list are separate facts. An output channel answers true with an empty list,
// whereas the adapter channel without a timer answers false.
struct OfferCase {
    const char* what;
    Family family;
    int channel;
    // A sensor put on the channel first; 0 for none.
    int held;
    // What GetSensorsForChannel answers, and the ids it lists in order.
    bool answers;
    // The order counts: the logger's channel 7 must give 2003 before 2001.
    std::vector<int> offered;
};

class SensorsForChannelTest : public testing::Test {
protected:
    SensorsForChannelTest()
    {
        // Both files have to be in place before the database loads, since loading is what reads
        // them.
        m_folder.Write(QStringLiteral("Sensors/datasheets.xml"), OffersDatasheets());
        m_folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), OffersStrings());
        // This uses EXPECT because the fatal ASSERT macros contain a return statement and cannot
        // be used in a constructor. If nothing loads, the tests go on and fail in their own
        // checks.
        EXPECT_GT(m_database.Load(), 0);
    }
    ~SensorsForChannelTest() override
    {
        // The adapter's records point at the timers of the wired-bus
        // interface: it goes first.
        m_digital.reset();
        m_interfaces.clear();
    }

    // Takes ownership and returns a reference that stays valid as the vector grows: the vector
    // moves its pointers, not the interfaces they own. What is made here lives until the fixture
    // is torn down.
    QuarvoInterface& Keep(std::unique_ptr<QuarvoInterface> made)
    {
        m_interfaces.push_back(std::move(made));
        return *m_interfaces.back();
    }

    // A four-input, a two-input timer and a two-input counter on a wired-bus
    // interface, on the adapter's channels 0-3, 4-5 and 6-7.
    QuarvoInterface& MakeDigitalAdapter()
    {
        QuarvoInterface& home = Keep(std::make_unique<QuadrinInterface>(6, Environment()));
        // Assigning a new adapter destroys the one from an earlier case, while the interface
        // holding that one's timers stays in the vector. The timers thus outlive the adapter that
        // refers to them.
        m_digital = std::make_unique<QuadrinDigitalInterface>(Environment());
        int port = 0;
        // The order of the ids fixes the layout. Four inputs take channels 0 to 3, the next two
        // sensors take 4-5 and 6-7, and channel 8 is left without a timer, which one of the cases
        // relies on.
        for (int timer : {2055, 1129, 1128}) {
            QuarvoSensor* sensor = home.AddSensorToChannel(home.GetChannel(port), timer, false);
            EXPECT_NE(sensor, nullptr) << timer;
            // The counter advances here, after it has also served as the home channel, so a
            // timer's channel on the wired-bus interface and its port on the adapter are the same
            // number.
            EXPECT_TRUE(m_digital->AddDigitalSensor(sensor, port++)) << timer;
        }
        return *m_digital;
    }

    // Callers get a reference and no ownership: the adapter stays in its own member, and the
    // others are kept in the vector. A fresh interface is built on each call.
    QuarvoInterface& Make(Family family)
    {
        const InterfaceEnvironment environment = Environment();
        switch (family) {
        case Family::SensorBus3: return Keep(std::make_unique<QuadrinInterface>(3, environment));
        case Family::SensorBus6: return Keep(std::make_unique<QuadrinInterface>(6, environment));
        case Family::SensorBus7: return Keep(std::make_unique<QuadrinInterface>(7, environment));
        case Family::SensorBus8: return Keep(std::make_unique<QuadrinInterface>(8, environment));
        case Family::DigitalAdapter: return MakeDigitalAdapter();
        case Family::OlderLarger: return Keep(std::make_unique<Kv710Interface>(environment));
        case Family::OlderSmaller: return Keep(std::make_unique<Kv300Interface>(environment));
        case Family::UniversalLarger:
            return Keep(std::make_unique<Nx630Interface>(Nx630Interface::LargerType, environment));
        case Family::UniversalSmaller:
            return Keep(std::make_unique<Nx630Interface>(Nx630Interface::SmallerType, environment));
        case Family::WirelessBusAdapter: return Keep(std::make_unique<BLEInterface>(1024, 0, environment));
        case Family::WirelessRequestedChannels: return Keep(std::make_unique<BLEInterface>(1057, 0, environment));
        case Family::WirelessOther: return Keep(std::make_unique<BLEInterface>(1030, 0, environment));
        case Family::OnBoard: return Keep(std::make_unique<OnBoardSensorInterface>(environment));
        case Family::BalanceSerial: return Keep(std::make_unique<OhausInterface>(18, environment));
        case Family::BalanceWireless: return Keep(std::make_unique<OhausInterface>(29, environment));
        }
        // The cases above return for each enumerator, so this line is reached just for a value
        // outside the enumeration; it gives the function a result on that path too.
        return Keep(std::make_unique<QuadrinInterface>(3, environment));
    }

    // Hands out plain pointers to two fixture members, so an interface built with it must not
    // outlive the fixture.
    InterfaceEnvironment Environment() { return InterfaceEnvironment{&m_manager, &m_database}; }

    TestSupport::TemporaryResourceFolder m_folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase m_database;
    // Declared after the database it refers to and before the interfaces that point to it. Members
    // are destroyed in reverse order, so nothing here is left using something already gone.
    InterfaceTestSupport::FakeManager m_manager{m_database};
    std::vector<std::unique_ptr<QuarvoInterface>> m_interfaces;
    std::unique_ptr<QuadrinDigitalInterface> m_digital;
};

// Has to produce the same text as the values in OffersStrings; for id 101 that is "Choice 101".
QString NameOf(int id)
{
    return QStringLiteral("Choice %1").arg(id);
}

TEST_F(SensorsForChannelTest, EveryFamilyOffersItsSensorsPerChannel)
{
    // The held column shows how an attached sensor changes the offer: a sensor-bus port offers 101
    // when empty and 601 when it holds sensor 221. Being out of range is not answered alike
    // everywhere: the smaller older model answers true with an empty list for channel 5, while the
    // sensor bus answers false.
    const OfferCase cases[] = {
        {"sensor-bus port", Family::SensorBus3, 0, 0, true, {101}},
        {"sensor-bus probe sensor", Family::SensorBus3, 1, 221, true, {601}},
        {"sensor-bus beyond the last channel", Family::SensorBus3, 2, 0, false, {}},
        {"station channel 2", Family::SensorBus7, 2, 0, true, {2008}},
        {"station channel 3", Family::SensorBus7, 3, 0, true, {2009}},
        {"station other channel", Family::SensorBus7, 1, 0, true, {101}},
        {"type 8 channel 2", Family::SensorBus8, 2, 0, true, {2010}},
        {"type 8 channel 3", Family::SensorBus8, 3, 0, true, {2011}},
        {"logger channel 5", Family::SensorBus6, 5, 0, true, {136}},
        {"logger channel 6", Family::SensorBus6, 6, 0, true, {2002}},
        {"logger channel 7", Family::SensorBus6, 7, 0, true, {2003, 2001}},
        {"logger channel 0", Family::SensorBus6, 0, 0, true, {101}},
        {"four-input timer input 0", Family::DigitalAdapter, 0, 0, true, {1301}},
        {"four-input timer input 1", Family::DigitalAdapter, 1, 0, true, {1301}},
        {"four-input timer input 2", Family::DigitalAdapter, 2, 0, true, {1201}},
        {"four-input timer input 3", Family::DigitalAdapter, 3, 0, true, {1101}},
        {"two-input timer", Family::DigitalAdapter, 5, 0, true, {801}},
        {"two-input counter", Family::DigitalAdapter, 6, 0, true, {1001}},
        {"adapter channel without a timer", Family::DigitalAdapter, 8, 0, false, {}},
        {"larger older model analog input", Family::OlderLarger, 0, 0, true, {601}},
        {"larger older model channel 3", Family::OlderLarger, 3, 0, true, {20302, 601}},
        {"larger older model channel 4", Family::OlderLarger, 4, 0, true, {601}},
        {"larger older model digital input", Family::OlderLarger, 8, 0, true, {801}},
        {"larger older model output", Family::OlderLarger, 9, 0, true, {}},
        {"smaller older model analog input", Family::OlderSmaller, 2, 0, true, {601}},
        {"smaller older model digital input", Family::OlderSmaller, 3, 0, true, {801}},
        {"smaller older model beyond", Family::OlderSmaller, 5, 0, true, {}},
        {"larger universal port", Family::UniversalLarger, 0, 0, true, {101}},
        {"larger universal port with an analog sensor", Family::UniversalLarger, 1, 601, true, {601}},
        {"larger universal gain input", Family::UniversalLarger, 4, 0, true, {601}},
        {"larger universal expansion input", Family::UniversalLarger, 9, 0, true, {20128}},
        {"larger universal channel 11", Family::UniversalLarger, 11, 0, true, {20302}},
        {"larger universal channel 13", Family::UniversalLarger, 13, 0, true, {20300}},
        {"larger universal digital port", Family::UniversalLarger, 24, 0, true, {801}},
        {"larger universal further output", Family::UniversalLarger, 30, 0, true, {21022}},
        {"larger universal built-in", Family::UniversalLarger, 39, 0, true, {20303}},
        {"larger universal fast channel", Family::UniversalLarger, 51, 0, true, {20304}},
        {"larger universal output", Family::UniversalLarger, 36, 0, true, {}},
        {"smaller universal port", Family::UniversalSmaller, 1, 0, true, {101}},
        {"smaller universal gain input", Family::UniversalSmaller, 3, 0, true, {601}},
        {"smaller universal channel 4", Family::UniversalSmaller, 4, 0, true, {20300}},
        {"smaller universal channel 5", Family::UniversalSmaller, 5, 0, true, {20305}},
        {"smaller universal digital port", Family::UniversalSmaller, 7, 0, true, {801}},
        {"smaller universal built-in", Family::UniversalSmaller, 9, 0, true, {20303}},
        {"smaller universal fast channel", Family::UniversalSmaller, 12, 0, true, {20304}},
        {"smaller universal channel 13", Family::UniversalSmaller, 13, 0, true, {20306}},
        {"wireless bus adapter", Family::WirelessBusAdapter, 0, 0, true, {101}},
        {"wireless bus adapter with a generic sensor", Family::WirelessBusAdapter, 0, 221, true, {601}},
        {"wireless requested channel 0", Family::WirelessRequestedChannels, 0, 0, true, {2801}},
        {"wireless requested channel 1", Family::WirelessRequestedChannels, 1, 0, true, {2801}},
        {"wireless requested channel 2", Family::WirelessRequestedChannels, 2, 0, true, {2901}},
        {"other wireless device", Family::WirelessOther, 0, 0, true, {}},
        {"on-board sound", Family::OnBoard, 1, 0, true, {2014}},
        {"on-board field", Family::OnBoard, 4, 0, true, {2017}},
        {"on-board beyond", Family::OnBoard, 5, 0, false, {}},
        {"serial balance", Family::BalanceSerial, 0, 0, true, {3002}},
        {"wireless balance", Family::BalanceWireless, 0, 0, true, {3004}},
    };
    for (const OfferCase& row : cases) {
        // Adds the case's description to any failure inside the loop body, since the line numbers
        // alone would be the same for all cases.
        SCOPED_TRACE(row.what);
        // A new interface for each case keeps a sensor held in one from affecting the offer in the
        // next.
        QuarvoInterface& interface = Make(row.family);
        // This may be null, as some cases ask for a channel beyond the last. The list is still
        // requested by number, but the channel's own query is skipped for them.
        QuarvoInterfaceChannel* channel = interface.GetChannel(row.channel);
        // These checks are fatal: without the held sensor, the offer below would be that of an
        // empty channel, and the comparison would mislead.
        if (row.held != 0) {
            ASSERT_NE(channel, nullptr);
            ASSERT_NE(interface.AddSensorToChannel(channel, row.held, false), nullptr);
        }
        QVector<QPair<QString, int>> direct;
        EXPECT_EQ(interface.GetSensorsForChannel(row.channel, direct), row.answers);
        std::vector<int> ids;
        QStringList names;
        // The const view keeps the range loop from detaching the Qt container, that is, from
        // making a deep copy if its data were shared.
        for (const QPair<QString, int>& sensor : std::as_const(direct)) {
            ids.push_back(sensor.second);
            names.append(sensor.first);
        }
        // Comparing whole vectors catches a wrong order, a duplicate and an extra entry, not just
        // a missing id.
        EXPECT_EQ(ids, row.offered);
        QStringList expectedNames;
        for (int id : row.offered)
            expectedNames.append(NameOf(id));
        EXPECT_EQ(names, expectedNames);
        // The channel's own question reaches the interface's list: true only
        // where there is something to choose.
        if (channel != nullptr) {
            QVector<int> selectableIds;
            QStringList selectableNames;
            // Here the result means that there is a choice, unlike the interface's answer above.
            // For the output of the larger older model, the interface answers true with nothing
            // listed, and the channel answers false.
            EXPECT_EQ(channel->GetSelectableSensors(selectableIds, selectableNames, false), !row.offered.empty());
            EXPECT_EQ(std::vector<int>(selectableIds.begin(), selectableIds.end()), row.offered);
            EXPECT_EQ(selectableNames, expectedNames);
        }
    }
}

TEST_F(SensorsForChannelTest, SensorsTheDatasheetsDoNotKnowAreLeftOut)
{
    // Without the fixed sensors' entries the logger's channel 7 offers
    // nothing rather than nameless choices.
    m_folder.Write(QStringLiteral("Sensors/datasheets.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Interfaces>
    <Interface ID="6" NameTag="Logger">
      <Channel ID="0" Type="Quadrin"/><Channel ID="1" Type="Quadrin"/><Channel ID="2" Type="Quadrin"/>
      <Channel ID="3" Type="Quadrin"/><Channel ID="4" Type="Quadrin"/><Channel ID="5" Type="Quadrin"/>
      <Channel ID="6" Type="Quadrin"/><Channel ID="7" Type="Quadrin"/>
    </Interface>
  </Interfaces>
</Datasheets>
)");
    // A second database is needed because the fixture's own had loaded the full datasheets before
    // the file was overwritten. This one sees just the interface entry, with no sensors at all.
    ZDatasheetDatabase bare;
    bare.Load();
    // Declared after the database it points to, so it is destroyed first.
    QuadrinInterface logger(6, InterfaceEnvironment{&m_manager, &bare});
    QVector<QPair<QString, int>> offered;
    ASSERT_NE(logger.GetChannel(7), nullptr);
    // With the full datasheets this channel offers 2003 and 2001. Here the call still answers
    // true, since the channel exists, but both ids are dropped for lack of an entry.
    EXPECT_TRUE(logger.GetSensorsForChannel(7, offered));
    EXPECT_TRUE(offered.isEmpty());
    QVector<int> ids;
    QStringList names;
    // With an empty list the channel reports nothing to choose from, although the interface's own
    // call succeeded.
    EXPECT_FALSE(logger.GetChannel(7)->GetSelectableSensors(ids, names, false));
}

// The sensor bus's probe-taking sensor, found by the connection poll against
// the simulated device, switches its port's offer to the analog sensors.
TEST_F(SensorsForChannelTest, APlugDetectedProbeSensorChangesThePortsOffer)
{
    Platform::SimulatedUsbBus bus;
    SimulatedSensorBusDevice device(2);
    const std::uint64_t key = bus.Plug(device);
    // Declared after the bus and the device, so it is destroyed before them.
    WinUsbDriver usb(bus.Open(key), SimulatedSensorBusDevice::kVendorId, 2, false);
    // The cast is valid because this family is built as a QuadrinInterface. The derived type is
    // needed for the polling and driver calls below.
    auto& adapter = static_cast<QuadrinInterface&>(Make(Family::SensorBus3));
    QVector<QPair<QString, int>> before;
    ASSERT_TRUE(adapter.GetSensorsForChannel(0, before));
    ASSERT_EQ(before.size(), 1);
    // The baseline: with nothing attached, the port offers the sensor of group 1. Without this
    // check, the later 601 would not prove a change.
    EXPECT_EQ(before[0].second, 101);

    ASSERT_TRUE(adapter.AttachUsbDriver(&usb));
    // Replaces the driver's waiting with a function that returns at once, so the poll does not
    // spend real time on its pauses.
    adapter.GetDriver()->SetWaiter([](int) {});
    // The status and the answers are prepared before the poll, which is the step that queries the
    // device.
    device.SetChannelStatus(0, QByteArray(10, '\0') + '\x01');
    // The same answer, naming sensor 221, is queued four times, so repeated queries for the id get
    // a consistent reply.
    device.QueueSensorAnswers(0, std::vector<std::optional<QByteArray>>(4, SimulatedSensorBusDevice::SensorIdAnswer(221)));
    // The sensor arrives through detection here and is not attached by a direct call, as it is for
    // the held cases in the table. Both routes have to lead to the same offer.
    adapter.PollForConnections();
    ASSERT_NE(adapter.GetChannel(0)->GetSensor(), nullptr);
    QVector<QPair<QString, int>> after;
    ASSERT_TRUE(adapter.GetSensorsForChannel(0, after));
    ASSERT_EQ(after.size(), 1);
    // Sensor 221 on the port moves the offer from group 1 to group 6, hence from 101 to 601.
    EXPECT_EQ(after[0].second, 601);
    // The adapter belongs to the fixture and outlives this function, while the driver is a local
    // object, so the link is cut before the driver is destroyed.
    adapter.AttachUsbDriver(nullptr);
}

}  // namespace
