/*
 * Checks how raw macros turn sample bytes into numbers and how conversion macros work on the
 * results of others. The raw tests hand one macro a byte buffer through Decode, with no
 * measurement or link around it. The conversion tests add measurements to a MacroRig, link them so
 * that the ids in Inputs resolve, push bytes through Process and compare the delivered values and
 * times. Process takes the bytes, then in some tests the time step and the start time.
 */
#include "hardware/sensors/QuarvoRawMacros.h"

#include "hardware/sensors/QuarvoConversionMacros.h"

#include "hardware/sensors/MacroRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using TestSupport::MacroRig;

namespace RawMacroTests {

// The value one raw macro decodes from the bytes, NaN when it yields none.
double Decode(QuarvoMeasurementMacro& macro, std::vector<quint8> bytes)
{
    MacroProcessingContext context;
    // The end pointer is one past the last byte, so a macro can tell when too few bytes are left.
    // For an empty buffer both pointers are equal, which the zero-byte macro must still accept as
    // valid.
    context.sample = bytes.data();
    context.end = bytes.data() + bytes.size();
    context.sampleTime = 1.5;
    macro.Evaluate(context);
    // Validity comes first, because the time and value mean nothing when the macro could not
    // decode.
    if (!macro.IsValid())
        return std::nan("");
    EXPECT_EQ(macro.GetTime(), 1.5);
    return macro.GetValue();
}

TEST(RawMacroTest, EachKindDecodesItsLittleEndianBytes)
{
    QuarvoMacroDirect4 direct4;
    QuarvoMacroRawAnalog1 analog1;
    QuarvoMacroRawAnalog2 analog2;
    QuarvoMacroRawAnalog4 analog4;
    QuarvoMacroRawDigital0 digital0;
    QuarvoMacroRawDigital1 digital1;
    QuarvoMacroRawDigital2 digital2;
    QuarvoMacroRaw2sComp2 signed2;
    QuarvoMacroRawDigital4 digital4;
    struct Case {
        const char* name;
        QuarvoMeasurementMacro& macro;
        std::vector<quint8> bytes;
        double expected;
    };
    // Direct4 reads 0xFFFF8000, which is -32768, and -32768 / 65536 = -0.5. RawAnalog1 gives 255 *
    // 5 / 256 = 4.98046875. RawAnalog2 puts 10 at 32768, so full scale comes close to 20.
    // RawAnalog4 is signed: 0xC0000000 is -2^30 and maps to -10. The two-byte FF FF rows differ
    // just in sign handling, 65535 against -1.
    const Case cases[] = {
        {"Direct4 16.16", direct4, {0x00, 0x80, 0xFF, 0xFF}, -0.5},
        {"RawAnalog1 full byte", analog1, {0xFF}, 4.98046875},
        {"RawAnalog2 half scale", analog2, {0x00, 0x80}, 10.0},
        {"RawAnalog2 full scale", analog2, {0xFF, 0xFF}, 65535 * 10.0 / 32768},
        {"RawAnalog4 negative full scale", analog4, {0x00, 0x00, 0x00, 0xC0}, -10.0},
        {"RawDigital0", digital0, {}, 0.0},
        {"RawDigital1", digital1, {0xFE}, 254.0},
        {"RawDigital2 unsigned", digital2, {0xFF, 0xFF}, 65535.0},
        {"Raw2sComp2 signed", signed2, {0xFF, 0xFF}, -1.0},
        {"RawDigital4 signed", digital4, {0xFE, 0xFF, 0xFF, 0xFF}, -2.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Decode(c.macro, c.bytes), c.expected) << c.name;
}

TEST(RawMacroTest, FloatsArePassedOnBitForBit)
{
    const float single = -3.1415927f;
    const double wide = 6.02214076e23;
    std::vector<quint8> singleBytes(4);
    std::vector<quint8> doubleBytes(8);
    std::memcpy(singleBytes.data(), &single, 4);
    std::memcpy(doubleBytes.data(), &wide, 8);

    QuarvoMacroRawFloat4 float4;
    QuarvoMacroRawFloat8 float8;
    // The expected value is the rounded single widened to a double. The decimal literal read as a
    // double would be a slightly different number.
    EXPECT_EQ(Decode(float4, singleBytes), double(single));
    EXPECT_EQ(Decode(float8, doubleBytes), wide);
}

TEST(RawMacroTest, TooFewBytesYieldNothing)
{
    QuarvoMacroRawAnalog4 analog4;
    // One byte short of four, and below seven of eight. The macro must refuse instead of reading
    // past the end.
    EXPECT_TRUE(std::isnan(Decode(analog4, {1, 2, 3})));
    QuarvoMacroRawFloat8 float8;
    EXPECT_TRUE(std::isnan(Decode(float8, {1, 2, 3, 4, 5, 6, 7})));
}

TEST(ConversionMacroTest, LinearConversionScalesItsInput)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"LinearConv\" Inputs=\"1\" Params=\"0.5,-1\""));
    ASSERT_TRUE(rig.Link());
    // 10 * 0.5 - 1 = 4 and 4 * 0.5 - 1 = 1, one quarter second apart starting at 1.0.
    rig.Process({10, 4}, 0.25, 1.0);
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{4, 1}));
    EXPECT_EQ(rig.Deliveries(2).Times(), (std::vector<double>{1.0, 1.25}));
}

TEST(ConversionMacroTest, TwoPointCalibrationMapsThroughItsPoints)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    // The parameters are two points, (1, 10) and (3, 30), so the slope is 10. The input 0 lies
    // below the first point and is extended along the line to 0, not clamped to 10.
    rig.Add(2, QStringLiteral("Type=\"FactoryCal\" Inputs=\"1\" Params=\"1,10,3,30\""));
    ASSERT_TRUE(rig.Link());
    rig.Process({2, 3, 0});
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{20, 30, 0}));
    // A point set later takes effect at the next sample: (1, 10)-(3, 60).
    rig.Macro(2).SetParam(3, 60.0);
    // The slope is now 50 / 2 = 25, so the input 2 gives 10 + 25 = 35.
    rig.Process({2});
    EXPECT_EQ(rig.Deliveries(2).Values().back(), 35.0);
}

TEST(ConversionMacroTest, TheOneSampleDelayYieldsThePreviousValueAtTheCurrentTime)
{
    // With these two sensor ids the calibration holds back one sample.
    for (int sensorId : {207, 21013}) {
        MacroRig rig(sensorId);
        rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
        rig.Add(2, QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"1,10,3,30\""));
        ASSERT_TRUE(rig.Link());
        ResetMacroList(rig.list);
        // The inputs give 10, 20 and 30 at 0, 0.5 and 1.0. The first sample yields nothing, then
        // 10 goes out at 0.5 and 20 at 1.0, while 30 is still held.
        rig.Process({1, 2, 3}, 0.5, 0.0);
        EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{10, 20})) << sensorId;
        EXPECT_EQ(rig.Deliveries(2).Times(), (std::vector<double>{0.5, 1.0})) << sensorId;

        // A reset drops the held value; a logged reading is not delayed.
        ResetMacroList(rig.list);
        // The last argument marks the logged reading. Its single sample gives 20 at once, where a
        // delayed one would yield nothing after the reset.
        rig.Process({2}, 0.5, 0.0, true);
        EXPECT_EQ(rig.Macro(2).GetValue(), 20.0);
        EXPECT_TRUE(rig.Macro(2).IsValid());
    }
    // The same calibration under another sensor id answers the first sample immediately.
    MacroRig plain(208);
    plain.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    plain.Add(2, QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"1,10,3,30\""));
    ASSERT_TRUE(plain.Link());
    plain.Process({1});
    EXPECT_EQ(plain.Deliveries(2).Values(), (std::vector<double>{10}));
}

TEST(ConversionMacroTest, ASelectYieldsOnlyTheChosenInput)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(3, QStringLiteral("Type=\"Select\" Inputs=\"1,2\" AssociatedRangeIndex=\"2\""));
    ASSERT_TRUE(rig.Link());
    auto& select = static_cast<QuarvoMacroSelect&>(rig.Macro(3));
    EXPECT_EQ(select.GetAssociatedRangeIndex(), 2);

    // The two raw macros take one byte each, so this is one sample with 5 for the first input and
    // 6 for the second. Nothing is selected yet, and nothing is delivered.
    rig.Process({5, 6});
    // A selection beyond the two inputs is harmless and yields nothing.
    select.SetSelection(5);
    rig.Process({5, 6});
    EXPECT_TRUE(rig.Deliveries(3).calls.empty());

    // The selection counts from zero, so 1 picks the second input and its 6.
    select.SetSelection(1);
    rig.Process({5, 6});
    EXPECT_EQ(rig.Deliveries(3).Values(), (std::vector<double>{6}));
}

TEST(ConversionMacroTest, AConstantKeepsItsValueAtEachSampleTime)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"Constant\" Value=\"343.2\""));
    ASSERT_TRUE(rig.Link());
    // The bytes go to the raw macro. The constant takes just the sample times from them and
    // repeats its own value.
    rig.Process({1, 2}, 0.5, 1.0);
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{343.2, 343.2}));
    EXPECT_EQ(rig.Deliveries(2).Times(), (std::vector<double>{1.0, 1.5}));

    // An element of another type is refused even though it has a Value.
    EXPECT_FALSE(rig.Macro(2).ReloadConstant(MacroRig::Element(QStringLiteral("Type=\"Direct\" Value=\"1\""))));
    EXPECT_TRUE(rig.Macro(2).ReloadConstant(MacroRig::Element(QStringLiteral("Type=\"Constant\" Value=\"331.5\""))));
    EXPECT_EQ(rig.Macro(2).GetValue(), 331.5);
}

}  // namespace RawMacroTests
