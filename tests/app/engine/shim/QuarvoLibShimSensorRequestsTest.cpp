/*
 * Sends the shim the requests a page can make about sensors and checks the JSON answers and the
 * values written to the fakes. Most tests go through Call, which hands params to a shim operation
 * and returns its result, or through SampleSensors, which unpacks the sample answer. The cases
 * cover samples, constants, gains, timers, channel and sensor lists and the configuration object.
 * Shim and hardware belong to the fixture and outlive a loop body, so tests that create sensors
 * per case reset the shim before and after each one.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/ShimFakes.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtXml/QDomDocument>

#include <cmath>
#include <limits>

namespace {

using ShimTestSupport::FakeShimConstant;
using ShimTestSupport::FakeShimInterface;
using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;

std::string EuidOf(const QUuid& uuid)
{
    // The text comes from the same helper that the handlers' params offer, so ids in requests and
    // expected answers have one spelling.
    return HandlerParams::EuidText(uuid);
}

class ShimSensorRequests : public ShimFixture {
protected:
    JsonValue OneSample(bool qualifyNames)
    {
        JSONRPCResponse reply;
        shim->GetOneSample(qualifyNames, false, reply);
        return reply.result;
    }
    // The sensor objects of the sample answer.
    JsonArray SampleSensors(bool qualifyNames = false)
    {
        const JsonValue result = OneSample(qualifyNames);
        EXPECT_TRUE(result.IsArray());
        // A good answer is an array that holds a single array of sensor objects. With any other
        // shape the result is empty, so callers check the size before they index into it.
        if (!result.IsArray() || result.AsArray().size() != 1 || !result.AsArray()[0].IsArray())
            return {};
        return result.AsArray()[0].AsArray();
    }
    // Takes the operation as a member pointer, so one helper serves the requests that share this
    // signature.
    JsonValue Call(void (QuarvoLibShim::*operation)(const JsonObject&, JSONRPCResponse&), const JsonObject& params)
    {
        // The reply is fresh for each call, so a null result means that the operation gave no
        // answer.
        JSONRPCResponse reply;
        (shim.get()->*operation)(params, reply);
        return reply.result;
    }
};

// ---- The sample answer ----

TEST_F(ShimSensorRequests, SampleWithoutSensorsIsOneEmptyArray)
{
    // Even with nothing attached the outer array keeps its one inner array, so a reader can take
    // the first element without a check.
    EXPECT_EQ(OneSample(false), JsonValue(JsonArray{JsonValue(JsonArray{})}));
}

TEST_F(ShimSensorRequests, SampleLeavesPartneredGatesOutAndQualifiesOnlyTwinsOnRequest)
{
    FakeShimInterface interface(1, &hardware);
    FakeShimSensor first(2001, &interface);
    // The second 2001 makes the two sensors twins, which is the condition for a qualified name.
    FakeShimSensor second(2001, &interface);
    FakeShimSensor gate(266, &interface);
    first.longName = QStringLiteral("Voltage 1");
    for (FakeShimSensor* sensor : {&first, &second, &gate})
        hardware.AddSensor(*sensor);
    const std::string recordName = shim->FindSensorRecord(first.uuid)->name;
    QLSSensor* gateRecord = shim->FindSensorRecord(gate.uuid);
    ASSERT_NE(gateRecord, nullptr);
    // With a partner set, the gate drops out of the sample: three sensors are attached and two
    // objects are expected.
    gateRecord->partner = shim->FindSensorRecord(first.uuid);

    const JsonArray plain = SampleSensors(false);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].AsObject().at("sensorName").AsString(), recordName);
    const JsonArray qualified = SampleSensors(true);
    ASSERT_EQ(qualified.size(), 2u);
    // The first sensor has a twin, so on request its long name replaces the record's name.
    EXPECT_EQ(qualified[0].AsObject().at("sensorName").AsString(), "Voltage 1");
    EXPECT_EQ(qualified[0].AsObject().at("sensorEUID").AsString(), EuidOf(first.uuid));

    // Without a twin the qualified name stays the record's.
    hardware.sensors.removeAll(&second);
    // The second sensor left the hardware's list without a removal event, so its record still
    // exists. It no longer counts as a twin all the same, because the hardware's list decides.
    EXPECT_EQ(SampleSensors(true)[0].AsObject().at("sensorName").AsString(), recordName);
}

TEST_F(ShimSensorRequests, OnlyTimerIdsCarryTheTimerKeys)
{
    // The ids test both sides of the borders of three ranges: 23001 to 23011, 23018 to 23019 and
    // 23050 to 23053.
    const struct {
        int id;
        bool timer;
    } cases[] = {{23000, false}, {23001, true},  {23011, true},  {23012, false}, {23017, false},
                 {23018, true},  {23019, true},  {23020, false}, {23049, false}, {23050, true},
                 {23053, true},  {23054, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(QuarvoLibShim::IsTimerSensorId(c.id), c.timer) << c.id;
        FakeShimInterface interface(23, &hardware);
        FakeShimSensor sensor(c.id, &interface);
        sensor.timingType = 9;
        // Interface and sensor live in the loop body, so the shim must forget them before they are
        // destroyed. The reset also makes sure that the sample holds one sensor.
        shim->Reset();
        hardware.AddSensor(sensor);
        const JsonArray sensors = SampleSensors();
        ASSERT_EQ(sensors.size(), 1u) << c.id;
        const JsonObject& object = sensors[0].AsObject();
        // For other ids the three timer keys are absent, not present with a false or zero value.
        EXPECT_EQ(object.count("sensorIsTimer"), c.timer ? 1u : 0u) << c.id;
        EXPECT_EQ(object.count("timerType"), c.timer ? 1u : 0u) << c.id;
        EXPECT_EQ(object.count("UKTimingConfigurationType"), c.timer ? 1u : 0u) << c.id;
        if (c.timer) {
            EXPECT_EQ(object.at("UKTimingConfigurationType").AsNumber(), 9.0);
        }
        EXPECT_TRUE(object.at("isOnboardSensor").AsBool());
        // The device id is the type of the interface, 23 here.
        EXPECT_EQ(object.at("deviceId").AsNumber(), 23.0);
        shim->Reset();
    }
}

TEST_F(ShimSensorRequests, SampleOfASensorWithoutInterfaceHasTheNullInterfaceAndNoDeviceId)
{
    FakeShimSensor sensor(221);
    sensor.supportsGain = true;
    sensor.gain = 2;
    FakeShimConstant constant(100, 0.05);
    sensor.constants = {&constant};
    hardware.AddSensor(sensor);
    const JsonArray sensors = SampleSensors();
    ASSERT_EQ(sensors.size(), 1u);
    const JsonObject& object = sensors[0].AsObject();
    // The interface key is still there without an interface and holds the text of the null uuid,
    // while deviceId is left out.
    EXPECT_EQ(object.at("interfaceEUID").AsString(), EuidOf(QUuid()));
    EXPECT_EQ(object.count("deviceId"), 0u);
    EXPECT_FALSE(object.at("isOnboardSensor").AsBool());
    EXPECT_TRUE(object.at("needsDatasheetSelection").AsBool());
    EXPECT_FALSE(object.at("dataSheetSelectionHasBeenDismissed").AsBool());
    EXPECT_EQ(object.at("gainIndex").AsNumber(), 2.0);
    EXPECT_EQ(object.at("sensorConstantValue").AsNumber(), 0.05);
    // A sensor without measurements has an empty array here, so the key can be read in either
    // case.
    EXPECT_EQ(object.at("measurements"), JsonValue(JsonArray{}));

    // The dismissal is kept for this sensor and shows in the next sample. A uuid of no known
    // sensor answers false.
    EXPECT_TRUE(shim->DismissDatasheetSelection(sensor.uuid));
    EXPECT_TRUE(SampleSensors()[0].AsObject().at("dataSheetSelectionHasBeenDismissed").AsBool());
    EXPECT_FALSE(shim->DismissDatasheetSelection(QUuid::createUuid()));
}

TEST_F(ShimSensorRequests, IseObjectsCarryExactlyTwentyKeys)
{
    ZDatasheetDatabase database;
    QDomDocument document;
    // Two measurements that differ in their id and the IsISE attribute: 10 has it and 11 does not,
    // so one object is expected.
    document.setContent(QStringLiteral("<Sensor ID=\"2021\">"
                                       "<Measurement ID=\"10\" Type=\"RawDigital\" DataSize=\"1\" IsISE=\"1\"/>"
                                       "<Measurement ID=\"11\" Type=\"RawDigital\" DataSize=\"1\"/>"
                                       "</Sensor>"));
    // A real sensor is used here instead of a fake, because its measurements have to come from the
    // datasheet element.
    QuarvoSensor sensor(2021);
    ASSERT_TRUE(sensor.LoadFromDatasheet(document.documentElement(), database, {}));
    hardware.sensors.append(&sensor);
    // The event creates the record that EnumerateISEMeasurements takes as its argument.
    hardware.Raise(hardware.SensorAdded, sensor);
    const QLSSensor* record = shim->FindSensorRecord(sensor.GetUuid());
    ASSERT_NE(record, nullptr);
    JSONRPCResponse reply;
    shim->EnumerateISEMeasurements(*record, reply);
    ASSERT_TRUE(reply.result.IsArray());
    ASSERT_EQ(reply.result.AsArray().size(), 1u);
    const JsonObject& ise = reply.result.AsArray()[0].AsObject();
    // The exact count makes the test fail when a key is added to the object or dropped from it,
    // even if that key is not checked below.
    EXPECT_EQ(ise.size(), 20u);
    EXPECT_EQ(ise.at("measurementId").AsNumber(), 10.0);
    EXPECT_TRUE(ise.at("isISE").AsBool());
    EXPECT_FALSE(ise.at("shouldCalibrateOffset").AsBool());
    EXPECT_EQ(ise.at("measurementType").AsNumber(), 1000.0);
    // The sensor is local and goes away before the fixture's shim does, so the shim is reset while
    // the sensor still exists.
    shim->Reset();
}

// ---- Constants, gains and timers ----

TEST_F(ShimSensorRequests, ConstantWritesFollowTheSensorsRules)
{
    // Stands for a request without measID. It has to differ from -1 and -2, which are cases of
    // their own.
    constexpr int kNoMeasId = std::numeric_limits<int>::min();
    // The sensor's one constant is 101 with value 1.0. A missing measID or -1 writes it, while 555
    // matches nothing and falls through to the range scale or, for analog ids, the gain. So 100.0
    // for sensor 20000 with measID 555 leaves the constant at 1.0 and sets gain step 2.
    const struct {
        const char* what;
        int sensorId;
        int measurementId;  // kNoMeasId: none given
        bool wheel;
        bool gain;
        double value;
        bool answer;
        // Stays at 1.0 when the constant was not written.
        double constantAfter;
        // Written by the range scale and also by constant 101 of sensor 2047; 0.0 means untouched.
        double distanceAfter;
        // Stays at -1 when no gain step was set, which is also what a refused value leaves behind.
        int gainAfter;
    } cases[] = {
        {"any constant", 1000, kNoMeasId, false, false, 7.0, true, 7.0, 0.0, -1},
        {"-1 names any constant", 1000, -1, false, false, 7.0, true, 7.0, 0.0, -1},
        {"-2 names no constant", 1000, -2, false, false, 7.0, false, 1.0, 0.0, -1},
        {"2033 only takes 102", 2033, 101, false, false, 7.0, false, 1.0, 0.0, -1},
        {"2047 also sets the distance", 2047, 101, false, false, 0.25, true, 0.25, 0.25, -1},
        {"no constant: range scale", 1000, 555, true, false, 0.5, true, 1.0, 0.5, -1},
        {"analog 100 is step 2", 20000, 555, false, true, 100.0, true, 1.0, 0.0, 2},
        {"analog 50 is step 0", 20299, 555, false, true, 50.0, true, 1.0, 0.0, 0},
        {"analog -1 is refused", 20100, 555, false, true, -1.0, false, 1.0, 0.0, -1},
        {"analog without gain", 20100, 555, false, false, 10.0, false, 1.0, 0.0, -1},
        {"past the analog ids", 20300, 555, false, true, 10.0, false, 1.0, 0.0, -1},
    };
    for (const auto& c : cases) {
        shim->Reset();
        FakeShimSensor sensor(c.sensorId);
        FakeShimConstant constant(101, 1.0);
        sensor.constants = {&constant};
        sensor.wheelChoices = c.wheel;
        sensor.supportsGain = c.gain;
        hardware.AddSensor(sensor);
        JsonObject params{{"sensorEUID", EuidOf(sensor.uuid)}, {"value", c.value}};
        // The key is left out of the request altogether, since a sent placeholder would be taken
        // for an id.
        if (c.measurementId != kNoMeasId)
            params["measID"] = c.measurementId;
        EXPECT_EQ(Call(&QuarvoLibShim::SetMeasurementConstantValue, params), JsonValue(c.answer)) << c.what;
        EXPECT_EQ(constant.value, c.constantAfter) << c.what;
        EXPECT_EQ(sensor.distance, c.distanceAfter) << c.what;
        EXPECT_EQ(sensor.gain, c.gainAfter) << c.what;
        shim->Reset();
    }
}

TEST_F(ShimSensorRequests, ConstantRequestsWithoutTheirParamsChangeNothing)
{
    FakeShimSensor sensor(1000);
    FakeShimConstant constant(101, 1.0);
    sensor.constants = {&constant};
    hardware.AddSensor(sensor);
    // The requests lack, in turn, the value, the sensor and the measID, and the fourth sends text
    // where a boolean is needed. They are answered with null, which differs from the false of a
    // write that was tried and refused.
    EXPECT_TRUE(Call(&QuarvoLibShim::SetMeasurementConstantValue, {{"sensorEUID", EuidOf(sensor.uuid)}}).IsNull());
    EXPECT_TRUE(Call(&QuarvoLibShim::SetMeasurementConstantValue, {{"value", 3.0}}).IsNull());
    EXPECT_TRUE(Call(&QuarvoLibShim::GetMeasurementConstantValue, {{"sensorEUID", EuidOf(sensor.uuid)}}).IsNull());
    EXPECT_TRUE(Call(&QuarvoLibShim::SetSensorsLocked, {{"enabled", "yes"}}).IsNull());
    EXPECT_EQ(constant.value, 1.0);
    EXPECT_FALSE(shim->AreSensorsLocked());
    EXPECT_EQ(Call(&QuarvoLibShim::SetSensorsLocked, {{"enabled", true}}), JsonValue(true));
    EXPECT_TRUE(shim->AreSensorsLocked());
}

TEST_F(ShimSensorRequests, ConstantReadsTheNamedOrTheFirstConstant)
{
    FakeShimSensor sensor(1000);
    FakeShimConstant first(100, 1.5);
    FakeShimConstant second(101, 2.5);
    sensor.constants = {&first, &second};
    hardware.AddSensor(sensor);
    const std::string euid = EuidOf(sensor.uuid);
    // Asking for 101 skips the first constant and reads 2.5.
    const JsonValue named = Call(&QuarvoLibShim::GetMeasurementConstantValue, {{"sensorEUID", euid}, {"measID", 101}});
    EXPECT_EQ(named, JsonValue(JsonObject{{"result", true}, {"value", 2.5}}));
    // An id of -1 reads the first constant in the sensor's order, 1.5.
    const JsonValue any = Call(&QuarvoLibShim::GetMeasurementConstantValue, {{"sensorEUID", euid}, {"measID", -1}});
    EXPECT_EQ(any, JsonValue(JsonObject{{"result", true}, {"value", 1.5}}));
    // When no constant has the id, the answer has no value key at all. The comparison covers the
    // whole object, so a stray value would fail it.
    const JsonValue none = Call(&QuarvoLibShim::GetMeasurementConstantValue, {{"sensorEUID", euid}, {"measID", 7}});
    EXPECT_EQ(none, JsonValue(JsonObject{{"result", false}}));
}

TEST_F(ShimSensorRequests, GainStepsAndSpeedOfSound)
{
    // The values 10, 100 and 1000 select steps 1, 2 and 3. Other values from 0 up, such as 50 or
    // 10000, fall back to step 0, and a negative value is refused.
    const struct {
        int value;
        bool answer;
        int step;
    } steps[] = {{0, true, 0},    {1, true, 0},    {10, true, 1},     {50, true, 0},
                 {100, true, 2},  {1000, true, 3}, {10000, true, 0},  {-1, false, -1}};
    FakeShimSensor sensor(20000);
    sensor.supportsGain = true;
    for (const auto& c : steps) {
        // The gain is set to -1 before each call, so a step left over from the previous case
        // cannot pass for a new one.
        sensor.gain = -1;
        EXPECT_EQ(shim->SetSensorGain(&sensor, c.value), c.answer) << c.value;
        EXPECT_EQ(sensor.gain, c.step) << c.value;
    }
    sensor.supportsGain = false;
    EXPECT_FALSE(shim->SetSensorGain(&sensor, 10));
    EXPECT_FALSE(shim->SetSensorGain(nullptr, 10));

    // The sensor has no constants yet, so there is nothing to write the speed to and the answer is
    // false.
    EXPECT_FALSE(shim->SetSpeedOfSound(&sensor, 343.0));
    FakeShimConstant other(100, 1.0);
    FakeShimConstant sound(101, 331.0);
    // The constant is found by its kind and not by its position: it comes second, and the first
    // one keeps its 1.0.
    sound.kind = QuarvoLibShim::kSpeedOfSoundConstant;
    sensor.constants = {&other, &sound};
    EXPECT_TRUE(shim->SetSpeedOfSound(&sensor, 343.0));
    EXPECT_EQ(sound.value, 343.0);
    EXPECT_EQ(other.value, 1.0);
}

TEST_F(ShimSensorRequests, TimerVariablesAndTimingConfiguration)
{
    FakeShimSensor timer(23050);
    FakeShimConstant a(100, 1.0);
    FakeShimConstant b(101, 2.0);
    FakeShimConstant c(102, 3.0);
    timer.constants = {&a, &b, &c};
    hardware.AddSensor(timer);

    QVector<double> read;
    EXPECT_TRUE(shim->GetTimerProperties(timer.uuid, read));
    EXPECT_EQ(read, (QVector<double>{1.0, 2.0, 3.0}));
    // The id must match the sensor that the uuid names. 23051 does not match 23050, so nothing is
    // written.
    EXPECT_FALSE(shim->SetTimerProperties(23051, timer.uuid, {9.0, 8.0}));
    EXPECT_EQ(a.value, 1.0);
    // Two values for three constants fill them in order and leave the third at 3.0.
    EXPECT_TRUE(shim->SetTimerProperties(23050, timer.uuid, {9.0, 8.0}));
    EXPECT_EQ(a.value, 9.0);
    EXPECT_EQ(b.value, 8.0);
    EXPECT_EQ(c.value, 3.0);
    EXPECT_FALSE(shim->SetTimerProperties(23050, QUuid::createUuid(), {1.0}));

    // Accepted cells get 8 times the row, and row 2 adds the column: (2, 3) gives 16 + 3 = 19,
    // while (1, 4) stays at 8. Row 3, column 5 and negative numbers are refused.
    const struct {
        int row;
        int column;
        bool answer;
        int code;
    } cells[] = {{0, 0, true, 0},  {0, 4, true, 0},   {1, 0, true, 8},   {1, 4, true, 8},   {2, 3, true, 19},
                 {2, 4, true, 20}, {3, 0, false, 32}, {0, 5, false, 32}, {-1, 0, false, 32}, {0, -1, false, 32}};
    for (const auto& cell : cells) {
        // No accepted cell gives 32, so finding it afterwards shows that a refused call wrote
        // nothing.
        timer.timingType = 32;
        EXPECT_EQ(shim->SetTimingConfiguration(timer.uuid, cell.row, cell.column, 6), cell.answer)
            << cell.row << "," << cell.column;
        EXPECT_EQ(timer.timingType, cell.code) << cell.row << "," << cell.column;
    }
    EXPECT_EQ(timer.timingMask, 6);

    // 23001 counts as a timer id too, but it takes no timing configuration: the call is refused
    // for the valid cell (1, 4).
    FakeShimSensor other(23001);
    hardware.AddSensor(other);
    EXPECT_FALSE(shim->SetTimingConfiguration(other.uuid, 1, 4, 1));
    EXPECT_EQ(other.timingType, 32);
}

TEST_F(ShimSensorRequests, AdapterChannelDismissalHandlesOnlyTheDigitalCode)
{
    EXPECT_FALSE(shim->DismissAdapterChannel(98, false));
    EXPECT_FALSE(shim->IsAdapterDismissed());
    // The answer says whether the code was handled, not whether the adapter is now dismissed: 198
    // with true is handled and leaves the flag off, and 198 with false sets it.
    EXPECT_TRUE(shim->DismissAdapterChannel(198, true));
    EXPECT_FALSE(shim->IsAdapterDismissed());
    EXPECT_TRUE(shim->DismissAdapterChannel(198, false));
    EXPECT_TRUE(shim->IsAdapterDismissed());
}

TEST_F(ShimSensorRequests, MeasurementSamplesNeedTheirThreeParams)
{
    const JsonArray ids{EuidOf(QUuid::createUuid()), EuidOf(QUuid::createUuid()), EuidOf(QUuid::createUuid())};
    // The number of answers follows the shorter list: three ids with two units give two. An empty
    // unit list sets no limit and gives three. A missing list, or a flag sent as the number 1,
    // gives an empty array and not null.
    const struct {
        const char* what;
        JsonObject params;
        std::size_t count;
    } cases[] = {
        {"three ids, two units", {{"MeasurementIDList", ids}, {"UnitTypeList", JsonArray{1, 2}}, {"GetCalInfo", false}}, 2},
        {"no units", {{"MeasurementIDList", ids}, {"UnitTypeList", JsonArray{}}, {"GetCalInfo", true}}, 3},
        {"missing units", {{"MeasurementIDList", ids}, {"GetCalInfo", true}}, 0},
        {"flag of another kind", {{"MeasurementIDList", ids}, {"UnitTypeList", JsonArray{}}, {"GetCalInfo", 1}}, 0},
    };
    for (const auto& c : cases) {
        const JsonValue result = Call(&QuarvoLibShim::GetMeasurementSamples, c.params);
        ASSERT_TRUE(result.IsArray()) << c.what;
        EXPECT_EQ(result.AsArray().size(), c.count) << c.what;
    }
    // An unknown measurement still answers the object without one.
    const JsonValue one = Call(&QuarvoLibShim::GetMeasurementSamples,
                               {{"MeasurementIDList", JsonArray{"nonsense"}}, {"UnitTypeList", JsonArray{}},
                                {"GetCalInfo", false}});
    // The text is no valid id, yet it still takes up one place in the answer, with the value text
    // "0.0".
    ASSERT_EQ(one.AsArray().size(), 1u);
    EXPECT_EQ(one.AsArray()[0].AsObject().at("valueString").AsString(), "0.0");
}

// ---- Sensor and channel lists ----

class ShimSensorLists : public ShimSensorRequests {
protected:
    // The two flags choose the kinds of port to list.
    JsonValue Channels(bool digital, bool analog)
    {
        JSONRPCResponse reply;
        shim->GetHardwareChannels(digital, analog, reply);
        return reply.result;
    }
    // A connected type-22 interface with analog ports 2 and 3 and digital
    // ports 6 and 7, known to the hardware.
    FakeShimInterface& AddMultiPort()
    {
        m_interfaces.push_back(std::make_unique<FakeShimInterface>(22, &hardware));
        FakeShimInterface& interface = *m_interfaces.back();
        // The order matters to the tests: the first channel added is port 2, which is reached as
        // channels[0].
        interface.AddChannel(2, ShimTestSupport::kAnalog);
        interface.AddChannel(3, ShimTestSupport::kAnalog);
        interface.AddChannel(6, ShimTestSupport::kDigital);
        interface.AddChannel(7, ShimTestSupport::kDigital);
        // The interface is listed, but no channel event is raised, so the shim has not heard of
        // its digital ports yet.
        hardware.interfaces.append(&interface);
        return interface;
    }
    // A separate step, so that a test can ask for the free ports both before and after they have
    // reported in.
    void ConnectDigitalPorts(FakeShimInterface& interface)
    {
        for (const auto& channel : interface.channels)
            if (channel->type == ShimTestSupport::kDigital)
                hardware.Raise(hardware.ChannelConnected, *channel);
    }
    std::vector<std::unique_ptr<FakeShimInterface>> m_interfaces;
};

TEST_F(ShimSensorLists, FreeChannelsOfMultiPortInterfaces)
{
    // A kind that was asked for is present even when it has no ports, while the analog key is
    // missing because it was not requested.
    EXPECT_EQ(Channels(true, false), JsonValue(JsonObject{{"digitalChannels", JsonArray{}}}));
    FakeShimInterface& first = AddMultiPort();
    const JsonObject bothFree = Channels(false, true).AsObject();
    EXPECT_EQ(bothFree.count("digitalChannels"), 0u);
    EXPECT_EQ(bothFree.at("analogChannels"),
              JsonValue(JsonArray{JsonObject{{"channelIdString", "Port 2"}, {"analogChIndex", 98}},
                                  JsonObject{{"channelIdString", "Port 3"}, {"analogChIndex", 99}}}));
    FakeShimSensor analog(20000, &first);
    // A sensor placed on port 2 takes that port off the list and leaves port 3.
    first.Place(analog, *first.channels[0]);
    EXPECT_EQ(Channels(false, true).AsObject().at("analogChannels"),
              JsonValue(JsonArray{JsonObject{{"channelIdString", "Port 3"}, {"analogChIndex", 99}}}));

    // Digital ports count only once the ports reported in.
    EXPECT_EQ(Channels(true, false), JsonValue(JsonObject{{"digitalChannels", JsonArray{}}}));
    FakeShimInterface& second = AddMultiPort();
    ConnectDigitalPorts(first);
    ConnectDigitalPorts(second);
    // Ports 6 and 7 have both reported in, yet an interface contributes one entry, for port 6. Two
    // interfaces therefore give two equal entries.
    const JsonObject digitalEntry{
        {"channelIdString", "Port 6"}, {"digitalChIndex", 198}, {"channelID", 198}, {"sensorId", 1129}};
    EXPECT_EQ(Channels(true, false), JsonValue(JsonObject{{"digitalChannels", JsonArray{digitalEntry, digitalEntry}}}));
    // A disconnected interface no longer offers its port, although its channels raised no
    // disconnection event.
    second.connected = false;
    EXPECT_EQ(Channels(true, false), JsonValue(JsonObject{{"digitalChannels", JsonArray{digitalEntry}}}));
}

TEST_F(ShimSensorLists, SensorListFlagsAndFilters)
{
    FakeShimInterface& interface = AddMultiPort();
    // The gain sensor sits alone on this second interface, so that the filter at the end of the
    // test has exactly one match.
    FakeShimInterface other(1, &hardware);
    FakeShimSensor ise(2021, &interface);
    FakeShimSensor timer(221, &interface);
    FakeShimSensor calibratable(2042, &interface);
    FakeShimSensor gain(20000, &other);
    gain.supportsGain = true;
    gain.gain = 1;
    FakeShimSensor partnered(2055, &interface);
    for (FakeShimSensor* sensor : {&ise, &timer, &calibratable, &gain, &partnered})
        hardware.AddSensor(*sensor);
    // A partner takes the fifth sensor out of the list, so four entries are expected.
    shim->FindSensorRecord(partnered.uuid)->partner = shim->FindSensorRecord(timer.uuid);

    JSONRPCResponse reply;
    shim->GetSensorAndChannelList(false, false, true, QUuid(), reply);
    const JsonObject& all = reply.result.AsObject();
    EXPECT_EQ(all.count("analogChannels"), 1u);
    EXPECT_EQ(all.count("digitalChannels"), 1u);
    const JsonArray& list = all.at("sensorList").AsArray();
    ASSERT_EQ(list.size(), 4u);
    // One row per listed sensor, in the order they were added: 2021 wants its ISE configured, 221
    // its channel, 2042 can be calibrated and 20000 has a gain to set.
    const struct {
        bool ise;
        bool channel;
        bool configure;
        bool calibrate;
    } expected[] = {{true, false, false, false}, {false, true, false, false}, {false, false, false, true},
                    {false, false, true, false}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const JsonObject& object = list[i].AsObject();
        EXPECT_EQ(object.at("configureISE").AsBool(), expected[i].ise) << i;
        EXPECT_EQ(object.at("configureChannel").AsBool(), expected[i].channel) << i;
        EXPECT_EQ(object.at("configureSensor").AsBool(), expected[i].configure) << i;
        EXPECT_EQ(object.at("calibrateSensor").AsBool(), expected[i].calibrate) << i;
        EXPECT_EQ(object.count("gainIndex"), expected[i].configure ? 1u : 0u) << i;
    }

    JSONRPCResponse filtered;
    // With these flags and an interface uuid, the answer shrinks to the sensor list alone. It
    // holds the one sensor on that interface, this time without its gainIndex.
    shim->GetSensorAndChannelList(true, false, false, other.uuid, filtered);
    const JsonObject& onOther = filtered.result.AsObject();
    EXPECT_EQ(onOther.size(), 1u);
    ASSERT_EQ(onOther.at("sensorList").AsArray().size(), 1u);
    EXPECT_EQ(onOther.at("sensorList").AsArray()[0].AsObject().count("gainIndex"), 0u);
}

TEST_F(ShimSensorLists, PresenceAssociationsAndUnconfiguredTimers)
{
    // The request has three kinds of answer: false without sensors, an array of the timers that
    // still wait for configuration, and true when sensors are there but none is waiting.
    JSONRPCResponse none;
    shim->GetUnconfiguredTimerSensors(none);
    EXPECT_EQ(none.result, JsonValue(false));
    EXPECT_FALSE(shim->HasSensors(false, QUuid()));

    FakeShimInterface interface(22, &hardware);
    FakeShimSensor timer(221, &interface);
    hardware.AddSensor(timer);
    JSONRPCResponse waiting;
    shim->GetUnconfiguredTimerSensors(waiting);
    EXPECT_EQ(waiting.result,
              JsonValue(JsonArray{JsonObject{{"sensorEUID", EuidOf(timer.uuid)}, {"sensorId", 221}}}));
    // The flag is set directly on the record, which takes the timer off the waiting list without a
    // configuration request.
    shim->FindSensorRecord(timer.uuid)->configured = true;
    JSONRPCResponse configured;
    shim->GetUnconfiguredTimerSensors(configured);
    EXPECT_EQ(configured.result, JsonValue(true));

    // A disconnected sensor still counts as present unless the first argument is true.
    timer.connected = false;
    EXPECT_FALSE(shim->HasSensors(true, QUuid()));
    EXPECT_TRUE(shim->HasSensors(false, QUuid()));
    EXPECT_FALSE(shim->HasSensors(false, interface.uuid));

    // This sensor is not added to the hardware. It appears in the answer only through the timer's
    // rateLinked list and gets no entry of its own.
    FakeShimSensor linked(2000, &interface);
    timer.rateLinked = {&linked};
    JsonArray associations;
    shim->GetAssociatedSensorList(associations);
    EXPECT_EQ(associations, (JsonArray{JsonObject{{"sensorEUID", EuidOf(timer.uuid)},
                                                  {"associatedSensors", JsonArray{EuidOf(linked.uuid)}}}}));
}

// ---- The configuration object ----

TEST_F(ShimSensorRequests, ConfigurationObjectOfAnUnknownSensorIsEmpty)
{
    JSONRPCResponse reply;
    shim->GetSensorConfigInfo(QUuid::createUuid(), QStringLiteral("%1 %2"), reply);
    // An unknown sensor is answered with an empty object, so a reader finds missing keys instead
    // of null.
    EXPECT_EQ(reply.result, JsonValue(JsonObject{}));
}

TEST_F(ShimSensorRequests, RateTextsAreOneOverThePeriod)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A period of 0.1 gives 1 / 0.1 = 10, and 3.0 gives 0.333333 with six digits. Zero, negative
    // and NaN periods have no usable rate and give "0".
    const struct {
        double period;
        const char* number;
    } cases[] = {{0.1, "10"}, {3.0, "0.333333"}, {0.0, "0"}, {-1.0, "0"}, {nan, "0"}};
    for (const auto& c : cases) {
        shim->Reset();
        FakeShimSensor sensor(2000);
        sensor.defaultPeriod = c.period;
        hardware.AddSensor(sensor);
        JSONRPCResponse reply;
        // The bar in the format marks where the number ends, so the test can cut it off without
        // knowing the text that follows.
        shim->GetSensorConfigInfo(sensor.uuid, QStringLiteral("%1|%2"), reply);
        const std::string text = reply.result.AsObject().at("defaultSampleRate").AsString();
        EXPECT_EQ(text.substr(0, text.find('|')), c.number) << c.period;
        // The minimum rate does not depend on the default period, so it is the same in all cases.
        EXPECT_EQ(reply.result.AsObject().at("minSampleRate").AsString().substr(0, 9), "0.333333|");
        shim->Reset();
    }
}

TEST_F(ShimSensorRequests, ConfigurationPropertiesAndTheirOptions)
{
    // The options are 1, 2 and 5, the last one being the custom entry when there is one. A current
    // value of 7 then replaces the 5 and gives 1, 2, 7, while a current 5 matches an option and
    // changes nothing. Without a custom entry the 7 does not show up in the options.
    const struct {
        const char* what;
        int sensorId;
        double current;
        bool custom;
        bool range;
        QVector<double> values;
        // Whether the isRange key is expected. Sensor 2059 leaves it out even though its constant
        // says it is a range.
        bool isRange;
    } cases[] = {
        {"custom entry takes the value", 2000, 7.0, true, false, {1.0, 2.0, 7.0}, false},
        {"a fixed option holds the value", 2000, 5.0, true, false, {1.0, 2.0, 5.0}, false},
        {"no custom entry", 2000, 7.0, false, true, {1.0, 2.0, 5.0}, true},
        {"2059 is never a range", 2059, 1.0, false, true, {1.0, 2.0, 5.0}, false},
    };
    for (const auto& c : cases) {
        shim->Reset();
        FakeShimSensor sensor(c.sensorId);
        FakeShimConstant constant(101, c.current);
        constant.optionNames = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        constant.optionValues = {1.0, 2.0, 5.0};
        constant.custom = c.custom;
        constant.range = c.range;
        constant.displayName = QStringLiteral("Mine");
        FakeShimConstant sound(102, 343.0);
        // The speed of sound is marked by its kind and is reported as a bare flag, without options
        // or a value.
        sound.kind = QuarvoLibShim::kSpeedOfSoundConstant;
        sensor.constants = {&constant, &sound};
        hardware.AddSensor(sensor);
        JSONRPCResponse reply;
        shim->GetSensorConfigInfo(sensor.uuid, QStringLiteral("%1 %2"), reply);
        const JsonArray& properties = reply.result.AsObject().at("properties").AsArray();
        ASSERT_EQ(properties.size(), 2u) << c.what;
        const JsonObject& property = properties[0].AsObject();
        QVector<double> values;
        for (const JsonValue& option : property.at("options").AsArray())
            values.append(option.AsObject().at("value").AsNumber());
        EXPECT_EQ(values, c.values) << c.what;
        // The constant has options to choose from, so no text edit is offered.
        EXPECT_FALSE(property.at("useTextEdit").AsBool()) << c.what;
        EXPECT_EQ(property.count("isRange"), c.isRange ? 1u : 0u) << c.what;
        EXPECT_EQ(property.count("customName"), c.custom ? 1u : 0u) << c.what;
        EXPECT_EQ(property.count("restoreConstantValue"), 0u) << c.what;
        EXPECT_EQ(properties[1], JsonValue(JsonObject{{"isSpeedOfSound", true}})) << c.what;
        shim->Reset();
    }
}

TEST_F(ShimSensorRequests, ConstantsOfTheOneConstantSensorsAndTextEdits)
{
    FakeShimSensor sensor(2090);
    // For sensor 2090 the first constant is left out, so the single property must be 102.
    FakeShimConstant skipped(101, 1.0);
    FakeShimConstant offered(102, 4.0);
    // The factory value differs from the current 4.0, so the 3.0 in restoreConstantValue can only
    // come from here.
    offered.factoryValue = 3.0;
    offered.description = QStringLiteral("Spacing");
    sensor.constants = {&skipped, &offered};
    hardware.AddSensor(sensor);
    JSONRPCResponse reply;
    shim->GetSensorConfigInfo(sensor.uuid, QStringLiteral("%1 %2"), reply);
    const JsonArray& properties = reply.result.AsObject().at("properties").AsArray();
    ASSERT_EQ(properties.size(), 1u);
    const JsonObject& property = properties[0].AsObject();
    EXPECT_EQ(property.at("measID").AsNumber(), 102.0);
    EXPECT_EQ(property.at("restoreConstantValue").AsNumber(), 3.0);
    EXPECT_EQ(property.at("propertyDescription").AsString(), "Spacing");
    // Without options the value is typed in: the text edit flag is on and the options key is
    // missing.
    EXPECT_TRUE(property.at("useTextEdit").AsBool());
    EXPECT_EQ(property.count("options"), 0u);
}

TEST_F(ShimSensorRequests, CapCoefficientGroupFromTheProbesIdentification)
{
    // The group depends on the digits after the prefix: 702210 gives 1, while 702211 and 702310
    // give 2. Group 0 stands for an identification that cannot be used, such as 11 characters
    // instead of 12, another prefix or no answer.
    const struct {
        const char* text;  // null: the probe does not answer
        int group;
    } cases[] = {{"YL7023100000", 2}, {"YL7022100000", 1}, {"YL7022110000", 2}, {"YL702310000", 0},
                 {"XX7023100000", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        FakeShimInterface interface(1048, &hardware);
        // A probe that does not answer is played by a null string.
        interface.identification = c.text != nullptr ? QString::fromLatin1(c.text) : QString();
        FakeShimSensor sensor(2049, &interface);
        EXPECT_EQ(QuarvoLibShim::GetCapCoefficientGroup(sensor), c.group) << (c.text ? c.text : "none");
    }
    // Without an interface there is no identification to read, and the group is 0 as well.
    FakeShimSensor alone(2049);
    EXPECT_EQ(QuarvoLibShim::GetCapCoefficientGroup(alone), 0);
}

}  // namespace
