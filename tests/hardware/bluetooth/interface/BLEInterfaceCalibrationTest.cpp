// Calibrations a wireless device keeps for its sensors, against the
// simulated sensor's records.
#include "hardware/bluetooth/interface/UserCalibrationBlock.h"
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtCore/QtEndian>

#include <cstring>
#include <map>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;
using CalBlock = UserCalibrationBlock;

// Channel n keeps its user calibrations in record 12 + n, so the tests find channel 1's block in
// record 13.
constexpr int ChannelZeroRecord = 12;

// Type 1030: channel 0 carries sensor 70, whose measurement 1 has a user
// two-point calibration and measurement 2 a zero offset; channel 1 sensor
// 50 with two factory calibrations. Type 1048 keeps two doubles. Type 1032
// has the stamped sensor 2033 on channel 1, whose measurement 3 has
// channel-id tag 5. Type 1033 holds the two-input sensor 72 (the device
// reports it on both channels), whose measurement 1 reads the probe on
// channel 0 and measurement 2 the one on channel 1 (their channel-id tags).
QString CalibrationDatasheets()
{
    // Each inserted text ends with the closing tag it replaces, so the new entries land inside the
    // existing list and the text stays well formed. QString::replace changes each occurrence it
    // finds, so the base text has to hold the tag exactly once, or the entries would appear twice.
    QString text = WirelessDatasheets();
    text.replace(QStringLiteral("</Sensors>"), QStringLiteral(R"(
      <Sensor ID="70" Tag="Probe" NumInputs="1">
        <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
        <Measurement ID="1" Type="UserCal" Inputs="0" Params="0,0,1,10" CalFlags="0,1,0,1"/>
        <Measurement ID="2" Type="UserCal" Inputs="0" Params="0,0,1,1" OffsetZero="1"/>
      </Sensor>
      <Sensor ID="71" Tag="Voltage" NumInputs="1">
        <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
        <Measurement ID="1" Type="FactoryCal" Inputs="0"/>
        <Measurement ID="2" Type="FactoryCal" Inputs="0"/>
        <Measurement ID="100" Type="Constant" IsRange="1" Values="Wide:1:Narrow:2"/>
      </Sensor>
      <Sensor ID="72" Tag="TwoProbes" NumInputs="2">
        <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
        <Measurement ID="1" Type="UserCal" Inputs="0" Params="0,0,1,10" CalFlags="0,1,0,1" Ordinal="1"/>
        <Measurement ID="2" Type="UserCal" Inputs="0" Params="0,0,1,20" CalFlags="0,1,0,1" Ordinal="2"/>
      </Sensor>
      <Sensor ID="2033" Tag="Stamped" NumInputs="1">
        <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
        <Measurement ID="3" Type="UserCal" Inputs="0" Params="0,0,1,1" Ordinal="5"/>
      </Sensor>
    </Sensors>)"));
    // The channels refer to sensors by ID. Sensor 50 is not among those added above, so it has to
    // come from WirelessDatasheets().
    text.replace(QStringLiteral("</Interfaces>"), QStringLiteral(R"(
    <Interface ID="1032" NameTag="Stamping">
      <Channel ID="0" Type="Quadrin" SensorID="70"/>
      <Channel ID="1" Type="Quadrin" SensorID="2033"/>
    </Interface>
    <Interface ID="1030" NameTag="Calibrating">
      <Channel ID="0" Type="Quadrin" SensorID="70"/>
      <Channel ID="1" Type="Quadrin" SensorID="50"/>
    </Interface>
    <Interface ID="1033" NameTag="TwoProbes">
      <Channel ID="0" Type="Quadrin" SensorID="72"/>
      <Channel ID="1" Type="JxDigital" SensorID="72"/>
    </Interface>
    <Interface ID="1031" NameTag="Ranged">
      <Channel ID="0" Type="Quadrin" SensorID="71"/>
    </Interface>
    <Interface ID="1048" NameTag="TwoDoubles">
      <Channel ID="0" Type="Quadrin" SensorID="50"/>
    </Interface>
  </Interfaces>)"));
    // The result goes to the rig's constructor, so the extra types exist before a test asks for an
    // interface.
    return text;
}

// Packs each value as its four IEEE bytes, low byte first, whatever the byte order of the host:
// 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
std::vector<quint8> Floats(std::initializer_list<float> values)
{
    std::vector<quint8> bytes;
    for (float value : values) {
        quint32 bits = 0;
        // Copying the bits is the defined way to see a float as an integer; reading it through a
        // cast pointer would break the aliasing rules.
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(quint8(bits >> shift));
    }
    return bytes;
}

// Lays out a points record by hand: kind, measurement id, then x1, y1, x2, y2 as floats, 2 + 16 =
// 18 bytes. The restore tests built on it therefore do not depend on UserCalibrationBlock::Append.
std::vector<quint8> PointsRecord(int id, float x1, float y1, float x2, float y2)
{
    std::vector<quint8> record = {CalBlock::Points, quint8(id)};
    const std::vector<quint8> fields = Floats({x1, y1, x2, y2});
    record.insert(record.end(), fields.begin(), fields.end());
    return record;
}

// The eight bytes of a double, low byte first, as the stamp record holds them. The stamp test uses
// it both to fill the record and to check what was written.
std::vector<quint8> DoubleBytes(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<quint8> bytes(sizeof bits);
    qToLittleEndian<quint64>(bits, bytes.data());
    return bytes;
}

// The simulated sensor keeps its records when a test drops the interface. That is what lets a
// second connection play the part of another computer meeting the same device.
class BLEInterfaceCalibrationTest : public WirelessInterfaceRig {
protected:
    BLEInterfaceCalibrationTest() : WirelessInterfaceRig(CalibrationDatasheets()) {}

    // Follows interface, channel, sensor and measurement, and gives null as soon as one of them is
    // missing. The tests look a measurement up again after each reconnection, because the one
    // found earlier belonged to the interface that was dropped.
    QuarvoMeasurement* Measurement(int channel, int id) const
    {
        QuarvoInterfaceChannel* held = wireless ? wireless->GetChannel(channel) : nullptr;
        QuarvoSensor* attached = held ? held->GetSensor() : nullptr;
        return attached ? attached->FindMeasurementById(id) : nullptr;
    }
    // Returns {x1, y1, x2, y2}. The short-circuit keeps a missing measurement from being
    // dereferenced: the expectation then fails, four zeros come back and the test goes on.
    std::array<double, 4> Points(int channel, int id) const
    {
        std::array<double, 4> points{};
        QuarvoMeasurement* measurement = Measurement(channel, id);
        EXPECT_TRUE(measurement && measurement->GetCalibrationPoint1(points[0], points[1]) &&
                    measurement->GetCalibrationPoint2(points[2], points[3]));
        return points;
    }

    // As a fixture member it is in place before the test body connects, so messages logged while
    // the calibrations are restored are caught too.
    TestSupport::LogCapture log;
};

// The limit follows from the record size: two bytes of kind and id plus four floats make 18, so 13
// records take 234 bytes and a fourteenth would need 252. The size check after the refusal shows
// that a record that does not fit leaves the block as it was.
TEST(UserCalibrationBlockTest, BuildsRecordsWithinTheLimitAndReadsThemBack)
{
    CalBlock block;
    CalBlock::Record points;
    points.kind = CalBlock::Points;
    points.measurementId = 4;
    points.points = {1.5f, 2.5f, 3.5f, 4.5f};
    // Thirteen point records fill 234 bytes exactly; the fourteenth does not fit.
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(block.Append(points)) << i;
    EXPECT_FALSE(block.Append(points));
    EXPECT_EQ(block.Bytes().size(), 234u);
    CalBlock::Record unknown;
    unknown.kind = 9;
    // An empty block has plenty of room, so the refusal here can come only from the unknown kind.
    CalBlock small;
    EXPECT_FALSE(small.Append(unknown));

    // Parsing tells both why it stopped and which records it read. The point values are exact in
    // binary, so the arrays can be compared for equality.
    const CalBlock::Parsed parsed = CalBlock::Parse(block.Bytes().data(), int(block.Bytes().size()));
    EXPECT_EQ(parsed.end, CalBlock::End::Complete);
    ASSERT_EQ(parsed.records.size(), 13u);
    EXPECT_EQ(parsed.records.back().points, points.points);
}

TEST(UserCalibrationBlockTest, RecordsShorterThanTheirFieldsAreNotReadPast)
{
    struct Case {
        std::vector<quint8> bytes;
        CalBlock::End end;
        size_t records;
    };
    // Whole records take 3 bytes for a probe, 6 for an offset and 18 for points. A parse that
    // stops early still hands over the records before the stop: the probe record followed by a
    // short points record gives CutShort with one record, and the one followed by 0x44 gives
    // UnknownKind with one. An empty block is complete, not an error.
    const std::vector<Case> cases = {
        {{CalBlock::Offset, 3, 0, 0, 0x80, 0x3F}, CalBlock::End::Complete, 1},
        // Kind 1 needs eighteen bytes.
        {Joined({{CalBlock::Probe, 1, 7}, std::vector<quint8>{CalBlock::Points, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
         CalBlock::End::CutShort, 1},
        {{CalBlock::Offset, 3, 0, 0, 0x80}, CalBlock::End::CutShort, 0},
        {{CalBlock::Probe, 3}, CalBlock::End::CutShort, 0},
        {{CalBlock::Probe, 3, 1, 0x44, 1}, CalBlock::End::UnknownKind, 1},
        {{}, CalBlock::End::Complete, 0},
    };
    for (const Case& c : cases) {
        // The block sits at the end of its own allocation, so a read past it
        // shows under the address sanitizer.
        std::unique_ptr<quint8[]> exact(new quint8[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        const CalBlock::Parsed parsed = CalBlock::Parse(exact.get(), int(c.bytes.size()));
        // The cases have no names, so the byte count identifies the one that failed.
        EXPECT_EQ(parsed.end, c.end) << c.bytes.size();
        EXPECT_EQ(parsed.records.size(), c.records) << c.bytes.size();
    }
}

// A round trip: set the values, write them, drop the interface, connect again and compare. The
// records hold floats while the measurements work in doubles; 0.25 and the small whole numbers
// survive that exactly, so plain equality is enough.
TEST_F(BLEInterfaceCalibrationTest, SavingStoresPointsAndOffsetAndRestoringAtConnectionBringsThemBack)
{
    Connected(1030);
    ASSERT_NE(Measurement(0, 1), nullptr);
    ASSERT_TRUE(Measurement(0, 1)->SetCalibrationPoint1(2, 20));
    ASSERT_TRUE(Measurement(0, 1)->SetCalibrationPoint2(4, 44));
    Measurement(0, 2)->SetZeroOffset(0.25);
    ASSERT_EQ(Measurement(0, 2)->GetZeroOffset(), 0.25);
    // What the sensor model asks for when a calibration changes.
    EXPECT_TRUE(wireless->WriteUserCalibration(0, nullptr, 0));
    // The write was given no bytes (null and length 0), so what is stored now is the block the
    // interface gathered from the channel's own measurements.
    std::vector<quint8> stored = sensor.GetNvr(ChannelZeroRecord);
    CalBlock::Parsed parsed = CalBlock::Parse(stored.data(), int(stored.size()));
    ASSERT_EQ(parsed.end, CalBlock::End::Complete);
    // Measurement 2 keeps its datasheet points, which are a user
    // calibration too.
    ASSERT_EQ(parsed.records.size(), 3u);
    // The order is points of measurement 1, points of measurement 2, offset of measurement 2,
    // which is why the offset is looked for at index 2. No probe was put on the channel, and no
    // probe record is counted.
    EXPECT_EQ(parsed.records[0].measurementId, 1);
    EXPECT_EQ(parsed.records[0].points, (std::array<float, 4>{2, 20, 4, 44}));
    EXPECT_EQ(parsed.records[2].kind, CalBlock::Offset);
    EXPECT_EQ(parsed.records[2].offset, 0.25f);

    // Another computer: the device's records come back at connection.
    wireless.reset();
    // The manager's list is emptied together with the interface, so the new connection does not
    // find the old entry in it. The sensor object is left alone and keeps its records.
    manager.interfaces.clear();
    Connected(1030);
    EXPECT_EQ(Points(0, 1), (std::array<double, 4>{2, 20, 4, 44}));
    EXPECT_EQ(Measurement(0, 2)->GetZeroOffset(), 0.25);

    // Saving them all clears the zeros first.
    EXPECT_TRUE(wireless->SaveUserCalibrations(true));
    EXPECT_EQ(Measurement(0, 2)->GetZeroOffset(), 0.0);
    stored = sensor.GetNvr(ChannelZeroRecord);
    parsed = CalBlock::Parse(stored.data(), int(stored.size()));
    // An offset of zero gets no record of its own, so the three records shrink to the two points
    // records.
    ASSERT_EQ(parsed.records.size(), 2u);
    EXPECT_EQ(parsed.records[1].kind, CalBlock::Points);
}

// Having nothing to keep counts as success: the call answers true, sends no burst and creates no
// record.
TEST_F(BLEInterfaceCalibrationTest, ChannelWithNothingToKeepWritesNothing)
{
    Connected(1030);
    // Takes away the commands of the connection itself, so that the check below sees just what the
    // write sends.
    NewCommands();
    // Sensor 50's calibrations are factory ones.
    EXPECT_TRUE(wireless->WriteUserCalibration(1, nullptr, 0));
    EXPECT_TRUE(WithCode(NewCommands(), SensorCommand::StartBurstXfer).empty());
    EXPECT_TRUE(sensor.GetNvr(ChannelZeroRecord + 1).empty());
}

// Each block opens with a good points record for measurement 1, followed by something the restore
// cannot use. Points of {3, 30, 5, 50} show that the good record was applied before the stop; the
// datasheet's {0, 0, 1, 10} shows that nothing was.
TEST_F(BLEInterfaceCalibrationTest, RestoreStopsAtBadRecordsAndKeepsWhatCameBefore)
{
    struct Case {
        const char* name;
        std::vector<quint8> block;
        const char* message;
        bool firstApplied;
    };
    // In the first case the offset record has four of its six bytes, so the block is 18 + 4 = 22
    // bytes long and the message names byte 18. In the last, 18 + 217 = 235 bytes, one more than a
    // block may hold, and the whole of it is refused, the good record included.
    const std::vector<Case> cases = {
        {"cut short", Joined({PointsRecord(1, 3, 30, 5, 50), {CalBlock::Offset, 2, 0, 0}}),
         "BLEInterface::RestoreUserCalibration: record of kind 2 at byte 18 of 22 is cut short, skipped", true},
        {"unknown kind", Joined({PointsRecord(1, 3, 30, 5, 50), {9, 1, 0}}),
         "Warning: Unexpected user cal data restore: chan=0, type=0x09", true},
        {"unknown id", Joined({PointsRecord(1, 3, 30, 5, 50), {CalBlock::Probe, 77, 1}}),
         "Warning: Unexpected user cal measurement restore ID: chan=0, id=77", true},
        {"too long", Joined({PointsRecord(1, 3, 30, 5, 50), std::vector<quint8>(217, CalBlock::Probe)}),
         "Failed to Read burst RAM", false},
    };
    for (const Case& c : cases) {
        // The restore runs during the connection, so the record has to be in place before
        // Connected().
        sensor.SetNvr(ChannelZeroRecord, c.block);
        // Without this a message left by an earlier case could satisfy the check of a later one.
        log.Clear();
        wireless.reset();
        manager.interfaces.clear();
        Connected(1030);
        EXPECT_TRUE(log.Contains(QString::fromUtf8(c.message))) << c.name;
        const std::array<double, 4> expected =
            c.firstApplied ? std::array<double, 4>{3, 30, 5, 50} : std::array<double, 4>{0, 0, 1, 10};
        EXPECT_EQ(Points(0, 1), expected) << c.name;
    }
}

// A probe record names the probe its measurement was calibrated with, and the points come back
// only if the channel holds that probe. With probe 5 present, a record for 6 is dropped, and so
// are points with no probe record. On a channel without a probe such points are restored, as the
// test above shows.
TEST_F(BLEInterfaceCalibrationTest, CalibrationOfAnotherProbeGoesBackToTheDefault)
{
    struct Case {
        const char* name;
        std::vector<quint8> block;
        std::array<double, 4> points;
    };
    const std::vector<Case> cases = {
        {"same probe", Joined({{CalBlock::Probe, 1, 5}, PointsRecord(1, 3, 30, 5, 50)}), {3, 30, 5, 50}},
        {"other probe", Joined({{CalBlock::Probe, 1, 6}, PointsRecord(1, 3, 30, 5, 50)}), {0, 0, 1, 10}},
        {"no probe record", PointsRecord(1, 3, 30, 5, 50), {0, 0, 1, 10}},
    };
    for (const Case& c : cases) {
        sensor.SetNvr(ChannelZeroRecord, c.block);
        wireless.reset();
        manager.interfaces.clear();
        // The probe must be on the channel before the connection compares it with the record. That
        // is why the interface is made and connected in separate steps here instead of through
        // Connected().
        Make(1030).GetChannel(0)->RestoreProbe(5, QStringLiteral("Probe 5"));
        ASSERT_TRUE(wireless->ConnectToHardware(QStringLiteral("Thermo1")));
        wireless->PollForConnections();
        EXPECT_EQ(Points(0, 1), c.points) << c.name;
    }
}

// Each measurement's calibration belongs to the probe on the channel it
// reads, not to the first channel's probe.
TEST_F(BLEInterfaceCalibrationTest, TwoProbeSensorKeepsEachCalibrationForItsOwnProbe)
{
    // The sensor has to span both channels and the probes have to be in place before connecting,
    // since the restore compares them then. A failed ASSERT leaves just this lambda, not the test,
    // so the first call is followed by a check of its own.
    const auto connectWithProbes = [this](int first, int second) {
        wireless.reset();
        manager.interfaces.clear();
        BLEInterface& made = Make(1033);
        // As a saved set-up puts it back: one sensor over both channels.
        ASSERT_NE(made.AddSensor({made.GetChannel(0), made.GetChannel(1)}, 72, false, true), nullptr);
        made.GetChannel(0)->RestoreProbe(first, QStringLiteral("Probe A"));
        made.GetChannel(1)->RestoreProbe(second, QStringLiteral("Probe B"));
        ASSERT_TRUE(wireless->ConnectToHardware(QStringLiteral("Thermo1")));
        wireless->PollForConnections();
    };
    connectWithProbes(5, 6);
    ASSERT_NE(Measurement(0, 2), nullptr);
    // Makes sure the measurements belong to one sensor over two channels; two separate one-channel
    // sensors would not exercise the choice of probe.
    ASSERT_EQ(Measurement(0, 1)->GetSensor()->GetChannels().size(), 2u);
    ASSERT_TRUE(Measurement(0, 1)->SetCalibrationPoint1(2, 20));
    ASSERT_TRUE(Measurement(0, 1)->SetCalibrationPoint2(4, 44));
    ASSERT_TRUE(Measurement(0, 2)->SetCalibrationPoint1(3, 30));
    ASSERT_TRUE(Measurement(0, 2)->SetCalibrationPoint2(6, 66));
    ASSERT_TRUE(wireless->WriteUserCalibration(0, nullptr, 0));
    const std::vector<quint8> stored = sensor.GetNvr(ChannelZeroRecord);
    const CalBlock::Parsed parsed = CalBlock::Parse(stored.data(), int(stored.size()));
    // Maps measurement id to probe id as stored. Both entries come from channel 0's record,
    // although probe 6 sits on channel 1.
    std::map<int, int> probeOf;
    for (const CalBlock::Record& record : parsed.records)
        if (record.kind == CalBlock::Probe)
            probeOf[record.measurementId] = record.probeId;
    EXPECT_EQ(probeOf, (std::map<int, int>{{1, 5}, {2, 6}}));

    struct Case {
        const char* name;
        int firstProbe, secondProbe;
        std::array<double, 4> first, second;
    };
    // The stored block pairs measurement 1 with probe 5 and measurement 2 with probe 6. With
    // probes 5 and 7, measurement 1 is restored and measurement 2 falls back to its datasheet
    // points {0, 0, 1, 20}. Swapped, both probes are still present but on the wrong channels, so
    // neither calibration applies.
    const std::vector<Case> cases = {
        {"same probes", 5, 6, {2, 20, 4, 44}, {3, 30, 6, 66}},
        {"second probe changed", 5, 7, {2, 20, 4, 44}, {0, 0, 1, 20}},
        {"first probe changed", 8, 6, {0, 0, 1, 10}, {3, 30, 6, 66}},
        {"probes swapped", 6, 5, {0, 0, 1, 10}, {0, 0, 1, 20}},
    };
    for (const Case& c : cases) {
        // Puts the same block back for each case, so nothing written during an earlier connection
        // can carry over.
        sensor.SetNvr(ChannelZeroRecord, stored);
        connectWithProbes(c.firstProbe, c.secondProbe);
        EXPECT_EQ(Points(0, 1), c.first) << c.name;
        EXPECT_EQ(Points(0, 2), c.second) << c.name;
    }
}

TEST_F(BLEInterfaceCalibrationTest, FactoryGroupsAreCheckedAndAnyBadOneRefusesTheRecord)
{
    // Factory groups are {x1, y1, x2, y2} as floats. Those of channel 1 are in record 3 here,
    // while the tests of channel 0 use record 2; two groups take 32 bytes.
    sensor.SetNvr(3, Floats({0, 0, 1, 10, 0, 5, 2, 25}));
    Connected(1030);
    std::vector<double> values;
    ASSERT_TRUE(wireless->ReadFactoryCalibration(1, 2, values));
    EXPECT_EQ(values, (std::vector<double>{0, 0, 1, 10, 0, 5, 2, 25}));
    // The record is first copied into burst RAM and then fetched by a burst transfer, which is
    // therefore the last command.
    EXPECT_EQ(LastCommand().code, SensorCommand::StartBurstXfer);

    // The second group has x1 equal to x2, so no slope can be formed from it. The first group is
    // still good, yet none of its values are handed out.
    sensor.SetNvr(3, Floats({0, 0, 1, 10, 1, 2, 1, 3}));
    values.clear();
    EXPECT_FALSE(wireless->ReadFactoryCalibration(1, 2, values));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(log.Count("Invalid calibration values: 1.000000->2.000000, 1.000000->3.000000"), 1);

    // A non-zero status makes the copy into burst RAM fail. This step has a message of its own,
    // apart from the one for bad values.
    sensor.SetReply(SensorCommand::XferBurstRam, {5, {}});
    EXPECT_FALSE(wireless->ReadFactoryCalibration(1, 2, values));
    EXPECT_EQ(log.Count("Failed to transfer calibration data from non-volatile storage to burst RAM"), 1);
}

TEST_F(BLEInterfaceCalibrationTest, TwoDoubleDeviceReadsSixteenBytesOfRecordTwo)
{
    std::vector<quint8> doubles(16);
    const double pair[2] = {1.25, -7.5};
    std::memcpy(doubles.data(), pair, sizeof pair);
    sensor.SetNvr(2, doubles);
    Connected(1048);
    std::vector<double> values;
    ASSERT_TRUE(wireless->ReadFactoryCalibration(0, 2, values));
    EXPECT_EQ(values, (std::vector<double>{1.25, -7.5}));
    // The 2 is the record number in four bytes and the 16 the length in two, both low byte first:
    // two doubles of eight bytes.
    EXPECT_EQ(WithCode(sensor.Commands(), SensorCommand::XferBurstRam).back().payload,
              Bytes({0x83, 2, 0, 0, 0, 16, 0}));
}

// Type 1030 has channels 0 and 1 in the datasheet, so a reset of channel 2 is refused.
TEST_F(BLEInterfaceCalibrationTest, ResetDeletesTheChannelRecordOnly)
{
    sensor.SetNvr(ChannelZeroRecord + 1, {CalBlock::Probe, 1, 1});
    Connected(1030);
    EXPECT_TRUE(wireless->ResetUserCalibration(1));
    EXPECT_TRUE(sensor.GetNvr(ChannelZeroRecord + 1).empty());
    EXPECT_FALSE(wireless->ResetUserCalibration(2));
}

TEST_F(BLEInterfaceCalibrationTest, TheStampIsRecordTwentyEightAndTheStampedMeasurementTakesItAtConnection)
{
    constexpr int StampRecord = 28;
    // The device holds one stamp, and the tagged measurement 3 takes it over. Measurement 0 of the
    // same sensor and the measurement on the other channel stay at 0, so the stamp is not spread
    // over the sensor or the device.
    sensor.SetNvr(StampRecord, DoubleBytes(45123.625));
    Connected(1032);
    ASSERT_NE(Measurement(1, 3), nullptr);
    EXPECT_EQ(Measurement(1, 3)->GetCalibrationStamp(), 45123.625);
    EXPECT_EQ(Measurement(1, 0)->GetCalibrationStamp(), 0.0);
    EXPECT_EQ(Measurement(0, 1)->GetCalibrationStamp(), 0.0);

    ASSERT_TRUE(wireless->WriteCalibrationStamp(-2.5));
    EXPECT_EQ(sensor.GetNvr(StampRecord), DoubleBytes(-2.5));
    double stamp = 0.0;
    ASSERT_TRUE(wireless->ReadCalibrationStamp(stamp));
    EXPECT_EQ(stamp, -2.5);
    ASSERT_TRUE(wireless->ClearCalibrationStamp());
    EXPECT_TRUE(sensor.GetNvr(StampRecord).empty());
    EXPECT_FALSE(wireless->ReadCalibrationStamp(stamp));
    // A record shorter than a stamp is not taken for one.
    sensor.SetNvr(StampRecord, {1, 2, 3});
    // A value set beforehand shows that a failed read leaves the caller's variable untouched.
    stamp = 7.0;
    EXPECT_FALSE(wireless->ReadCalibrationStamp(stamp));
    EXPECT_EQ(stamp, 7.0);

    wireless->ConnectToHardware(QString());
    EXPECT_FALSE(wireless->WriteCalibrationStamp(1.0));
    EXPECT_FALSE(wireless->ClearCalibrationStamp());
}

// The bus adapter's sensor keeps its calibrations itself: they move as SPI
// transfers on its channel (service 1), whose answers the simulated sensor
// fills with 0xA0, 0xA1, ...
TEST_F(BLEInterfaceCalibrationTest, BusAdapterMovesCalibrationsThroughItsSensor)
{
    Connected(1024);
    NewCommands();
    std::vector<double> values;
    ASSERT_TRUE(wireless->ReadFactoryCalibration(0, 2, values));
    ASSERT_EQ(values.size(), 8u);
    // The bytes A0 A1 A2 A3, low byte first, form 0xA3A2A1A0, which is read as a signed number
    // with 16 fractional bits. The top bit is set, so the value is negative, about -23645.37. Two
    // groups of four such numbers make the 32 bytes asked for.
    EXPECT_EQ(values[0], qint32(0xA3A2A1A0u) / 65536.0);
    std::vector<Sim::SimulatedWirelessSensor::Command> spi = WithCode(NewCommands(), SensorCommand::XferQdrSpiData);
    ASSERT_EQ(spi.size(), 2u);
    EXPECT_EQ(spi[0].service, 1);
    EXPECT_EQ(spi[0].payload, Bytes({16, 0xCB, 0x01, 32, 0}));
    EXPECT_EQ(spi[1].payload, Bytes({16}));

    quint8 bytes[20] = {};
    ASSERT_TRUE(wireless->ReadUserCalibrationBytes(0, 20, bytes));
    // Byte 19 is the fourth of the second sixteen, where the answer pattern has begun again at
    // 0xA0: 19 - 16 = 3.
    EXPECT_EQ(bytes[19], 0xA3);
    EXPECT_EQ(WithCode(NewCommands(), SensorCommand::XferQdrSpiData)[0].payload, Bytes({16, 0xCB, 0xC5, 20, 0}));

    const quint8 calibration[3] = {7, 8, 9};
    ASSERT_TRUE(wireless->WriteUserCalibration(0, calibration, 3));
    spi = WithCode(NewCommands(), SensorCommand::XferQdrSpiData);
    ASSERT_EQ(spi.size(), 2u);
    // A write takes two transfers: a header with the length, 3, low byte first, and then the bytes
    // themselves.
    EXPECT_EQ(spi[0].payload, Bytes({0, 0xC3, 0xC5, 3, 0}));
    EXPECT_EQ(spi[1].payload, Bytes({0, 7, 8, 9}));

    ASSERT_TRUE(wireless->ReadSensorRegisters(0, 0, 2, bytes));
    EXPECT_EQ(bytes[0], 0xA0);
    EXPECT_FALSE(wireless->ReadSensorRegisters(0, 1, 2, bytes));

    // From here on the SPI transfers are answered with an error. Both reads must fail, each with
    // its own message.
    sensor.SetReply(SensorCommand::XferQdrSpiData, {4, {}});
    EXPECT_FALSE(wireless->ReadFactoryCalibration(0, 2, values));
    EXPECT_FALSE(wireless->ReadUserCalibrationBytes(0, 4, bytes));
    EXPECT_EQ(log.Count("Failed to read factory calibration data from the sensor\n"), 1);
    EXPECT_EQ(log.Count("Failed to read user calibration data from the sensor\n"), 1);
}

// The second factory group's slope tells the voltage range the second
// range entry names.
TEST_F(BLEInterfaceCalibrationTest, VoltageDeviceNamesItsRangeFromTheSecondGroupsSlope)
{
    struct Case {
        float x2;
        const char* name;
    };
    // Slope (y2 - y1) / (x2 - x1) of the second group: 1 / 1000 and 1 / 2000.
    for (const Case& c : {Case{1000, "pm30v"}, Case{2000, "pm15v"}}) {
        // Channel 0's factory groups are read from record 2 when the device connects, so they are
        // set first. The first group is the same in both cases, so only the second one can change
        // the label.
        sensor.SetNvr(2, Floats({0, 0, 1, 10, 0, 0, c.x2, 1}));
        wireless.reset();
        manager.interfaces.clear();
        Connected(1031);
        QStringList labels;
        QVector<double> values;
        bool custom = false;
        ASSERT_NE(Measurement(0, 100), nullptr);
        ASSERT_TRUE(Measurement(0, 100)->GetValueList(labels, values, custom));
        ASSERT_EQ(labels.size(), 2);
        // The datasheet lists two entries, Wide and Narrow; the voltage name is expected in the
        // label of the second, at index 1.
        EXPECT_TRUE(labels[1].contains(QLatin1String(c.name))) << labels[1].toStdString();
    }
}

}  // namespace
}  // namespace WirelessInterfaceTest
