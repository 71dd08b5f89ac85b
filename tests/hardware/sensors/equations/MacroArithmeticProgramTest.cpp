/*
 * Runs each equation twice, once as a compiled MacroArithmeticProgram and once as the operation
 * tree it was compiled from, and demands the same validity, time and value bits. EquationRig
 * parses and binds the text, Compile takes the bound root, and both forms then read the same
 * measurement macros sample by sample. The second test covers the trees that Compile turns down.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/equations/EquationRig.h"
#include "hardware/sensors/equations/MacroArithmeticProgram.h"
#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <cmath>
#include <cstring>

namespace MacroArithmeticProgramTests {

using EquationTestSupport::At;
using EquationTestSupport::EquationRig;
using EquationTestSupport::Missing;

// Bit for bit, NaN included.
bool SameBits(double a, double b)
{
    // With == a NaN would differ from itself and 0.0 would pass for -0.0; comparing the bytes
    // settles both.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(MacroArithmeticProgramTest, GivesWhatTheTreeGives)
{
    const char* equations[] = {
        "sqrt([1]^2+[2]^2)", "[3]*0.001+2", "0.001*[3]+2", "2+[3]*0.001", "[3]*0.5-7", "[1]-[2]-[3]",
        "8/2/2", "[1]^3", "[2]%[1]", "atan2([1],[2])", "dewpoint([1],[2])", "windchill([1],[2])",
        "heatindex([1],[2])", "log([1])+ln([2])-sin([3])*cos([1])/tan([2])", "asin([1]/100)+acos([2]/100)+atan([3])",
        "sqrt([1],[2])", "-5*[1]", "[1]/0", "sqrt(0-[1]*[1])", "2*3",
        // Programs of one leaf, evaluated without the stack.
        "[1]", "[1]^2", "[1]*3", "[3]*3-1",
    };
    struct Sample {
        double times[3];
        double values[3];
        bool valid[3];
    };
    const Sample samples[] = {
        {{1.0, 2.0, 3.0}, {3, 4, 1000}, {true, true, true}},
        {{1.5, 0.5, 2.5}, {-2.5, 7, 0}, {true, true, true}},
        {{4.0, 5.0, 6.0}, {20, 50, 1}, {true, false, true}},
        {{7.0, 8.0, 9.0}, {0, -1, 1e300}, {true, true, true}},
    };
    for (const char* text : equations) {
        for (bool constantSecond : {false, true}) {
            EquationRig rig;
            // The macro is swapped before Load, so that BindInputs already meets the constant in
            // measurement 2; every equation is thus checked with both kinds of second input.
            if (constantSecond)
                rig.sensor.FindMeasurementById(2)->SetMacro(std::make_unique<QuarvoMacroConstant>());
            ASSERT_TRUE(rig.Load(QString::fromUtf8(text))) << text;
            MacroArithmeticProgram program;
            ASSERT_TRUE(program.Compile(*rig.calc.GetRoot())) << text;
            for (const Sample& sample : samples) {
                for (int k = 0; k < 3; ++k)
                    rig.Set(k + 1, sample.valid[k] ? At(sample.times[k], sample.values[k]) : Missing());
                MacroSamplePair compiled{10.0, -1.0};
                const bool compiledValid = program.Evaluate(compiled);
                QuarvoMacroOperation& root = *rig.calc.GetRoot();
                root.SetTime(10.0);
                const bool treeValid = root.Evaluate(0.1);
                ASSERT_EQ(compiledValid, treeValid) << text;
                // Without a valid result there is no value or time to compare; the third sample,
                // where measurement 2 reads nothing, can lead here.
                if (!treeValid)
                    continue;
                EXPECT_TRUE(SameBits(compiled.value, root.GetValue())) << text << ": " << compiled.value << " "
                                                                       << root.GetValue();
                EXPECT_EQ(compiled.time, root.GetTime()) << text;
            }
        }
    }
}

TEST(MacroArithmeticProgramTest, TakesOnlyStatelessTrees)
{
    for (const char* text : {"deriv([1])", "[1]+sum([2])", "smooth([1],5)", "sqrt(combine([1],[2]))"}) {
        EquationRig rig;
        ASSERT_TRUE(rig.Load(QString::fromUtf8(text)));
        MacroArithmeticProgram program;
        EXPECT_FALSE(program.Compile(*rig.calc.GetRoot())) << text;
        // A refused Compile must leave no half-built program behind, even when the offending node
        // sits below an ordinary one, as combine does inside sqrt.
        EXPECT_TRUE(program.IsEmpty());
    }
    // Parse alone builds the tree; BindInputs is left out on purpose, so [1] has no measurement
    // behind it.
    QuarvoMacroCalc unbound;
    ASSERT_NE(unbound.Parse(QStringLiteral("[1]*2")), nullptr);
    MacroArithmeticProgram program;
    EXPECT_FALSE(program.Compile(*unbound.GetRoot())) << "a variable not bound yet";
}

}  // namespace MacroArithmeticProgramTests
