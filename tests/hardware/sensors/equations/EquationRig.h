#pragma once

#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace EquationTestSupport {

// What a variable reads on one sample: a value at a time, or nothing.
struct Reading {
    double time = 0.0;
    double value = 0.0;
    bool valid = true;
};

inline Reading At(double time, double value)
{
    return {time, value, true};
}

inline Reading Missing()
{
    return {0.0, 0.0, false};
}

// A sensor with measurements 1 to 5 whose macro outputs the test sets
// sample by sample, and one equation bound to it.
class EquationRig {
public:
    static constexpr int MeasurementCount = 5;

    EquationRig() : sensor(1)
    {
        for (int id = 1; id <= MeasurementCount; ++id) {
            QuarvoMeasurement* measurement = sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(id));
            measurement->SetMacro(std::make_unique<QuarvoMeasurementMacro>());
        }
        calc.SetSensor(&sensor);
    }

    // Parses and binds; false when either fails.
    bool Load(const QString& text) { return calc.Parse(text) && calc.BindInputs(); }

    QuarvoMeasurementMacro& Macro(int id) { return *sensor.FindMeasurementById(id)->GetMacro(); }

    void Set(int id, const Reading& reading)
    {
        QuarvoMeasurementMacro& macro = Macro(id);
        macro.SetTime(reading.time);
        macro.SetValue(reading.value);
        macro.SetValid(reading.valid);
    }

    // One sample at time with measurements 1, 2, ... reading the values
    // given (each at that time): the equation's output, if any.
    std::optional<MacroSamplePair> Sample(double time, std::initializer_list<double> values = {})
    {
        int id = 1;
        for (double value : values)
            Set(id++, At(time, value));
        return Evaluate(time);
    }

    // One sample with the readings already set.
    std::optional<MacroSamplePair> Evaluate(double time)
    {
        MacroSamplePair pair{time, 0.0};
        if (!calc.Evaluate(pair, samplePeriod))
            return std::nullopt;
        return pair;
    }

    QuarvoSensor sensor;
    QuarvoMacroCalc calc;
    double samplePeriod = 0.1;
};

// The outputs of an equation over samples of measurement 1, each at
// period steps from 0: the values, with nothing for samples that yield none.
inline std::vector<std::optional<double>> ValuesOver(EquationRig& rig, const std::vector<double>& inputs,
                                                     double period)
{
    rig.samplePeriod = period;
    std::vector<std::optional<double>> outputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto output = rig.Sample(static_cast<double>(i) * period, {inputs[i]});
        outputs.push_back(output ? std::optional<double>(output->value) : std::nullopt);
    }
    return outputs;
}

}  // namespace EquationTestSupport
