#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/sensors/FakeInterface.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/SensorRig.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace SensorLookupsTests {

// Two raw inputs (the second internal), a constant, and two selections over
// the raw inputs tied to range indexes 1 and 2.
const char* const MixedSensorXml =
    "<Sensor ID=\"7\">"
    "<Measurement ID=\"10\" Type=\"RawDigital\" DataSize=\"1\" IsISE=\"1\" IsRange=\"1\"/>"
    "<Measurement ID=\"11\" Type=\"Constant\" ConstType=\"TDSConst\"/>"
    "<Measurement ID=\"12\" Type=\"RawDigital\" DataSize=\"2\" IsRange=\"1\" Internal=\"1\"/>"
    "<Measurement ID=\"13\" Type=\"Select\" Inputs=\"10,12\" AssociatedRangeIndex=\"1\" IsPreferredMeas=\"1\"/>"
    "<Measurement ID=\"14\" Type=\"Select\" Inputs=\"10,12\" AssociatedRangeIndex=\"2\" IsDefaultMeas=\"1\"/>"
    "</Sensor>";

struct MixedSensor {
    MixedSensor() : sensor(0, SensorEnvironment{nullptr, &groups, {}})
    {
        document.setContent(QLatin1String(MixedSensorXml));
        EXPECT_TRUE(sensor.LoadFromDatasheet(document.documentElement(), database, {}));
    }
    QuarvoMeasurement* Measurement(int id) const { return sensor.FindMeasurementById(id); }
    template <typename Measurements>
    std::vector<int> Ids(const Measurements& measurements) const
    {
        std::vector<int> ids;
        for (const auto* measurement : measurements)
            ids.push_back(measurement ? measurement->GetId() : -1);
        return ids;
    }
    int Selection(int id) const { return static_cast<QuarvoMacroSelect*>(Measurement(id)->GetMacro())->GetSelection(); }

    ZDatasheetDatabase database;
    HardwareTestSupport::FakeSensorGroups groups;
    QDomDocument document;
    QuarvoSensor sensor;
};

TEST(SensorLookupsTest, MeasurementsFoundByIdentityConstantTypeAndFlag)
{
    MixedSensor mixed;
    QuarvoSensor& sensor = mixed.sensor;
    EXPECT_EQ(sensor.FindMeasurementByUuid(mixed.Measurement(12)->GetUuid()), mixed.Measurement(12));
    EXPECT_EQ(sensor.FindMeasurementByUuid(QUuid::createUuid()), nullptr);

    const struct {
        int constantType;
        int id;
    } constants[] = {{0, -1}, {5, 11}, {6, -1}};
    for (const auto& c : constants) {
        const QuarvoMeasurement* found = sensor.FindMeasurementByConstType(c.constantType);
        EXPECT_EQ(found ? found->GetId() : -1, c.id) << "constant type " << c.constantType;
    }

    EXPECT_EQ(mixed.Ids(sensor.GetIsISEMeasurements()), std::vector<int>{10});
    EXPECT_EQ(mixed.Ids(sensor.GetDefaultMeasurements()), std::vector<int>{14});
    EXPECT_EQ(mixed.Ids(sensor.GetPreferredMeasurements()), std::vector<int>{13});

    std::vector<QuarvoMeasurement*> publicOnes{mixed.Measurement(12)};
    sensor.GetPublicMeasurements(publicOnes);
    EXPECT_EQ(mixed.Ids(publicOnes), (std::vector<int>{10, 11, 13, 14}))
        << "what the vector held goes, the internal one is left out";
}

TEST(SensorLookupsTest, TheFaceListsSeparateMeasurementsFromConstants)
{
    MixedSensor mixed;
    const QuarvoSensor& sensor = mixed.sensor;
    EXPECT_EQ(mixed.Ids(sensor.GetMeasurements()), (std::vector<int>{10, 13, 14}))
        << "neither the internal one nor the constant";
    EXPECT_EQ(mixed.Ids(sensor.GetConstantMeasurements()), std::vector<int>{11});
    EXPECT_EQ(mixed.Ids(sensor.GetMeasurementList(true)), (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(mixed.Ids(sensor.GetMeasurementList(false)), (std::vector<int>{10, 11, 13, 14}));
}

TEST(SensorLookupsTest, RateLinkedSensorsAndReadinessComeFromTheInterface)
{
    MixedSensor mixed;
    QuarvoSensor& sensor = mixed.sensor;
    EXPECT_TRUE(sensor.GetRateLinkedSensors().isEmpty()) << "no interface";

    QuarvoSensor sound(21000);
    EXPECT_TRUE(sound.IsConnected()) << "the computer's own input needs no interface";
    EXPECT_FALSE(sound.IsInterfaceReady()) << "but without one it is not ready";

    HardwareTestSupport::FakeInterface interface;
    QuarvoSensor partner(8);
    interface.rateLinked = {&partner, &mixed.sensor};
    QuarvoInterfaceChannel channel(1);
    sensor.AttachToInterface(&interface);
    sensor.SetChannels({&channel});
    channel.SetSensor(&sensor);
    EXPECT_EQ(sensor.GetRateLinkedSensors(), (QVector<Drosk::ISensor*>{&partner, &mixed.sensor}));
    interface.ready = false;
    EXPECT_FALSE(sensor.IsInterfaceReady());
    interface.ready = true;
    EXPECT_TRUE(sensor.IsInterfaceReady());
    sensor.AttachToInterface(nullptr);
    sensor.SetChannels({});
}

// Connected means every channel that holds the sensor answers, and at least
// one does: attached to no channel, or only to channels that hold another
// sensor, it is not.
TEST(SensorLookupsTest, AnAttachedSensorIsConnectedOnlyThroughAChannelThatHoldsIt)
{
    struct ChannelCase {
        const char* name;
        bool onChannel;
        bool channelHoldsIt;
        bool connected;
    };
    const ChannelCase cases[] = {
        {"no channel", false, false, false},
        {"a channel of another sensor", true, false, false},
        {"its own channel", true, true, true},
    };
    for (const ChannelCase& c : cases) {
        HardwareTestSupport::FakeInterface interface;
        QuarvoSensor sensor(8);
        QuarvoSensor other(9);
        QuarvoInterfaceChannel channel(1);
        sensor.AttachToInterface(&interface);
        if (c.onChannel)
            sensor.SetChannels({&channel});
        channel.SetSensor(c.channelHoldsIt ? &sensor : &other);
        EXPECT_EQ(sensor.IsConnected(), c.connected) << c.name;
        sensor.AttachToInterface(nullptr);
    }
}

TEST(SensorLookupsTest, RangeAndRawPositionsCountOnlyTheirOwnKind)
{
    MixedSensor mixed;
    QuarvoSensor& sensor = mixed.sensor;
    EXPECT_EQ(sensor.CountRangeMeasurements(), 2);
    const struct {
        int n;
        int id;
    } ranges[] = {{-1, -1}, {0, 10}, {1, 12}, {2, -1}};
    for (const auto& r : ranges) {
        const QuarvoMeasurement* found = sensor.GetRangeMeasurement(r.n);
        EXPECT_EQ(found ? found->GetId() : -1, r.id) << "range " << r.n;
    }

    const struct {
        int id;
        int rawIndex;
        int rangePosition;
    } positions[] = {{10, 0, 0}, {11, -1, -1}, {12, 1, 1}, {13, -1, -1}};
    for (const auto& p : positions) {
        EXPECT_EQ(sensor.IndexAmongRawMeasurements(mixed.Measurement(p.id)), p.rawIndex) << p.id;
        EXPECT_EQ(sensor.FindRangeMeasurementPosition(mixed.Measurement(p.id)), p.rangePosition) << p.id;
    }
    EXPECT_EQ(sensor.IndexAmongRawMeasurements(nullptr), -1);
}

TEST(SensorLookupsTest, AMacroInputIsSelectedOnlyWhereTheRangeIndexMatches)
{
    MixedSensor mixed;
    const struct {
        int input;
        int rangeIndex;
        bool matched;
        int selection13;
        int selection14;
    } cases[] = {
        {1, 1, true, 1, 0},
        {1, 2, true, 1, 1},
        {0, 1, true, 0, 1},
        {1, 3, false, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mixed.sensor.SelectMacroInput(c.input, c.rangeIndex), c.matched) << c.input << " " << c.rangeIndex;
        EXPECT_EQ(mixed.Selection(13), c.selection13) << c.input << " " << c.rangeIndex;
        EXPECT_EQ(mixed.Selection(14), c.selection14) << c.input << " " << c.rangeIndex;
    }
}

TEST(SensorLookupsTest, TheKthChannelMeasurementBelongsToTheKthChannel)
{
    MixedSensor mixed;
    QuarvoSensor& sensor = mixed.sensor;
    // Measurements 11 and 13 stand for channels; 10 does not.
    mixed.Measurement(11)->SetGenericType(76, {});
    mixed.Measurement(13)->SetGenericType(76, {});
    QuarvoInterfaceChannel first(1);
    QuarvoInterfaceChannel second(2);
    QuarvoInterfaceChannel elsewhere(3);
    sensor.SetChannels({&first, &second});
    EXPECT_EQ(sensor.FindMeasurementForChannel(&first), mixed.Measurement(11));
    EXPECT_EQ(sensor.FindMeasurementForChannel(&second), mixed.Measurement(13));
    EXPECT_EQ(sensor.FindMeasurementForChannel(&elsewhere), nullptr);
    EXPECT_EQ(sensor.FindMeasurementForChannel(nullptr), nullptr);
    sensor.SetChannels({&second});
    EXPECT_EQ(sensor.FindMeasurementForChannel(&second), mixed.Measurement(11));
}

TEST(SensorLookupsTest, SpecialPortsAndTheGroup3CapableInterfaceFollowTheFirstChannel)
{
    MixedSensor mixed;
    QuarvoSensor& sensor = mixed.sensor;
    EXPECT_FALSE(sensor.IsOnSpecialPort()) << "no channels";
    EXPECT_FALSE(sensor.IsOnFirstSpecialPortRange());

    HardwareTestSupport::FakeInterface box(13);
    const struct {
        int index;
        int kind;
        bool special;
        bool firstRange;
    } ports[] = {
        {27, QuarvoInterfaceChannel::JxDigitalKind, true, true},
        {9, QuarvoInterfaceChannel::JxAnalogKind, true, false},
        {26, QuarvoInterfaceChannel::JxDigitalKind, false, false},
    };
    for (const auto& p : ports) {
        QuarvoInterfaceChannel channel(p.index, &box);
        channel.SetKind(p.kind);
        QuarvoInterfaceChannel later(28, &box);
        later.SetKind(QuarvoInterfaceChannel::JxDigitalKind);
        sensor.SetChannels({&channel, &later});
        EXPECT_EQ(sensor.IsOnSpecialPort(), p.special) << p.index;
        EXPECT_EQ(sensor.IsOnFirstSpecialPortRange(), p.firstRange) << p.index;
    }
    sensor.SetChannels({});
}

TEST(SensorLookupsTest, Group3OnACapableInterfaceNeedsAllThreeConnectedGroupAndType)
{
    const struct {
        const char* what;
        bool inGroup3;
        int interfaceType;
        bool connected;
        bool answer;
    } cases[] = {
        {"all three", true, 13, true, true},
        {"not in group 3", false, 13, true, false},
        {"an interface type without sensors", true, 1, true, false},
        {"a channel not connected", true, 13, false, false},
    };
    for (const auto& c : cases) {
        MixedSensor mixed;
        if (c.inGroup3)
            mixed.groups.members = {{7, 3}};
        HardwareTestSupport::FakeInterface box(c.interfaceType);
        box.channelsConnected = c.connected;
        QuarvoInterfaceChannel channel(3, &box);
        mixed.sensor.AttachToInterface(&box);
        mixed.sensor.SetChannels({&channel});
        channel.SetSensor(&mixed.sensor);
        EXPECT_EQ(mixed.sensor.IsInGroup3OnCapableInterface(), c.answer) << c.what;
        mixed.sensor.AttachToInterface(nullptr);
        mixed.sensor.SetChannels({});
    }
    MixedSensor alone;
    alone.groups.members = {{7, 3}};
    EXPECT_FALSE(alone.sensor.IsInGroup3OnCapableInterface()) << "no interface";
}

TEST(SensorLookupsTest, DeliveredFlagsAndTheErrorReportStartAfresh)
{
    HardwareTestSupport::SensorRig rig;
    QuarvoMeasurement& first = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawDigital\" DataSize=\"1\""));
    QuarvoMeasurement& second = rig.Add(QStringLiteral("ID=\"2\" Type=\"RawDigital\" DataSize=\"1\""));
    const MacroSamplePair pair{0.0, 1.0};
    first.DeliverSamples(&pair, 1);
    second.DeliverSamples(&pair, 1);
    ASSERT_TRUE(first.HasDeliveredData() && second.HasDeliveredData());
    rig.sensor.ClearDeliveredFlags();
    EXPECT_FALSE(first.HasDeliveredData());
    EXPECT_FALSE(second.HasDeliveredData());

    rig.Attach();
    rig.sensor.ReportSensorError();
    ASSERT_TRUE(rig.sensor.IsErrorReported());
    rig.sensor.ClearErrorReported();
    EXPECT_FALSE(rig.sensor.IsErrorReported());
    rig.sensor.ReportSensorError();
    EXPECT_EQ(rig.hardware.errorCodes.size(), 2u) << "reported again after the flag was cleared";
}

}  // namespace SensorLookupsTests

namespace SensorPlacementTests {

constexpr int kVoltageRangeGroup = 6;

TEST(SensorPlacementTest, AdapterPlacementByIdGroupAndFirstChannel)
{
    HardwareTestSupport::FakeSensorGroups groups;
    groups.members = {{2000, kVoltageRangeGroup}};
    QuarvoInterfaceChannel analog(2);
    analog.SetKind(QuarvoInterfaceChannel::JxAnalogKind);
    QuarvoInterfaceChannel digital(6);
    digital.SetKind(QuarvoInterfaceChannel::JxDigitalKind);
    const struct {
        const char* what;
        int id;
        QuarvoInterfaceChannel* first;
        bool placed;
    } cases[] = {
        {"photogate timer", 221, nullptr, true},
        {"group 6 on an adapter channel", 2000, &digital, true},
        {"group 6 on an analog port", 2000, &analog, false},
        {"group 6 on no channel", 2000, nullptr, false},
        {"outside group 6", 2001, &digital, false},
    };
    for (const auto& c : cases) {
        QuarvoSensor sensor(c.id, SensorEnvironment{nullptr, &groups, {}});
        if (c.first != nullptr)
            sensor.SetChannels({c.first});
        EXPECT_EQ(sensor.IsAdapterPlacedSensor(), c.placed) << c.what;
    }
}

TEST(SensorPlacementTest, AnInactiveSensorIsNotSwitchedOn)
{
    QuarvoSensor sensor(2000);
    EXPECT_TRUE(sensor.IsActive());
    EXPECT_TRUE(sensor.IsSwitchedOn());
    sensor.SetActive(false);
    EXPECT_FALSE(sensor.IsSwitchedOn());
    EXPECT_TRUE(sensor.IsUserTurnedOn());
    sensor.SetActive(true);
    EXPECT_TRUE(sensor.IsSwitchedOn());
}

TEST(SensorPlacementTest, GainIndexOfFactor)
{
    const struct {
        int factor;
        int index;
    } cases[] = {{0, 0}, {1, 0}, {10, 1}, {50, 0}, {100, 2}, {1000, 3}, {10000, 0}, {-10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QuarvoSensor::GainIndexOfFactor(c.factor), c.index) << c.factor;
}

}  // namespace SensorPlacementTests
