/*
 * Sets up the leaves of an equation tree: a number, and a variable that points at its macro's live
 * output.
 */
#include "hardware/sensors/equations/MacroArithmeticNodes.h"

#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

QuarvoMacroOpConst::QuarvoMacroOpConst(double constant) : m_constant(constant)
{
    SetCarriesTime(false);
    MakeConstantLeaf();
    m_value = constant;
}

bool QuarvoMacroOpConst::Evaluate(double)
{
    SetResult(0.0, m_constant);
    return true;
}

void QuarvoMacroOpInput::Bind(const QuarvoMeasurementMacro* macro)
{
    m_macro = macro;
    SetCarriesTime(!dynamic_cast<const QuarvoMacroConstant*>(macro));
    // The leaf keeps these pointers, so the macro must outlive the binding.
    MakeVariableLeaf(macro ? &macro->GetPair() : nullptr, macro ? macro->GetValidFlag() : nullptr);
}
