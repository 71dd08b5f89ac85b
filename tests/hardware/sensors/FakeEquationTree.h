#pragma once

#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QRegularExpression>

#include <memory>

namespace TestSupport {

// The equation "[id]*2": twice the value of measurement id, at its time.
// The only text the test maker parses.
class TimesTwoTree final : public MacroEquationTree {
public:
    explicit TimesTwoTree(int id) : m_id(id) {}

    bool BindInputs(QuarvoSensor* sensor) override
    {
        QuarvoMeasurement* measurement = sensor ? sensor->FindMeasurementById(m_id) : nullptr;
        m_input = measurement ? measurement->GetMacro() : nullptr;
        return m_input != nullptr;
    }
    bool Evaluate(MacroSamplePair& pair) override
    {
        if (!m_input || !m_input->IsValid())
            return false;
        pair.time = m_input->GetTime();
        pair.value = 2 * m_input->GetValue();
        return true;
    }
    void Reset() override { ++resets; }
    void SetParameter(double x) override { parameter = x; }
    bool IsPeriodic() const override { return true; }
    bool IsZeroable() const override { return false; }

    int resets = 0;
    double parameter = 0.0;

private:
    int m_id;
    QuarvoMeasurementMacro* m_input = nullptr;
};

// Installs the maker for the life of the test; a test without one parses
// nothing.
class TimesTwoMaker {
public:
    TimesTwoMaker()
    {
        QuarvoMacroCalc::SetTreeMaker([](const QString& text) -> std::unique_ptr<MacroEquationTree> {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^\\[(\\d+)\\]\\*2$")).match(text);
            if (!match.hasMatch())
                return nullptr;
            return std::make_unique<TimesTwoTree>(match.captured(1).toInt());
        });
    }
    ~TimesTwoMaker() { QuarvoMacroCalc::SetTreeMaker({}); }
};

}  // namespace TestSupport
