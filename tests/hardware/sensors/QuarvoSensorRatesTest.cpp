#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/EmptyDigitalHub.h"
#include "hardware/sensors/MacroRig.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/SensorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <limits>

using HardwareTestSupport::SensorRig;
using TestSupport::DeliveryRecorder;

namespace SensorRateTests {

// A sensor of one 1-byte raw channel whose values are the bytes themselves.
struct DecodingRig {
    explicit DecodingRig(const QString& attributes = QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""))
        : measurement(rig.Add(QStringLiteral("ID=\"1\" %1").arg(attributes))), recorder(measurement)
    {
        EXPECT_TRUE(rig.sensor.LinkMacros());
        // Batches large enough that each call of the macro list delivers once.
        measurement.GetMacro()->SetDeliveryBuffer(64, true);
        rig.sensor.SetSampleRate(0.5);
        rig.sensor.SetStartTime(10.0);
    }
    bool Decode(std::vector<quint8> bytes)
    {
        return rig.sensor.DecodeSamples(bytes.data(), static_cast<int>(bytes.size()), false);
    }

    SensorRig rig;
    QuarvoMeasurement& measurement;
    DeliveryRecorder recorder;
};

TEST(SensorDecodingTest, AWholeBufferIsOneCallStampedFromTheSampleIndex)
{
    DecodingRig d(QStringLiteral("Type=\"RawDigital\" DataSize=\"4\""));
    d.rig.sensor.SetSampleIndex(2);
    EXPECT_TRUE(d.Decode({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(d.recorder.calls.size(), 1u);
    EXPECT_EQ(d.recorder.Times(), (std::vector<double>{11.0, 11.5, 12.0}));
    EXPECT_EQ(d.recorder.Values(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(d.rig.sensor.GetSampleIndex(), 5);
}

TEST(SensorDecodingTest, DecimationKeepsTheFirstOfEachGroupWithConsecutiveStamps)
{
    DecodingRig d;
    d.rig.sensor.SetDecimation(3);
    EXPECT_TRUE(d.Decode({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d.recorder.calls.size(), 3u) << "a decimated buffer goes sample by sample";
    EXPECT_EQ(d.recorder.Values(), (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(d.recorder.Times(), (std::vector<double>{10.0, 10.5, 11.0}));
    EXPECT_EQ(d.rig.sensor.GetDecimationPhase(), 1);
    EXPECT_EQ(d.rig.sensor.GetSampleIndex(), 3);
}

TEST(SensorDecodingTest, FirstSampleAtT1StartsOnePeriodLate)
{
    DecodingRig d;
    d.rig.sensor.SetFirstSampleAtT1(true);
    EXPECT_TRUE(d.rig.sensor.ResetForStart());
    d.Decode({7});
    EXPECT_EQ(d.recorder.Times(), (std::vector<double>{10.5}));
}

TEST(SensorDecodingTest, NoSampleBytesOrATrailingPartialSampleDeliverNothingExtra)
{
    SensorRig empty;
    const quint8 byte = 1;
    EXPECT_FALSE(empty.sensor.DecodeSamples(&byte, 1, false)) << "no raw bytes: nothing to decode";

    DecodingRig d(QStringLiteral("Type=\"RawDigital\" DataSize=\"2\""));
    TestSupport::LogCapture log;
    EXPECT_TRUE(d.Decode({1, 0, 2, 0, 9}));
    EXPECT_EQ(d.recorder.Values(), (std::vector<double>{1, 2}));
    EXPECT_EQ(d.rig.sensor.GetSampleIndex(), 2);
    EXPECT_TRUE(log.Contains(QStringLiteral("Sensor 1: dropped 1 bytes of a partial sample")));
}

TEST(SensorDecodingTest, TwoSensorsDecodeOnTwoThreadsApart)
{
    // Each call of the macro list keeps its cursor in its own context, so
    // two sensors decoded at once never read each other's bytes.
    DecodingRig first(QStringLiteral("Type=\"RawDigital\" DataSize=\"2\""));
    DecodingRig second(QStringLiteral("Type=\"RawDigital\" DataSize=\"2\""));
    constexpr int PacketsPerThread = 200;
    const auto decode = [](DecodingRig& d, quint8 value) {
        const std::vector<quint8> packet(64, value);
        for (int p = 0; p < PacketsPerThread; ++p)
            d.rig.sensor.DecodeSamples(packet.data(), static_cast<int>(packet.size()), false);
    };
    std::thread one(decode, std::ref(first), quint8{1});
    std::thread two(decode, std::ref(second), quint8{2});
    one.join();
    two.join();
    for (auto [d, value] : {std::pair{&first, 0x0101}, std::pair{&second, 0x0202}}) {
        const std::vector<double> values = d->recorder.Values();
        EXPECT_EQ(values.size(), 32u * PacketsPerThread);
        EXPECT_TRUE(std::all_of(values.begin(), values.end(), [value](double v) { return v == value; }));
        EXPECT_EQ(d->rig.sensor.GetSampleIndex(), 32 * PacketsPerThread);
    }
}

TEST(SensorRateTest, RefusesPeriodsThatCannotBeSampled)
{
    SensorRig rig;
    rig.sensor.SetSampleRate(0.25);
    for (double period : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(rig.sensor.SetSampleRate(period), 1) << period;
        EXPECT_EQ(rig.sensor.GetSampleRate(true), 0.25);
        EXPECT_EQ(rig.sensor.GetSampleRate(false), 0.25);
    }
}

TEST(SensorRateTest, FixedPeriodsOfTheOneSecondAndDigitalSensors)
{
    struct Case {
        int id;
        bool usb;
        bool ble;
        int transport;
        double period;
    };
    const Case cases[] = {
        {23008, false, false, 0, 1.0}, {1128, false, true, 0, 0.01}, {266, false, true, 0, 0.02},
        {2055, false, true, 0, 0.02},  {1128, true, true, 2, 0.005}, {1128, true, false, 0, 0.002},
    };
    for (const Case& c : cases) {
        SensorRig rig(c.id);
        rig.Attach();
        rig.interface.usbDriver = c.usb;
        rig.interface.bleDriver = c.ble;
        rig.interface.usbTransportKind = c.transport;
        EXPECT_EQ(rig.sensor.SetSampleRate(0.3), 0);
        EXPECT_EQ(rig.sensor.GetSampleRate(false), c.period) << c.id;
        EXPECT_EQ(rig.sensor.GetSampleRate(true), c.period) << c.id;
        EXPECT_TRUE(rig.hardware.periodChanges.empty()) << "no event for a fixed period";
    }
}

// A hub whose inputs of a digital timer hold the sensors the test puts there.
class InputHub final : public HardwareTestSupport::EmptyDigitalHub {
public:
    QuarvoSensor* GetSensorOnInput(const QuarvoSensor* timer, int input) const override
    {
        return timer == this->timer && input == 2 ? onThirdInput : nullptr;
    }

    const QuarvoSensor* timer = nullptr;
    QuarvoSensor* onThirdInput = nullptr;
};

// A digital timer keeps its fixed period, unless a rotary or motion sensor
// sits on one of its inputs: then the period asked for is taken.
TEST(SensorRateTest, ARotaryOrMotionSensorOnATimerInputLiftsTheFixedPeriod)
{
    struct InputCase {
        int inputId;  // 0: nothing on the input
        double period;
    };
    const InputCase cases[] = {{0, 0.002}, {1130, 0.002}, {21130, 0.3}, {23012, 0.3}, {21131, 0.3}, {23013, 0.3}};
    for (const InputCase& c : cases) {
        InputHub* hub = nullptr;
        QuarvoHardware::RegisterInterfaceMaker(1, 1, [&hub](int, int) { return hub = new InputHub; });
        {
            QuarvoHardware hardware;
            ASSERT_NE(hardware.GetDigitalHub(true), nullptr);
            HardwareTestSupport::ManagerSensors sensors(hardware);
            std::unique_ptr<QuarvoSensor> timer(sensors.Make(1128));
            std::unique_ptr<QuarvoSensor> input(c.inputId != 0 ? sensors.Make(c.inputId) : nullptr);
            hub->timer = timer.get();
            hub->onThirdInput = input.get();
            EXPECT_EQ(timer->SetSampleRate(0.3), 0) << c.inputId;
            EXPECT_EQ(timer->GetSampleRate(false), c.period) << c.inputId;
        }
        QuarvoHardware::ClearInterfaceMakers();
    }
}

// A hardware root that samples in frame mode and counts the restarts that
// lay out a new frame.
class FramingDrosk final : public TestSupport::FakeDrosk {
public:
    bool IsSampling() const override { return true; }
    Drosk::IFrameMode* GetFrameMode() const override { return &frameMode; }
    int StartSampling(bool) override
    {
        ++starts;
        return 0;
    }

    mutable QuarvoTriggerState frameMode{this};
    int starts = 0;
};

TEST(SensorRateTest, ARateChangeInFrameModeRecomputesTheFrame)
{
    for (const bool attached : {false, true}) {
        FramingDrosk hardware;
        hardware.frameMode.frameMode = 1;
        HardwareTestSupport::FakeInterface interface;
        QuarvoInterfaceChannel channel(1);
        QuarvoSensor sensor(8, SensorEnvironment{&hardware, nullptr, {}});
        if (attached) {
            sensor.AttachToInterface(&interface);
            sensor.SetChannels({&channel});
            channel.SetSensor(&sensor);
        }
        EXPECT_EQ(sensor.SetSampleRate(0.01), 0) << attached;
        EXPECT_EQ(hardware.starts, 1) << (attached ? "on an interface" : "without an interface");
        sensor.AttachToInterface(nullptr);
    }
}

TEST(SensorRateTest, TheInterfaceLimitsThePeriodAndRateLinkedSensorsFollow)
{
    SensorRig rig;
    rig.Attach();
    QuarvoSensor partner(2);
    rig.interface.rateLinked = {&partner};
    rig.interface.limitAnswer = 0.2;
    EXPECT_EQ(rig.sensor.SetSampleRate(0.15), 0);
    EXPECT_EQ(rig.sensor.GetSampleRate(false), 0.15);
    EXPECT_EQ(rig.sensor.GetSampleRate(true), 0.2);
    EXPECT_EQ(partner.GetSampleRate(true), 0.2);
    EXPECT_EQ(partner.GetSampleRate(false), 0.2);
    EXPECT_EQ(rig.hardware.periodChanges, (std::vector<Drosk::ISensor*>{&rig.sensor, &partner}));

    rig.sensor.SetRateLimits(0.75, 0.0, 0.5, 0.5);
    rig.interface.limitAnswer = 0.0;
    rig.sensor.SetSampleRate(0.1);
    EXPECT_EQ(rig.sensor.GetSampleRate(true), 0.75) << "unsampleable: the default period";

    rig.hardware.sampling = true;
    EXPECT_EQ(rig.sensor.SetSampleRate(0.3), 1) << "connected while sampling";
    EXPECT_EQ(rig.sensor.GetSampleRate(false), 0.1);
}

TEST(SensorRateTest, GroupsClampThePeriodAndSetTheLimits)
{
    SensorRig group3(5);
    group3.groups.members = {{5, 3}};
    group3.sensor.SetRateLimits(0.5, 0.0, 0.01, 0.001);
    group3.sensor.SetSampleRate(0.001);
    EXPECT_EQ(group3.sensor.GetSampleRate(false), 0.01) << "raised to MaxRate";

    SensorRig group6(6);
    group6.groups.members = {{6, 6}};
    EXPECT_EQ(group6.sensor.GetMaxSampleRate(false, false), 1e-7);
    SensorRig scope(20300);
    scope.Attach();
    scope.interface.limitAnswer = 1e-5;
    EXPECT_EQ(scope.sensor.GetMaxSampleRate(false, false), 1e-7);
    EXPECT_EQ(scope.sensor.GetMaxSampleRate(true, false), 1e-5);

    SensorRig unlimited;
    unlimited.Attach();
    unlimited.sensor.GetMinSampleRate();
    EXPECT_EQ(unlimited.interface.calls, QStringList{QStringLiteral("LimitSampleRate 1e+06 0")});
}

TEST(SensorZeroTest, AnOffsetZeroReadsTwiceWithPausesAndReappliesTheMode)
{
    SensorRig rig(1130);
    rig.Attach(5);
    rig.Add(QStringLiteral("ID=\"1\" Type=\"RawDigital\" DataSize=\"1\" OffsetZero=\"1\""));
    ASSERT_TRUE(rig.sensor.LinkMacros());
    rig.sensor.SetZeroOptions(false, true, true);
    rig.sensor.SetSampleIndex(9);
    EXPECT_TRUE(rig.sensor.Zero());
    const QStringList expected = {
        QStringLiteral("SetSampleMode 0"), QStringLiteral("SendTareCommand 5"), QStringLiteral("ReadSingleValue"),
        QStringLiteral("Wait 100"),           QStringLiteral("ReadSingleValue"),   QStringLiteral("Wait 100"),
        QStringLiteral("SendZeroCommand 5 0"), QStringLiteral("ApplyMode 0 0"),
    };
    EXPECT_EQ(rig.interface.calls, expected);
    EXPECT_EQ(rig.sensor.GetSampleIndex(), 0);

    rig.interface.calls.clear();
    EXPECT_TRUE(rig.sensor.ClearZero());
    EXPECT_EQ(rig.interface.calls,
              (QStringList{QStringLiteral("SetSampleMode 1"), QStringLiteral("SendZeroCommand 5 0")}));

    QuarvoSensor detached(1);
    EXPECT_FALSE(detached.Zero());
    EXPECT_FALSE(detached.ClearZero());
    EXPECT_FALSE(detached.ZeroByReading());
}

TEST(SensorZeroTest, WhileSamplingTheOffsetComesFromTheCurrentValues)
{
    SensorRig rig(2048);
    rig.Attach();
    QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawDigital\" DataSize=\"1\" OffsetZero=\"1\""));
    ASSERT_TRUE(rig.sensor.LinkMacros());
    const quint8 sample = 4;
    rig.sensor.DecodeSamples(&sample, 1, true);
    rig.hardware.sampling = true;
    rig.sensor.Zero();
    EXPECT_FALSE(rig.interface.calls.contains(QStringLiteral("ReadSingleValue")));
    EXPECT_EQ(m.GetMacro()->GetZeroOffset(), 4.0);
}

}  // namespace SensorRateTests

namespace SensorRotaryTests {

TEST(SensorGainTest, GainListsByInterfaceAndGroup)
{
    SensorRig voltage(9);
    voltage.groups.members = {{9, 6}};
    voltage.Attach();
    voltage.sensor.BuildGainList();
    EXPECT_EQ(voltage.sensor.GetGainList(), (QList<int>{1, 10, 100}));
    HardwareTestSupport::FakeInterface type13(13);
    voltage.sensor.AttachToInterface(&type13);
    voltage.sensor.BuildGainList();
    EXPECT_EQ(voltage.sensor.GetGainList(), (QList<int>{1, 10, 100, 1000}));
    EXPECT_EQ(voltage.sensor.GetMaxGain(), 1000);

    HardwareTestSupport::FakeInterface type10(10);
    SensorRig onPort(5);
    QuarvoInterfaceChannel* port2 = type10.AddChannel(2);
    port2->SetSensor(&onPort.sensor);
    onPort.sensor.AttachToInterface(&type10);
    onPort.sensor.BuildGainList();
    EXPECT_EQ(onPort.sensor.GetGainList(), QList<int>{1});
    EXPECT_EQ(onPort.sensor.GetMaxGain(), 1);
    port2->SetSensor(nullptr);
    onPort.sensor.BuildGainList();
    EXPECT_TRUE(onPort.sensor.GetGainList().isEmpty()) << "no channel holds it";
}

TEST(SensorRotaryTest, WheelsResolutionAndDistance)
{
    SensorRig rotary(1131);
    rotary.Add(QStringLiteral("ID=\"7\" Type=\"Constant\""));
    ASSERT_TRUE(rotary.sensor.LinkMacros());
    rotary.sensor.ApplyAttachDefaults();
    EXPECT_TRUE(rotary.sensor.HasWheelChoices());
    EXPECT_EQ(rotary.sensor.GetWheelIndex(), 3) << "0.15 m";
    rotary.sensor.SetDistanceForFullRotation(0.09);
    EXPECT_EQ(rotary.sensor.GetWheelIndex(), 2);
    EXPECT_EQ(rotary.sensor.FindMeasurementById(7)->GetMacro()->GetParam(0), 0.09);
    rotary.sensor.SetDistanceForFullRotation(0.1);
    EXPECT_EQ(rotary.sensor.GetWheelIndex(), 5);

    SensorRig other(5);
    other.sensor.SetDistanceForFullRotation(0.1);
    EXPECT_EQ(other.sensor.GetDistanceForFullRotation(), 0.0);

    SensorRig degrees(21131);
    degrees.Add(QStringLiteral("ID=\"11\" Type=\"Constant\""));
    ASSERT_TRUE(degrees.sensor.LinkMacros());
    degrees.sensor.ApplyAttachDefaults();
    EXPECT_EQ(degrees.sensor.GetSensorResolution(), 360);
    degrees.sensor.SetSensorResolution(1000);
    EXPECT_DOUBLE_EQ(degrees.sensor.FindMeasurementById(11)->GetMacro()->GetParam(0), 0.36);
    degrees.sensor.SetSensorResolution(0);
    EXPECT_EQ(degrees.sensor.GetSensorResolution(), 1000) << "a count of 0 is refused";
}

}  // namespace SensorRotaryTests
