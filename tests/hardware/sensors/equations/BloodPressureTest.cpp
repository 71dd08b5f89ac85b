/*
 * Checks the blood-pressure analysis against a made-up cuff trace whose pressures follow from a
 * formula, first on the detector alone and then through equations. The detector takes one pressure
 * per 0.01 s step and collects pulses from it; the node that owns it is the root of measurement
 * 2's equation. Equations such as bpmap([2]) read their results from that measurement, so within a
 * sample the analysis has to be evaluated and published before them. Detector state builds up over
 * a whole run, so each run gets a fresh sensor.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/equations/EquationRig.h"
#include "hardware/sensors/equations/MacroBloodPressureNodes.h"
#include "hardware/sensors/equations/PulseDetector.h"

#include <cmath>
#include <vector>

namespace BloodPressureTests {

using EquationTestSupport::At;
using EquationTestSupport::EquationRig;

// A cuff held at 180 for 3 s, then let down at 3 per second to 55, with a
// pulse each second whose amplitude follows a bell over the cuff pressure,
// largest at 100 (the mean arterial pressure) and 20 wide.
struct CuffTrace {
    static constexpr double Step = 0.01;
    static constexpr double Hold = 3.0;
    static constexpr double Start = 180.0;
    static constexpr double Rate = 3.0;
    static constexpr double End = 55.0;
    static constexpr double Peak = 100.0;
    static constexpr double Width = 20.0;
    static constexpr double Amplitude = 1.2;

    // Falls by Rate once the hold ends: 180 at 3 s, 150 at 13 s, 100 at about 29.7 s. Nothing here
    // stops it at End; Samples() sets the length of the trace.
    static double Cuff(double t) { return t < Hold ? Start : Start - Rate * (t - Hold); }
    static double Envelope(double pressure)
    {
        return Amplitude * std::exp(-(pressure - Peak) * (pressure - Peak) / (2 * Width * Width));
    }
    static double Pressure(double t)
    {
        const double cuff = Cuff(t);
        return cuff + Envelope(cuff) * std::sin(2 * M_PI * t);
    }
    static int Samples() { return static_cast<int>((Hold + (Start - End) / Rate) / Step); }
    // The pressure where the bell falls to ratio of its top, above or below
    // the top.
    static double PressureAtRatio(double ratio, double side)
    {
        // Solves the bell for the pressure: exp(-d * d / (2 * 20 * 20)) = ratio gives d = 20 *
        // sqrt(2 * ln(1 / ratio)). Ratio 0.65 above the top gives about 118.6, and 0.6 below it
        // about 79.8. The ratio must lie above 0 and not exceed 1, or the root has no real value.
        return Peak + side * Width * std::sqrt(2 * std::log(1 / ratio));
    }
};

TEST(PulseDetectorTest, FindsThePressuresOfASyntheticCuffTrace)
{
    PulseDetector detector;
    detector.Setup(50, 20);
    EXPECT_DOUBLE_EQ(detector.GetDelay(), 0.35);
    for (int i = 0; i < CuffTrace::Samples(); ++i)
        detector.AddSample(CuffTrace::Pressure(i * CuffTrace::Step));

    EXPECT_TRUE(detector.IsDeflating());
    const std::vector<PulseDetector::Peak>& peaks = detector.GetPeaks();
    ASSERT_GE(peaks.size(), 20u);
    for (std::size_t i = 1; i < peaks.size(); ++i)
        EXPECT_NEAR(peaks[i].time - peaks[i - 1].time, 1.0, 0.05) << "one pulse a second, peak " << i;

    // Each pressure is read at a pulse, so it may lie up to one second's
    // deflation (3) past the bell's point, plus the baseline's lag.
    EXPECT_NEAR(detector.GetMeanArterialPressure(), CuffTrace::Peak, 4.0);
    const double systolic = CuffTrace::PressureAtRatio(0.65, +1);
    const double diastolic = CuffTrace::PressureAtRatio(0.6, -1);
    EXPECT_GT(detector.GetSystolic(), systolic - 1.0);
    EXPECT_LT(detector.GetSystolic(), systolic + 4.0);
    EXPECT_LT(detector.GetDiastolic(), diastolic + 1.0);
    EXPECT_GT(detector.GetDiastolic(), diastolic - 4.0);
    // The cuff falls, so higher pressures are passed earlier: about 118.6 at 23.5 s, 100 at 29.7 s
    // and 79.8 at 36.4 s.
    EXPECT_LT(detector.GetSystolicTime(), detector.GetMeanArterialTime());
    EXPECT_LT(detector.GetMeanArterialTime(), detector.GetDiastolicTime());
}

TEST(PulseDetectorTest, ACuffThatNeverDeflatesYieldsNoPressures)
{
    PulseDetector detector;
    detector.Setup(50, 20);
    // Thirty seconds at a level 60 with a pulse of 1 either way. The pulse alone drops the
    // pressure by 2 in every second, which must not count as deflation.
    for (int i = 0; i < 3000; ++i)
        detector.AddSample(60 + std::sin(2 * M_PI * i * CuffTrace::Step));
    EXPECT_FALSE(detector.IsDeflating());
    EXPECT_TRUE(detector.GetPeaks().empty());
    EXPECT_EQ(detector.GetSystolic(), 0);
    EXPECT_EQ(detector.GetMeanArterialPressure(), 0);
}

// A sensor whose measurement 1 is the cuff, 2 its analysis and 3 to 5
// read the results.
class BloodPressureSensor {
public:
    BloodPressureSensor()
    {
        analysis.sensor.FindMeasurementById(2)->GetMacro()->SetEquation(std::make_unique<QuarvoMacroCalc>());
        QuarvoMacroCalc& equation = *analysis.sensor.FindMeasurementById(2)->GetMacro()->GetEquation();
        // Binding looks measurement ids up in the sensor, so the sensor is set first. The equation
        // is handed a pointer into this object, which therefore has to stay where it is.
        equation.SetSensor(&analysis.sensor);
        EXPECT_NE(equation.Parse(QStringLiteral("bloodpressure([1])")), nullptr);
        EXPECT_TRUE(equation.BindInputs());
        equation.Reset();
    }

    QuarvoMacroCalc& Analysis() { return *analysis.sensor.FindMeasurementById(2)->GetMacro()->GetEquation(); }

    // Runs the trace through the analysis (measurement 2) and the result
    // equation, sample by sample, as the macro list would.
    std::vector<MacroSamplePair> Run(const QString& result)
    {
        EquationRig& rig = analysis;
        EXPECT_TRUE(rig.calc.Parse(result) && rig.calc.BindInputs());
        // Resets the result equation alone. The analysis is reset in the constructor, so a second
        // run on the same object would go on from the first run's detector state.
        rig.calc.Reset();
        std::vector<MacroSamplePair> outputs;
        QuarvoMeasurementMacro& bloodPressure = rig.Macro(2);
        for (int i = 0; i < CuffTrace::Samples(); ++i) {
            const double t = i * CuffTrace::Step;
            rig.Set(1, At(t, CuffTrace::Pressure(t)));
            MacroSamplePair pair{t, 0.0};
            // Evaluate may rewrite the pair's time; on failure it leaves the pair alone, and the
            // macro then holds t and 0 marked as not valid. All three setters have to run before
            // rig.Evaluate, or the result equation would read the analysis of the previous sample.
            bloodPressure.SetValid(Analysis().Evaluate(pair, CuffTrace::Step));
            bloodPressure.SetTime(pair.time);
            bloodPressure.SetValue(pair.value);
            if (const auto output = rig.Evaluate(t))
                outputs.push_back(*output);
        }
        return outputs;
    }

    EquationRig analysis;
};

TEST(BloodPressureNodes, PublishThePressuresOncePerRun)
{
    BloodPressureSensor sensor;
    const std::vector<MacroSamplePair> map = sensor.Run(QStringLiteral("bpmap([2])"));
    ASSERT_EQ(map.size(), 1u);
    const PulseDetector& detector =
        dynamic_cast<QuarvoMacroOpBloodPressure&>(*sensor.Analysis().GetRoot()).GetDetector();
    EXPECT_EQ(map[0].value, detector.GetMeanArterialPressure());
    EXPECT_EQ(map[0].time, detector.GetMeanArterialTime());

    for (const char* result : {"systolic([2])", "diastolic([2])"}) {
        BloodPressureSensor another;
        EXPECT_EQ(another.Run(QString::fromUtf8(result)).size(), 1u) << result;
    }
}

TEST(BloodPressureNodes, PeaksComeOnePerSampleAndRatesOnce)
{
    BloodPressureSensor sensor;
    const std::vector<MacroSamplePair> peaks = sensor.Run(QStringLiteral("bppeak([2])"));
    const PulseDetector& detector =
        dynamic_cast<QuarvoMacroOpBloodPressure&>(*sensor.Analysis().GetRoot()).GetDetector();
    ASSERT_EQ(peaks.size(), detector.GetPeaks().size());
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        EXPECT_EQ(peaks[i].time, detector.GetPeaks()[i].time);
        EXPECT_EQ(peaks[i].value, detector.GetPeaks()[i].amplitude);
    }

    BloodPressureSensor pulses;
    const std::vector<MacroSamplePair> rates = pulses.Run(QStringLiteral("bppulse([2])"));
    ASSERT_GE(rates.size(), 10u);
    for (const MacroSamplePair& rate : rates)
        EXPECT_NEAR(rate.value, 60, 3) << "at " << rate.time;
}

TEST(BloodPressureNodes, NeverYieldOnAMeasurementThatIsNotAnAnalysis)
{
    EquationRig rig;
    // Loading succeeds because measurement 2 exists and can be bound; that no analysis stands
    // behind it shows only in the missing values.
    ASSERT_TRUE(rig.Load(QStringLiteral("bpmap([2])")));
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(rig.Sample(i * 0.01, {100, 1}));
    ASSERT_TRUE(rig.Load(QStringLiteral("bppeak(2)")));
    EXPECT_FALSE(rig.Sample(0.0, {}));
}

TEST(BloodPressureNodes, TheAnalysisYieldsTheSmoothedOscillationLateByItsDelay)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("bloodpressure([1])")));
    rig.calc.Reset();
    int first = -1;
    for (int i = 0; i < 100 && first < 0; ++i) {
        if (const auto output = rig.Sample(i * 0.01, {120})) {
            first = i;
            EXPECT_NEAR(output->time, i * 0.01 - 0.35, 1e-12);
            EXPECT_NEAR(output->value, 0, 1e-12) << "a steady cuff has no oscillation";
        }
    }
    // A window of 50 is full at index 49, and 20 results of it exist at index 68, the 69th sample.
    // Its time stamp is 0.68 - 0.35 = 0.33 s.
    EXPECT_EQ(first, 50 + 20 - 2) << "N + M - 1 samples";
}

}  // namespace BloodPressureTests
