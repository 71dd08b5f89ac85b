#include "hardware/sensors/equations/MacroArithmeticNodes.h"

#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

bool QuarvoMacroOpConst::Evaluate(double)
{
    SetResult(0.0, m_constant);
    return true;
}

void QuarvoMacroOpInput::Bind(const QuarvoMeasurementMacro* macro)
{
    m_macro = macro;
    SetCarriesTime(!dynamic_cast<const QuarvoMacroConstant*>(macro));
}

bool QuarvoMacroOpInput::Evaluate(double)
{
    if (!m_macro)
        return false;
    const MacroSamplePair& pair = m_macro->GetPair();
    SetResult(pair.time, pair.value);
    return m_macro->IsValid();
}
