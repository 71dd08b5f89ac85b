/*
 * Runs equations inside a linked macro list fed with blocks of raw data, and checks the values and
 * times each measurement delivers. Measurements are added first, then linked, which binds the
 * equations, and the list is reset before any block is processed.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/MacroRig.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "support/LogCapture.h"

#include <vector>

namespace EquationMacroPipelineTests {

using TestSupport::MacroRig;

TEST(EquationMacroPipeline, EquationsReadTheBlocksSamplePeriod)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Equation=\"integral([1])\""));
    ASSERT_TRUE(rig.Link());
    ResetMacroList(rig.list);
    // The integral adds value times the block's own period: 2 * 0.5 = 1, plus 4 * 0.5 makes 3,
    // plus 6 * 0.25 from the second block makes 4.5.
    rig.Process({2, 4}, 0.5);
    rig.Process({6}, 0.25, 1.0);
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{1, 3, 4.5}));
    EXPECT_EQ(rig.Deliveries(2).Times(), (std::vector<double>{0, 0.5, 1.0}));
}

TEST(EquationMacroPipeline, AnEquationNamingAMissingMeasurementYieldsNothing)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Equation=\"[1]+[99]\""));
    rig.Add(3, QStringLiteral("Equation=\"bpmap([1])\""));
    TestSupport::LogCapture log;
    // The capture has to exist by now, because linking is what logs the missing id.
    rig.Link();
    EXPECT_EQ(log.Count(QStringLiteral("Failed to find measurement id 99")), 1);
    EXPECT_FALSE(rig.Macro(2).GetEquation()->HasTree());
    ResetMacroList(rig.list);
    for (quint8 raw = 0; raw < 50; ++raw)
        rig.Process({raw}, 0.01, raw * 0.01);
    EXPECT_EQ(rig.Deliveries(1).Values().size(), 50u);
    EXPECT_TRUE(rig.Deliveries(2).calls.empty());
    EXPECT_TRUE(rig.Deliveries(3).calls.empty()) << "measurement 1 is not a blood-pressure analysis";
}

}  // namespace EquationMacroPipelineTests
