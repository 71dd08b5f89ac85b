/*
 * Asks the shim questions about fake interfaces and sensors and checks the answers: which sensor
 * to calibrate next, whether zeroing worked, and whether a sensor type is present. The fixture's
 * shim reads its sensors from the fake hardware, so a test adds its fakes first and then changes
 * their fields between questions. The last two tests need no fixture: they check the label
 * qualifier and the two-point line through functions called without a shim object.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/ShimFakes.h"
#include "core/text/LabelTemplates.h"

#include <cmath>

namespace {

using ShimTestSupport::FakeShimInterface;
using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;

class ShimLookups : public ShimFixture {};

TEST_F(ShimLookups, CalibrationIsRecommendedOncePerSensorIdAndInterfaceType)
{
    FakeShimInterface interface(1051, &hardware);
    interface.typeName = QStringLiteral("Wireless pH");
    FakeShimSensor first(2041, &interface);
    FakeShimSensor second(2042, &interface);
    FakeShimSensor notCalibratable(1000, &interface);
    // The sensor that is not calibratable goes in first, so finding 2041 shows that it was passed
    // over.
    for (FakeShimSensor* sensor : {&notCalibratable, &first, &second})
        hardware.AddSensor(*sensor);

    QUuid found;
    int id = 0;
    ASSERT_TRUE(shim->FindSensorRecommendedForCalibration(QUuid(), found, id));
    EXPECT_EQ(found, first.uuid);
    EXPECT_EQ(id, 2041);
    // Remembering 2041 moves the next search on to 2042, although the first sensor is still
    // attached.
    EXPECT_TRUE(shim->RememberSensorCalibrated(first.uuid));
    ASSERT_TRUE(shim->FindSensorRecommendedForCalibration(interface.uuid, found, id));
    EXPECT_EQ(found, second.uuid);
    EXPECT_EQ(id, 2042);
    EXPECT_TRUE(shim->RememberSensorCalibrated(second.uuid));
    EXPECT_FALSE(shim->FindSensorRecommendedForCalibration(QUuid(), found, id));

    // Another interface type name has its own memory; another interface's
    // uuid filters it out; a turned-off sensor does not count.
    FakeShimInterface other(1051, &hardware);
    // Interface type 1051 and sensor id 2041 repeat the pair remembered above, so the type name
    // alone makes this sensor eligible again.
    other.typeName = QStringLiteral("Wireless pH 2");
    FakeShimSensor onOther(2041, &other);
    hardware.AddSensor(onOther);
    EXPECT_FALSE(shim->FindSensorRecommendedForCalibration(interface.uuid, found, id));
    onOther.turnedOn = false;
    EXPECT_FALSE(shim->FindSensorRecommendedForCalibration(QUuid(), found, id));
    onOther.turnedOn = true;
    ASSERT_TRUE(shim->FindSensorRecommendedForCalibration(QUuid(), found, id));
    EXPECT_EQ(found, onOther.uuid);

    // A uuid that belongs to no sensor cannot be remembered and answers false.
    EXPECT_FALSE(shim->RememberSensorCalibrated(QUuid::createUuid()));
    // The reset keeps the memory.
    shim->Reset();
    // With the remembered 2041 as the one sensor left, a lost memory would show up as a true
    // answer.
    hardware.sensors = {&first};
    EXPECT_FALSE(shim->FindSensorRecommendedForCalibration(QUuid(), found, id));
}

TEST_F(ShimLookups, ZeroingAsksOnlySensorsThatZeroOnStart)
{
    EXPECT_FALSE(shim->ZeroAllSensors());
    FakeShimSensor plain(1000);
    FakeShimSensor failing(1001);
    failing.supportsZero = true;
    failing.zeroAnswer = false;
    hardware.AddSensor(plain);
    hardware.AddSensor(failing);
    EXPECT_FALSE(shim->ZeroAllSensors());
    FakeShimSensor zeroing(1002);
    zeroing.supportsZero = true;
    hardware.AddSensor(zeroing);
    // One success is enough for true. The failing sensor is asked in this call too, hence its two
    // calls against one for the zeroing sensor.
    EXPECT_TRUE(shim->ZeroAllSensors());
    EXPECT_EQ(plain.zeroCalls, 0);
    EXPECT_EQ(failing.zeroCalls, 2);
    EXPECT_EQ(zeroing.zeroCalls, 1);
}

TEST_F(ShimLookups, PresenceQuestionsNeedAnInterfaceAndATurnedOnSensor)
{
    FakeShimInterface interface(22, &hardware);
    FakeShimSensor onInterface(2001, &interface);
    FakeShimSensor loose(2002);
    hardware.AddSensor(onInterface);
    hardware.AddSensor(loose);
    EXPECT_TRUE(shim->HasSensorOnInterfaceType(22));
    EXPECT_FALSE(shim->HasSensorOnInterfaceType(23));
    EXPECT_TRUE(shim->HasSensorOfType(2001, 22));
    EXPECT_TRUE(shim->HasSensorOfType(2001, QuarvoLibShim::kAnyInterfaceType));
    EXPECT_FALSE(shim->HasSensorOfType(2001, 23));
    // Any interface, but an interface still.
    EXPECT_FALSE(shim->HasSensorOfType(2002, QuarvoLibShim::kAnyInterfaceType));
    onInterface.turnedOn = false;
    EXPECT_FALSE(shim->HasSensorOfType(2001, 22));
}

TEST(ShimQualifier, TheQualifierIsTheChannelTextOrTheDeviceId)
{
    SetLabelTemplates(LabelTemplates::Standard());
    struct QualifierCase {
        const char* channelText;
        int subtype;
        bool hasDeviceId;
        bool onInterface;
        const char* expected;
    };
    // Channel text wins over the device id, which is used when the text is empty. The "Ch" prefix
    // appears with subtype 0 and no device id; subtype 2 or a device id reduces ", Ch 1" to ", 1".
    const QualifierCase cases[] = {
        {"1", 0, false, true, ", Ch 1"}, {"1", 2, false, true, ", 1"}, {"1", 0, true, true, ", 1"},
        {"", 0, true, true, ", 123-456"}, {"", 0, false, true, ""},    {"1", 0, false, false, ", Ch 1"},
        {"", 0, false, false, ""},
    };
    for (const QualifierCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channelText << " " << c.subtype << " " << c.hasDeviceId);
        FakeShimInterface interface(1051);
        interface.subtype = c.subtype;
        interface.hasLabel = c.hasDeviceId;
        interface.label = QStringLiteral("123-456");
        FakeShimSensor sensor(1000, c.onInterface ? &interface : nullptr);
        sensor.channelText = QString::fromUtf8(c.channelText);
        EXPECT_EQ(GetMeasurementLabelWithUnits(&sensor), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(GetMeasurementLabelWithUnits(nullptr), QString());
}

TEST(ShimTwoPointLine, TheLineThroughTheTwoPointsByHand)
{
    // Points (value, input): (0, 1) and (10, 3): slope 5, value 5x - 5.
    EXPECT_DOUBLE_EQ(QuarvoLibShim::ValueOnTwoPointLine(0.0, 1.0, 10.0, 3.0, 1.0), 0.0);
    // The arguments are value and input of each point, then the input to evaluate: 0 + (2 - 1) *
    // (10 - 0) / (3 - 1) = 5.
    EXPECT_DOUBLE_EQ(QuarvoLibShim::ValueOnTwoPointLine(0.0, 1.0, 10.0, 3.0, 2.0), 5.0);
    EXPECT_DOUBLE_EQ(QuarvoLibShim::ValueOnTwoPointLine(0.0, 1.0, 10.0, 3.0, 3.0), 10.0);
    // (2, 4) and (2, 8): a flat line.
    EXPECT_DOUBLE_EQ(QuarvoLibShim::ValueOnTwoPointLine(2.0, 4.0, 2.0, 8.0, -100.0), 2.0);
    // Two equal inputs leave no line.
    EXPECT_TRUE(std::isnan(QuarvoLibShim::ValueOnTwoPointLine(1.0, 5.0, 2.0, 5.0, 5.0)));
    // A missing line answers 0.0, unlike the NaN for two equal inputs.
    EXPECT_EQ(QuarvoLibShim::EvaluateTwoPointLine(nullptr, 3.0), 0.0);
}

}  // namespace
