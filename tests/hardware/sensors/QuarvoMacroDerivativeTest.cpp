#include "hardware/sensors/QuarvoMacroDerivative.h"

#include "experiment/ZDerivativeSettings.h"

#include "hardware/sensors/FakeInterface.h"
#include "hardware/sensors/MacroRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using TestSupport::MacroRig;

namespace DerivativeMacroTests {

TEST(DerivativeMacroTest, SettingsAlgorithmsMapOntoTheCalculatorsAlgorithms)
{
    const int expected[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 4}, {7, 1}, {-1, 1}};
    for (const auto& [settings, calculator] : expected)
        EXPECT_EQ(QuarvoMacroDerivative::CalculatorAlgorithm(settings), calculator) << settings;
}

TEST(DerivativeMacroTest, ResetTakesTheSettingsAndAnAdaptiveSpanFromTheSampleRate)
{
    struct Case {
        bool adaptive;
        double period;
        int span;
        const char* rateText;
    };
    const Case cases[] = {
        {true, 0.002, 13, "500.0"}, {true, 0.004, 11, "250.0"}, {true, 0.01, 9, "100.0"},
        {true, 0.02, 5, " 50.0"},   {true, 0.0, 5, " 50.0"},    {false, 0.002, 7, "500.0"},
    };
    for (const Case& c : cases) {
        ZDerivativeSettings settings;
        settings.SetAlgorithm(3);
        settings.SetSpan(7);
        settings.SetAdaptive(c.adaptive);
        MacroRig rig;
        // An interface that cannot sample the sensor leaves it without a
        // period.
        HardwareTestSupport::FakeInterface interface;
        if (c.period == 0.0) {
            interface.limitAnswer = 0.0;
            rig.sensor.SetRateLimits(0.0, 0.0, 0.5, 0.5);
            rig.sensor.AttachToInterface(&interface);
        }
        rig.sensor.SetSampleRate(c.period == 0.0 ? 1.0 : c.period);
        rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
        rig.Add(2, QStringLiteral("Type=\"Derivative\" Inputs=\"1\""), MeasurementMacroServices{&settings});
        ASSERT_TRUE(rig.Link());

        TestSupport::LogCapture log;
        ResetMacroList(rig.list);
        auto& derivative = static_cast<QuarvoMacroDerivative&>(rig.Macro(2));
        EXPECT_EQ(derivative.GetCalculator().GetSpan(), c.span) << c.period;
        EXPECT_EQ(derivative.GetCalculator().GetAlgorithm(), ZDerivativeCalculator::QuarvoLegacy);
        const QString line = QStringLiteral("Derivative %1, span=%2, sampleRate=%3")
                                 .arg(DerivativeAlgorithmName(ZDerivativeCalculator::QuarvoLegacy))
                                 .arg(c.span)
                                 .arg(QLatin1String(c.rateText));
        EXPECT_EQ(log.Count(line), 1) << line.toStdString() << "\n" << log.Messages().join('\n').toStdString();
    }
}

TEST(DerivativeMacroTest, TheSlopeOfALineAndTheDrainAtTheEndOfData)
{
    ZDerivativeSettings settings;
    settings.SetAlgorithm(3);
    settings.SetSpan(5);
    MacroRig rig;
    rig.sensor.SetSampleRate(0.5);
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"Derivative\" Inputs=\"1\""), MeasurementMacroServices{&settings});
    ASSERT_TRUE(rig.Link());
    ResetMacroList(rig.list);

    rig.Process({0, 3, 6, 9, 12, 15, 18, 21, 24}, 0.5, 0.0);
    const std::vector<double> live = rig.Deliveries(2).Values();
    ASSERT_FALSE(live.empty());
    for (double slope : live)
        EXPECT_DOUBLE_EQ(slope, 6.0);

    rig.list.FlushDerivatives();
    const std::vector<double> all = rig.Deliveries(2).Values();
    EXPECT_GT(all.size(), live.size()) << "the trailing points come at the end of data";
    for (double slope : all)
        EXPECT_DOUBLE_EQ(slope, 6.0);
}

TEST(DerivativeMacroTest, DataSetLiveOnlyForAnOddFirstParameter)
{
    for (const auto& [p0, live] : std::vector<std::pair<const char*, bool>>{{"1", true}, {"2", false}, {"3.7", true},
                                                                           {"0", false}, {"-1", true}}) {
        MacroRig rig;
        rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
        rig.Add(2, QStringLiteral("Type=\"Derivative\" Inputs=\"1\" Params=\"%1\"").arg(QLatin1String(p0)));
        ASSERT_TRUE(rig.Link());
        EXPECT_EQ(rig.Macro(2).IsDataSetLive(), live) << p0;
    }
}

}  // namespace DerivativeMacroTests
