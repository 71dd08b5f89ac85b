/*
 * Checks how the attributes of a Measurement element decide which macro is created and how it is
 * set up. Make turns attribute text into a macro, and the tests compare its exact dynamic type,
 * class code, data size and parsed lists. Equation and TimerTest take precedence over Type, while
 * malformed input gives a reduced macro, in several cases with a log message. Most cases need no
 * linked list, since the factory does the set-up under test; MacroRig comes in where the id of the
 * owning sensor matters.
 */
#include "hardware/sensors/MeasurementMacroFactory.h"

#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoDerivedMacros.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMacroCustomTimer.h"
#include "hardware/sensors/QuarvoMacroDerivative.h"
#include "hardware/sensors/QuarvoRawMacros.h"

#include "hardware/sensors/MacroRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <typeindex>

using TestSupport::MacroRig;

namespace MacroFactoryTests {

// Without a measurement the macro has no sensor to consult, which the tests below also use as a
// case of its own. The services stay at their defaults.
std::unique_ptr<QuarvoMeasurementMacro> Make(const QString& attributes, QuarvoMeasurement* measurement = nullptr)
{
    return CreateMeasurementMacro(MacroRig::Element(attributes), measurement);
}

TEST(MacroFactoryTest, EveryTypeGivesItsKindClassCodeAndDataSize)
{
    // type_index stands in for type_info, which cannot be copied into a table.
    struct Case {
        const char* attributes;
        std::type_index kind;
        int classCode;
        int dataSize;
    };
    // DataSize is not always a byte count: for RawDigital, 5 selects the four-byte float and the
    // macro then reports 4. An unsupported size such as 3 or 6 gives a None macro that keeps the
    // class code and size of its type, whereas an unknown or missing Type falls back to 4 and 0.
    // Type names are case-sensitive, so "rawanalog" counts as unknown.
    const Case cases[] = {
        {"Type=\"Direct\"", typeid(QuarvoMacroDirect4), 0, 4},
        {"Type=\"RawAnalog\" DataSize=\"1\"", typeid(QuarvoMacroRawAnalog1), 1, 1},
        {"Type=\"RawAnalog\" DataSize=\"2\"", typeid(QuarvoMacroRawAnalog2), 1, 2},
        {"Type=\"RawAnalog\" DataSize=\"4\"", typeid(QuarvoMacroRawAnalog4), 1, 4},
        {"Type=\"RawAnalog\" DataSize=\"3\"", typeid(QuarvoMacroNone), 1, 3},
        {"Type=\"RawDigital\"", typeid(QuarvoMacroRawDigital0), 2, 0},
        {"Type=\"RawDigital\" DataSize=\"1\"", typeid(QuarvoMacroRawDigital1), 2, 1},
        {"Type=\"RawDigital\" DataSize=\"2\"", typeid(QuarvoMacroRawDigital2), 2, 2},
        {"Type=\"RawDigital\" DataSize=\"2\" TwosComp=\"0\"", typeid(QuarvoMacroRawDigital2), 2, 2},
        {"Type=\"RawDigital\" DataSize=\"2\" TwosComp=\"1\"", typeid(QuarvoMacroRaw2sComp2), 2, 2},
        {"Type=\"RawDigital\" DataSize=\"4\"", typeid(QuarvoMacroRawDigital4), 2, 4},
        {"Type=\"RawDigital\" DataSize=\"5\"", typeid(QuarvoMacroRawFloat4), 2, 4},
        {"Type=\"RawDigital\" DataSize=\"8\"", typeid(QuarvoMacroRawFloat8), 2, 8},
        {"Type=\"RawDigital\" DataSize=\"6\"", typeid(QuarvoMacroNone), 2, 6},
        {"Type=\"UserCal\"", typeid(QuarvoMacroSimpleCal), 7, 0},
        {"Type=\"FactoryCal\"", typeid(QuarvoMacroSimpleCal), 3, 0},
        {"Type=\"Rate\"", typeid(QuarvoMacroRate), 4, 0},
        {"Type=\"USoundPos\"", typeid(QuarvoMacroUSoundPos), 4, 0},
        {"Type=\"RotaryPos\"", typeid(QuarvoMacroRotaryPos), 4, 0},
        {"Type=\"Derivative\"", typeid(QuarvoMacroDerivative), 4, 0},
        {"Type=\"Derivative\" Visible=\"0\"", typeid(QuarvoMacroNone), 4, 0},
        {"Type=\"Absorbance\"", typeid(QuarvoMacroAbsorbance), 4, 0},
        {"Type=\"LinearConv\"", typeid(QuarvoMacroLinearConv), 4, 0},
        {"Type=\"Temperature\"", typeid(QuarvoMacroTemperature), 4, 0},
        {"Type=\"JxTemperature\"", typeid(QuarvoMacroJxTemperature), 4, 0},
        {"Type=\"Period\"", typeid(QuarvoMacroPeriod), 4, 0},
        {"Type=\"TwoInputCombo\"", typeid(QuarvoMacro2InCombo), 8, 0},
        {"Type=\"TwoInputVector\"", typeid(QuarvoMacro2InVector), 8, 0},
        {"Type=\"ThreeInputVector\"", typeid(QuarvoMacro3InVector), 8, 0},
        {"Type=\"CustomTimer\"", typeid(QuarvoMacroCustomTimer), 4, 0},
        {"Type=\"Select\"", typeid(QuarvoMacroSelect), 4, 0},
        {"Type=\"Constant\"", typeid(QuarvoMacroConstant), 4, 0},
        {"Type=\"rawanalog\" DataSize=\"2\"", typeid(QuarvoMacroNone), 4, 0},
        {"", typeid(QuarvoMacroNone), 4, 0},
    };
    // Declared outside the loop so that it outlives each macro, which keeps a pointer back to it.
    QuarvoMeasurement measurement(3);
    for (const Case& c : cases) {
        const auto macro = Make(QLatin1String(c.attributes), &measurement);
        // Must be an ASSERT, as the next line dereferences the pointer.
        ASSERT_NE(macro, nullptr) << c.attributes;
        // typeid of the dereferenced pointer gives the dynamic type exactly; a class derived from
        // the expected one would fail here, which a dynamic_cast would let through.
        EXPECT_EQ(std::type_index(typeid(*macro)), c.kind) << c.attributes;
        EXPECT_EQ(macro->GetClassCode(), c.classCode) << c.attributes;
        EXPECT_EQ(macro->GetDataSize(), c.dataSize) << c.attributes;
        EXPECT_EQ(macro->GetMeasurement(), &measurement) << c.attributes;
    }
}

TEST(MacroFactoryTest, UnknownTypesAreLogged)
{
    // The capture has to exist before Make runs, because the message is logged during creation.
    TestSupport::LogCapture log;
    const auto macro = Make(QStringLiteral("Type=\"Spline\" Inputs=\"4\""));
    EXPECT_EQ(log.Count(QStringLiteral("Unrecognized measurement type 'Spline'")), 1);
    EXPECT_EQ(macro->GetInputIds(), (std::vector<int>{4})) << "a None macro still reads the common attributes";
}

TEST(MacroFactoryTest, ListsDropEmptyPartsAndTakeAtMostSixteenParameters)
{
    TestSupport::LogCapture log;
    // Empty parts vanish before positions are counted, so ",3,,7," yields just 3 and 7. Of the 18
    // parameters the first 16 are kept, at indices 0 to 15, and the log gives the number found.
    const auto macro = Make(QStringLiteral("Type=\"LinearConv\" Inputs=\",3,,7,\" Limits=\"-1,x\" "
                                           "Params=\"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18\""));
    EXPECT_EQ(macro->GetInputIds(), (std::vector<int>{3, 7}));
    EXPECT_EQ(macro->GetParam(0), 1.0);
    EXPECT_EQ(macro->GetParam(15), 16.0);
    EXPECT_TRUE(log.Contains(QStringLiteral("18 Params")));
    EXPECT_TRUE(macro->AreLimitsOn()) << "an unreadable number counts as 0";

    // Limits need two values. "5,," has three parts, but dropping the empty ones leaves a single
    // value, so limits stay off; "-1,x" above leaves two, -1 and 0.
    EXPECT_FALSE(Make(QStringLiteral("Type=\"LinearConv\" Limits=\"5\""))->AreLimitsOn());
    EXPECT_FALSE(Make(QStringLiteral("Type=\"LinearConv\" Limits=\"5,,\""))->AreLimitsOn());
}

TEST(MacroFactoryTest, AnEquationMacroIgnoresTypeAndTheOtherAttributes)
{
    const auto macro = Make(QStringLiteral("Equation=\"[3]*2\" Type=\"RawAnalog\" DataSize=\"2\" Inputs=\"1\" "
                                           "Params=\"5\" Limits=\"0,1\""));
    // The plain base class is expected here, not one of the kinds. Class code -1 and data size 0
    // show that Type and DataSize were not read.
    EXPECT_EQ(std::type_index(typeid(*macro)), std::type_index(typeid(QuarvoMeasurementMacro)));
    EXPECT_EQ(macro->GetDataSize(), 0);
    EXPECT_EQ(macro->GetClassCode(), -1);
    // The 3 inside the equation does not count as an input id, and the Inputs attribute is skipped
    // as well.
    EXPECT_TRUE(macro->GetInputIds().empty());
    EXPECT_EQ(macro->GetParam(0), 0.0);
    EXPECT_FALSE(macro->AreLimitsOn());
    ASSERT_NE(macro->GetEquation(), nullptr);
    EXPECT_EQ(macro->GetEquation()->GetText(), QStringLiteral("[3]*2"));
}

TEST(MacroFactoryTest, AnEquationThatDoesNotParseIsLoggedAndDropped)
{
    TestSupport::LogCapture log;
    // The closing parenthesis is missing on purpose. Creation still succeeds, so callers must
    // expect a macro whose equation is null.
    const auto macro = Make(QStringLiteral("Equation=\"sqrt([1]\""));
    EXPECT_EQ(macro->GetEquation(), nullptr);
    EXPECT_EQ(log.Count(QStringLiteral("Failed to parse macro equation 'sqrt([1]'")), 1);
}

TEST(MacroFactoryTest, ATimerTestMacroOwnsItsTestSet)
{
    QuarvoMeasurement measurement(2);
    // Type="Rate" is present to show that TimerTest wins: the result is the base class with code
    // -1, not a rate macro. "B0B1" holds two tests.
    const auto macro = Make(QStringLiteral("TimerTest=\"B0B1\" Type=\"Rate\""), &measurement);
    ASSERT_NE(macro->GetTestSet(), nullptr);
    EXPECT_EQ(macro->GetTestSet()->GetTestCount(), 2);
    EXPECT_EQ(macro->GetClassCode(), -1);
    EXPECT_EQ(std::type_index(typeid(*macro)), std::type_index(typeid(QuarvoMeasurementMacro)));
}

TEST(MacroFactoryTest, SensorSpecificSetUpFollowsTheMeasurementsSensor)
{
    // Two of these ids ask for the one-sample delay, three suppress zero counts, and 9 does
    // neither, so it serves as the control.
    for (int sensorId : {207, 21013, 2050, 9}) {
        MacroRig rig(sensorId);
        // Neither Link nor a reset is called, so whatever is checked below was set during
        // creation. A flag is true for any non-zero number, hence the 2.
        rig.Add(1, QStringLiteral("Type=\"UserCal\" CalFlags=\"1,0,2,0\""));
        rig.Add(2, QStringLiteral("Type=\"RotaryPos\""));
        const auto& calibration = static_cast<QuarvoMacroSimpleCal&>(rig.Macro(1));
        EXPECT_EQ(calibration.HasOneSampleDelay(), sensorId == 207 || sensorId == 21013) << sensorId;
        EXPECT_EQ(calibration.GetCalibrationFlags(), (std::array<bool, 4>{true, false, true, false}));
        // A rotary macro that suppresses zero counts reports itself as not live.
        EXPECT_EQ(rig.Macro(2).IsLive(), sensorId == 9) << "zero counts are suppressed for " << sensorId;
        EXPECT_TRUE(static_cast<QuarvoMacroRotaryPos&>(rig.Macro(2)).GetZeroOnStart());
    }
    // Calibration flags are taken as a group of four. With three given, none is applied and all
    // stay false.
    const auto threeFlags = Make(QStringLiteral("Type=\"UserCal\" CalFlags=\"1,1,1\""));
    EXPECT_EQ(static_cast<QuarvoMacroSimpleCal&>(*threeFlags).GetCalibrationFlags(), (std::array<bool, 4>{}));
    EXPECT_FALSE(static_cast<QuarvoMacroSimpleCal&>(*threeFlags).HasOneSampleDelay()) << "no sensor";
    EXPECT_TRUE(static_cast<QuarvoMacroSimpleCal&>(*Make(QStringLiteral("Type=\"FactoryCal\"")))
                    .IsFactoryCalibration());
}

TEST(MacroFactoryTest, KindSetUpFromTheElement)
{
    // MeasType picks the order of the derivative: LinearAcceleration gives 2 together with an
    // adaptive span of 3, while Velocity below leaves it at 0.
    const auto acceleration = Make(QStringLiteral("Type=\"Derivative\" MeasType=\"LinearAcceleration\""));
    auto& second = static_cast<QuarvoMacroDerivative&>(*acceleration);
    EXPECT_EQ(second.GetCalculator().GetOrder(), 2);
    EXPECT_TRUE(second.GetCalculator().IsAdaptive());
    EXPECT_EQ(second.GetCalculator().GetSpan(), 3);
    EXPECT_FALSE(second.IsFlushing());
    const auto velocity = Make(QStringLiteral("Type=\"Derivative\" MeasType=\"Velocity\""));
    EXPECT_EQ(static_cast<QuarvoMacroDerivative&>(*velocity).GetCalculator().GetOrder(), 0);

    // The full scale is the first parameter times 1000, so 2.5 becomes 2500. The parameters
    // themselves remain readable.
    const auto temperature = Make(QStringLiteral("Type=\"Temperature\" Params=\"2.5,9\""));
    EXPECT_EQ(static_cast<QuarvoMacroTemperature&>(*temperature).GetFullScale(), 2500u);
    EXPECT_EQ(temperature->GetParam(1), 9.0);

    const auto constant = Make(QStringLiteral("Type=\"Constant\" Value=\"1.5e3\""));
    EXPECT_EQ(constant->GetValue(), 1500.0);
    // The attribute stores only an index; no macro is selected at creation.
    const auto select = Make(QStringLiteral("Type=\"Select\" AssociatedRangeIndex=\"3\""));
    EXPECT_EQ(static_cast<QuarvoMacroSelect&>(*select).GetAssociatedRangeIndex(), 3);
    EXPECT_EQ(static_cast<QuarvoMacroSelect&>(*select).GetSelectedMacro(), nullptr);

    // A custom timer gets a test set at once, though an empty one, so the pointer can be used
    // before any test is added.
    QuarvoMeasurement owner(8);
    const auto timer = Make(QStringLiteral("Type=\"CustomTimer\""), &owner);
    ASSERT_NE(timer->GetTestSet(), nullptr);
    EXPECT_EQ(timer->GetTestSet()->GetTestCount(), 0);
}

}  // namespace MacroFactoryTests
