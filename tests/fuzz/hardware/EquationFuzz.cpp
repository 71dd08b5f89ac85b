// Equations come from datasheets and smart sensors: any text is parsed
// into a tree or refused, bound against a sensor with measurements 1 to 5
// (measurement 2 an analysis "bloodpressure([1])" for the nodes that read
// one), reset and evaluated over a few hundred samples at two sample
// periods, without a crash, a read of a missing argument or an undefined
// conversion.
//
// Input: the equation text (UTF-8).
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int EquationFuzzMeasurements = 5;
constexpr int EquationFuzzSamples = 300;

// Measurement k's reading at sample i: a mix of ramps, oscillations and
// samples without a value.
void SetFuzzReadings(QuarvoSensor& sensor, int i, double period)
{
    for (int k = 1; k <= EquationFuzzMeasurements; ++k) {
        QuarvoMeasurementMacro* macro = sensor.FindMeasurementById(k)->GetMacro();
        macro->SetTime(i * period);
        macro->SetValue(k == 1 ? 120 - 0.1 * i + std::sin(i * 0.6) : std::sin(i * 0.3 * k) * 50 * k);
        macro->SetValid((i + k) % 7 != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));

    QuarvoSensor sensor(1);
    for (int id = 1; id <= EquationFuzzMeasurements; ++id) {
        QuarvoMeasurement* measurement = sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(id));
        measurement->SetMacro(std::make_unique<QuarvoMeasurementMacro>());
    }
    auto analysis = std::make_unique<QuarvoMacroCalc>();
    analysis->SetSensor(&sensor);
    if (!analysis->Parse(QStringLiteral("bloodpressure([1])")) || !analysis->BindInputs())
        std::abort();
    QuarvoMacroCalc* bloodPressure = analysis.get();
    sensor.FindMeasurementById(2)->GetMacro()->SetEquation(std::move(analysis));

    QuarvoMacroCalc calc;
    calc.SetSensor(&sensor);
    if (!calc.Parse(text)) {
        if (calc.HasTree() || calc.IsPeriodic() || calc.IsZeroable())
            std::abort();
        return 0;
    }
    calc.IsPeriodic();
    calc.IsZeroable();
    const bool bound = calc.BindInputs();
    if (!bound && calc.HasTree())
        std::abort();

    for (const double period : {0.01, 0.6}) {
        calc.SetParameter(1.0);
        calc.Reset();
        bloodPressure->Reset();
        for (int i = 0; i < EquationFuzzSamples; ++i) {
            SetFuzzReadings(sensor, i, period);
            MacroSamplePair analysisPair{i * period, 0.0};
            QuarvoMeasurementMacro* analysisMacro = sensor.FindMeasurementById(2)->GetMacro();
            analysisMacro->SetValid(bloodPressure->Evaluate(analysisPair, period));
            MacroSamplePair pair{i * period, 0.0};
            const bool produced = calc.Evaluate(pair, period);
            if (produced && !bound)
                std::abort();
        }
    }
    return 0;
}
