/*
 * Feeds byte packets through a linked macro list and compares what the derived kinds compute with
 * values worked out by hand or offline. Build makes a new rig with two raw inputs and the kind
 * under test as measurement 10; Samples encodes value pairs as packets, and Values and Times read
 * that measurement's recorder. State carries over from one Samples call to the next, which the
 * tests of gates, rings and positions rely on. Build starts afresh, so it must come before the
 * first Samples call.
 */
#include "hardware/sensors/QuarvoDerivedMacros.h"

#include "hardware/sensors/MacroRig.h"

#include <gtest/gtest.h>

#include <cmath>

using TestSupport::MacroRig;

namespace DerivedMacroTests {

// Input 1 is a raw 16-bit reading, input 2 another one; measurement 10 is
// the kind under test.
class DerivedMacroTest : public ::testing::Test {
protected:
    // Replacing the rig destroys the old macros and recorders, so a reference taken from Macro()
    // must not be used after another Build. Linking precedes the reset because the reset works on
    // the linked list.
    void Build(const QString& attributes, int sensorId = 1)
    {
        rig = std::make_unique<MacroRig>(sensorId);
        rig->Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"2\" TwosComp=\"1\""));
        rig->Add(2, QStringLiteral("Type=\"RawDigital\" DataSize=\"2\" TwosComp=\"1\""));
        rig->Add(10, attributes);
        ASSERT_TRUE(rig->Link());
        ResetMacroList(rig->list);
    }
    // One sample per value pair (input 1, input 2).
    void Samples(std::initializer_list<std::pair<int, int>> values, double period, double start = 0.0,
                 bool logged = false)
    {
        // Each value is sent low byte first in two's complement: -4 becomes FC FF. A sample is
        // four bytes, input 1 then input 2, and values must fit -32768 to 32767.
        std::vector<quint8> bytes;
        for (const auto& [a, b] : values) {
            for (int v : {a, b}) {
                bytes.push_back(static_cast<quint8>(v & 0xFF));
                bytes.push_back(static_cast<quint8>((v >> 8) & 0xFF));
            }
        }
        rig->list.ProcessPacket(bytes.data(), static_cast<int>(bytes.size()), period, start, logged);
    }
    std::vector<double> Values() { return rig->Deliveries(10).Values(); }
    std::vector<double> Times() { return rig->Deliveries(10).Times(); }
    QuarvoMeasurementMacro& Macro() { return rig->Macro(10); }

    std::unique_ptr<MacroRig> rig;
};

TEST_F(DerivedMacroTest, ThermistorThresholdsAndTemperatures)
{
    Build(QStringLiteral("Type=\"Temperature\" Inputs=\"1\" Params=\"10\""));
    const auto& temperature = static_cast<QuarvoMacroTemperature&>(Macro());
    // The full scale is 1000 times the parameter. Thresholds fall as their index grows, so number
    // 1 is the highest.
    EXPECT_EQ(temperature.GetFullScale(), 10000u);
    EXPECT_EQ(temperature.GetThreshold(1), 7660u);
    EXPECT_EQ(temperature.GetThreshold(2), 2649u);
    EXPECT_EQ(temperature.GetThreshold(3), 639u);

    // v = W/2: L = 0, in the third range. Offline: 1 / 0.0033540154 - 273.15.
    Samples({{5000, 0}}, 0.5);
    ASSERT_EQ(Values().size(), 1u);
    EXPECT_NEAR(Values()[0], 25.000091976321926, 1e-9);
    // Each range has its own fit: the ends of neighbouring ranges agree to
    // a fraction of a degree.
    rig->Deliveries(10).calls.clear();
    // Three pairs of neighbouring readings, one on each side of a threshold. The recorder was
    // emptied first, so Values() holds just these six results and index i can be compared with i +
    // 1.
    Samples({{638, 0}, {639, 0}, {2648, 0}, {2649, 0}, {7659, 0}, {7660, 0}}, 0.5);
    const std::vector<double> values = Values();
    ASSERT_EQ(values.size(), 6u);
    for (size_t i = 0; i < values.size(); i += 2)
        EXPECT_NEAR(values[i], values[i + 1], 0.1) << i;
    EXPECT_GT(values[0], values[5]) << "the temperature falls as the reading rises";
}

TEST_F(DerivedMacroTest, JxThermistorReadsARatioOrOhms)
{
    struct Case {
        double p0;
        double v;
        double expected;
    };
    // Offline: 1 / (0.003354 + 0.0002564 L + 2.388e-06 L^2 + 8.377e-08 L^3)
    // - 273.15 with L = ln 1.3; and the ohm fit with L = ln 18000.
    const Case cases[] = {{0.0, 5.0, 19.124931987017078}, {1.0, 0.5, 67.37666154754385}};
    // The first parameter chooses the fit: 0 reads the input as a ratio, 1 as ohms.
    for (const Case& c : cases) {
        Build(QStringLiteral("Type=\"JxTemperature\" Inputs=\"1\" Params=\"%1\"").arg(c.p0));
        // Set after Build, which creates a new input macro each time. The factor turns the raw
        // 5000 into 5.0 and 500 into 0.5.
        rig->Macro(1).SetLinearCalibration(0.001, 0.0);
        Samples({{static_cast<int>(c.v * 1000), 0}}, 0.5);
        ASSERT_EQ(Values().size(), 1u);
        EXPECT_NEAR(Values()[0], c.expected, 1e-9) << c.p0;
    }
}

TEST_F(DerivedMacroTest, AbsorbanceOfAClampedTransmittance)
{
    Build(QStringLiteral("Type=\"Absorbance\" Inputs=\"1\""));
    rig->Macro(1).SetLinearCalibration(0.01, 0.0);
    // The factor 0.01 makes these 100, 0.05, 10 and 200 percent. The result is the negative
    // decimal logarithm of the fraction, so 10 % gives 1. The last reading is clamped at 100 %, as
    // it would otherwise come out negative.
    Samples({{10000, 0}, {5, 0}, {1000, 0}, {20000, 0}}, 0.5);
    const std::vector<double> values = Values();
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 0.0, 1e-12);
    EXPECT_NEAR(values[1], 3.0, 1e-12) << "0.05 % is clamped at 0.1 %";
    EXPECT_NEAR(values[2], 1.0, 1e-12);
    EXPECT_NEAR(values[3], 0.0, 1e-12);
}

TEST_F(DerivedMacroTest, RateGivesOneValuePerGateAndZeroForAStalledGate)
{
    Build(QStringLiteral("Type=\"Rate\" Inputs=\"1\" Params=\"1,2\""));
    for (int i = 0; i < 8; ++i)
        Samples({{4, 0}}, 0.125, i * 0.125);
    // Eight packets of one sample fill a single gate, so the sum of 8 * 4 = 32 carries over
    // between calls. The value bears the time of the gate's last sample, 7 * 0.125 = 0.875.
    ASSERT_EQ(Values().size(), 1u);
    // p0 p1 / (P^2 sum) = 1 * 2 / (0.015625 * 32).
    EXPECT_DOUBLE_EQ(Values()[0], 4.0);
    EXPECT_DOUBLE_EQ(Times()[0], 0.875);

    // A single 2 among the 4s marks the gate as stalled. The sum of 30 would still give about
    // 4.27, but the gate reports 0 instead.
    Samples({{4, 0}, {4, 0}, {2, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}}, 0.125, 1.0);
    ASSERT_EQ(Values().size(), 2u);
    EXPECT_EQ(Values()[1], 0.0);
    Samples({{4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}}, 0.125, 2.0);
    ASSERT_EQ(Values().size(), 3u);
    EXPECT_DOUBLE_EQ(Values()[2], 4.0) << "the stall lasts one gate";
    EXPECT_FALSE(Macro().IsLive());
}

TEST_F(DerivedMacroTest, PeriodFindsTheLastCompleteCycleOfItsWindow)
{
    // A square wave of period 0.5 s sampled every 0.0625 s.
    Build(QStringLiteral("Type=\"Period\" Inputs=\"1\" Params=\"10,10,2,1\""));
    auto sample = [&](int i) {
        // Integer division holds each level for four samples, so a full cycle is 8 * 0.0625 = 0.5
        // s.
        Samples({{(i / 4) % 2 == 0 ? 0 : 100, 0}}, 0.0625, i * 0.0625);
    };
    for (int i = 0; i < 31; ++i)
        sample(i);
    // 32 samples of 0.0625 s span 2 s. Only 31 have been fed, so nothing may be delivered yet.
    EXPECT_EQ(static_cast<QuarvoMacroPeriod&>(Macro()).GetRingSize(), 32);
    EXPECT_TRUE(Values().empty()) << "the ring is not full yet";
    for (int i = 31; i < 64; ++i)
        sample(i);
    const std::vector<double> values = Values();
    ASSERT_FALSE(values.empty());
    for (double t : Times())
        EXPECT_GT(t, 2.0);
    // Peak to peak of successive cycles after the first complete one.
    EXPECT_DOUBLE_EQ(values.back(), 2.0);
}

TEST_F(DerivedMacroTest, RotaryPositionSuppressesZeroCountsOnlyForItsSensorsAndNotWhenLogged)
{
    for (int sensorId : {1, 2050}) {
        Build(QStringLiteral("Type=\"RotaryPos\" Inputs=\"1\" Params=\"3,2\""), sensorId);
        Samples({{0, 0}, {2, 0}, {0, 0}, {-4, 0}}, 0.1);
        const bool suppressing = sensorId == 2050;
        // Readings are increments scaled by 3 / 2 and summed: 2 gives 3, 0 leaves 3, and -4 takes
        // 6 off to reach -3. When suppressing, the third reading is left out, yet the zero at the
        // very start is delivered.
        EXPECT_EQ(Values(), suppressing ? (std::vector<double>{0, 3, -3}) : (std::vector<double>{0, 3, 3, -3}))
            << sensorId;
        EXPECT_EQ(Macro().IsLive(), !suppressing);
    }
    // Continues on the rig of the last loop pass, sensor 2050, the one that suppresses; the order
    // of the ids in the loop matters.
    Samples({{0, 0}}, 0.1, 0.0, true);
    EXPECT_TRUE(Macro().IsValid()) << "a logged reading is never suppressed";

    // A reset zeroes the position unless zero-on-start is off.
    SetRotaryZeroOnStart(rig->list, false);
    EXPECT_FALSE(GetRotaryZeroOnStart(rig->list));
    ResetMacroList(rig->list);
    // The logged zero added nothing, so the position is still the -3 reached in the loop.
    EXPECT_EQ(static_cast<QuarvoMacroRotaryPos&>(Macro()).GetPosition(), -3.0);
    SetRotaryZeroOnStart(rig->list, true);
    ResetMacroList(rig->list);
    EXPECT_EQ(static_cast<QuarvoMacroRotaryPos&>(Macro()).GetPosition(), 0.0);
}

TEST_F(DerivedMacroTest, UltrasonicPositionCorrectsForMotionOneSampleLateAtFastRates)
{
    Build(QStringLiteral("Type=\"USoundPos\" Inputs=\"1\" Params=\"340\""));
    Samples({{10000, 0}, {12000, 0}}, 1.0, 0.0);
    EXPECT_EQ(Times(), (std::vector<double>{0.0, 1.0}));
    // The reading is a round-trip time in microseconds: 10000 is 0.01 s, and half of that at 340
    // gives 1.7. At this slow rate each value is delivered at once and uncorrected.
    EXPECT_DOUBLE_EQ(Values()[0], 340 * 10000 / 2e6);

    Build(QStringLiteral("Type=\"USoundPos\" Inputs=\"1\" Params=\"340\""));
    Samples({{10000, 0}, {12000, 0}, {12000, 0}}, 0.05, 0.0);
    // Three samples give two values, because each waits for the next echo to estimate the motion.
    // It still carries the time of its own sample.
    ASSERT_EQ(Times().size(), 2u);
    EXPECT_EQ(Times(), (std::vector<double>{0.0, 0.05}));
    const double e0 = 0.01;
    const double e1 = 0.012;
    // The factor is 1 - 0.002 / 0.102, about 0.980, which lowers 1.7 to about 1.667.
    EXPECT_DOUBLE_EQ(Values()[0], (1 - (e1 - e0) / (2 * 0.05 + e1 - e0)) * (e0 * 0.5 * 340));
    EXPECT_DOUBLE_EQ(Values()[1], e1 * 0.5 * 340) << "no motion between equal echoes";

    Samples({{10000, 0}}, 0.05, 0.0, true);
    // Half of the 0.01 s echo is added to the start time of 0.
    EXPECT_DOUBLE_EQ(Macro().GetTime(), 0.005) << "logged: at the echo's midpoint";
}

TEST_F(DerivedMacroTest, CombinationsOfTwoAndThreeInputs)
{
    Build(QStringLiteral("Type=\"TwoInputCombo\" Inputs=\"1,2\" Params=\"0,1,-1,1\""));
    Samples({{3, 8}, {8, 3}}, 0.5);
    // The parameters weight the product, the first and the second input; the final 1 asks for the
    // magnitude, so 3 - 8 = -5 comes out as 5.
    EXPECT_EQ(Values(), (std::vector<double>{5, 5}));

    Build(QStringLiteral("Type=\"TwoInputCombo\" Inputs=\"1,2\" Params=\"2,1,-1,0\""));
    Samples({{3, 8}}, 0.5);
    // 2 * (3 * 8) + 3 - 8 = 43.
    EXPECT_EQ(Values(), (std::vector<double>{2 * 24 + 3 - 8}));

    Build(QStringLiteral("Type=\"TwoInputVector\" Inputs=\"1,2\""));
    Samples({{3, -4}}, 0.5);
    EXPECT_EQ(Values(), (std::vector<double>{5}));

    Build(QStringLiteral("Type=\"ThreeInputVector\" Inputs=\"1,2,1\""));
    Samples({{2, 1}}, 0.5);
    // An input id may be repeated: the root of 4 + 1 + 4 is 3.
    EXPECT_EQ(Values(), (std::vector<double>{3}));
}

TEST_F(DerivedMacroTest, AKindWithoutItsInputsYieldsNothing)
{
    // Build is bypassed because it would add inputs 1 and 2. Linking succeeds even so, and the
    // macro has to stay invalid when a packet arrives.
    rig = std::make_unique<MacroRig>();
    rig->Add(10, QStringLiteral("Type=\"ThreeInputVector\""));
    ASSERT_TRUE(rig->Link());
    rig->Process({1, 2, 3});
    EXPECT_FALSE(Macro().IsValid());
    EXPECT_TRUE(Values().empty());
}

}  // namespace DerivedMacroTests
