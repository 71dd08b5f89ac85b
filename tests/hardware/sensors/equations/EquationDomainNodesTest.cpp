#include <gtest/gtest.h>

#include "hardware/sensors/equations/EquationRig.h"
#include "hardware/sensors/equations/MacroWeatherNodes.h"

#include <cmath>
#include <optional>
#include <vector>

namespace EquationDomainNodeTests {

using EquationTestSupport::At;
using EquationTestSupport::EquationRig;

struct WeatherCase {
    const char* equation;
    double first;
    double second;
    double expected;
};

TEST(WeatherNodes, FollowTheirFormulas)
{
    // Worked from the formulas with the dew point's constant 443.22.
    const WeatherCase cases[] = {
        {"dewpoint([1],[2])", 20, 50, 8.4715},
        {"heatindex([1],[2])", 30, 50, 36.1996},
        {"windchill([1],[2])", -10, 5, -17.4224},
        {"windchill([1],[2])", 15, 5, 15},
        {"windchill([1],[2])", -10, 1, -10},
    };
    for (const WeatherCase& c : cases) {
        EquationRig rig;
        ASSERT_TRUE(rig.Load(QString::fromUtf8(c.equation)));
        const auto output = rig.Sample(2.0, {c.first, c.second});
        ASSERT_TRUE(output) << c.equation;
        EXPECT_NEAR(output->value, c.expected, 1e-4) << c.equation << " " << c.first << ", " << c.second;
        EXPECT_EQ(output->time, 2.0);
    }
}

// ekgbeat([1], window) over beat times.
std::vector<std::optional<double>> Rates(const char* window, const std::vector<double>& beats)
{
    EquationRig rig;
    EXPECT_TRUE(rig.Load(QStringLiteral("ekgbeat([1],%1)").arg(QLatin1String(window))));
    rig.calc.Reset();
    std::vector<std::optional<double>> rates;
    for (double beat : beats) {
        const auto output = rig.Sample(beat, {beat});
        rates.push_back(output ? std::optional<double>(output->value) : std::nullopt);
    }
    return rates;
}

TEST(EKGBeatNode, GivesRatesFromBeatTimes)
{
    EXPECT_EQ(Rates("0", {1.0, 1.8, 2.6}), (std::vector<std::optional<double>>{std::nullopt, 75, 75}));
    // 60 / 0.8264 and 60 / 0.8141: 72.6 and 73.7, summed in whole numbers
    // (145) and halved in whole numbers.
    const std::vector<std::optional<double>> averaged = Rates("10", {1.0, 1.8264, 2.6405});
    ASSERT_EQ(averaged.size(), 3u);
    EXPECT_FALSE(averaged[0]);
    EXPECT_EQ(averaged[1], 72.0);
    EXPECT_EQ(averaged[2], 72.0);
    // Beats more than the window apart drop out of the mean.
    EXPECT_EQ(Rates("0.5", {1.0, 1.8264, 2.6405}).back(), 73.0);
    EXPECT_EQ(Rates("-1", {1.0, 1.8, 2.6}), (std::vector<std::optional<double>>{std::nullopt, std::nullopt,
                                                                                 std::nullopt}))
        << "a negative window holds no beats";
    // 0.1 s apart is 600 per minute: dropped, and the next rate counts
    // from the dropped beat.
    EXPECT_EQ(Rates("0", {1.0, 1.1, 2.1}), (std::vector<std::optional<double>>{std::nullopt, std::nullopt, 60}));
}

TEST(PerBreathVolumeNode, YieldsTheMeanVolumeChangeOnEachDownwardCrossing)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("perbreathvolume([1],[2],2)")));
    rig.calc.Reset();
    struct Step {
        double flow;
        double volume;
    };
    // Breathing in raises the volume, breathing out lowers it; each
    // crossing counts once the flow has moved 0.2 away from it.
    const Step steps[] = {{1, 0}, {1, 1}, {-0.1, 3}, {-1, 3}, {0.1, 1}, {1, 1}, {-0.1, 4}, {-1, 4}};
    std::vector<std::optional<double>> outputs;
    for (int i = 0; i < 8; ++i) {
        const auto output = rig.Sample(i, {steps[i].flow, steps[i].volume});
        outputs.push_back(output ? std::optional<double>(output->value) : std::nullopt);
    }
    // The volumes taken: 3 (down), 1 (up), 4 (down): newest first 4, 1, 3
    // after the second downward crossing, whose pair (4 - 1) is the mean.
    EXPECT_EQ(outputs, (std::vector<std::optional<double>>{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                            std::nullopt, std::nullopt, std::nullopt, 3}));
}

TEST(USoundNode, StampsWithThePreviousSampleBelowHalfASecond)
{
    EquationRig rig;
    rig.samplePeriod = 0.05;
    ASSERT_TRUE(rig.Load(QStringLiteral("usound([1],[2])")));
    rig.calc.Reset();
    EXPECT_FALSE(rig.Sample(1.0, {1000, 340}));
    const auto output = rig.Sample(1.05, {1200, 340});
    ASSERT_TRUE(output);
    EXPECT_EQ(output->time, 1.0);
    const double change = 0.0012 - 0.001;
    EXPECT_NEAR(output->value, (1 - change / (2 * 0.05 + change)) * (0.0012 / 2 * 340), 1e-12);

    rig.samplePeriod = 0.5;
    const auto slow = rig.Sample(2.0, {1000, 340});
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->time, 2.0);
    EXPECT_NEAR(slow->value, 0.17, 1e-12);
}

TEST(BitpodPosNode, AddsTicksAndStepsFromAHighAndALowWord)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("bitpodpos([1],0.001,1)")));
    rig.calc.Reset();
    EXPECT_FALSE(rig.Sample(0.0, {0x9001}));
    auto output = rig.Sample(0.1, {0x1003});
    ASSERT_TRUE(output);
    EXPECT_NEAR(output->time, 2.051, 1e-12);
    EXPECT_EQ(output->value, 9);
    // Bit 11 makes the steps negative; 0xFFFF carries nothing.
    EXPECT_FALSE(rig.Sample(0.2, {0xFFFF}));
    output = rig.Sample(0.3, {0x2805});
    ASSERT_TRUE(output);
    EXPECT_NEAR(output->time, 2.056, 1e-12);
    EXPECT_EQ(output->value, 7);
    EXPECT_FALSE(rig.Sample(0.4, {NAN})) << "a word that is not a number";
}

TEST(GMIntervalCountNode, CountsWithinEachInterval)
{
    EquationRig rig;
    rig.samplePeriod = 0.25;
    ASSERT_TRUE(rig.Load(QStringLiteral("gmIntervalCount([1])")));
    rig.calc.SetParameter(1.0);
    rig.calc.Reset();
    std::vector<double> counts;
    for (int i = 0; i < 5; ++i)
        counts.push_back(rig.Sample(i * 0.25, {1})->value);
    EXPECT_EQ(counts, (std::vector<double>{1, 2, 3, 4, 1}));

    // Without a usable interval every sample closes one.
    rig.calc.SetParameter(NAN);
    rig.calc.Reset();
    EXPECT_EQ(rig.Sample(0.0, {3})->value, 3);
    EXPECT_EQ(rig.Sample(0.25, {5})->value, 5);
}

}  // namespace EquationDomainNodeTests
