#include "hardware/sensors/QuarvoMacroCalc.h"

#include "hardware/sensors/MacroSamplePair.h"

QuarvoMacroCalc::TreeMaker& QuarvoMacroCalc::Maker()
{
    static TreeMaker maker;
    return maker;
}

void QuarvoMacroCalc::SetTreeMaker(TreeMaker maker)
{
    Maker() = std::move(maker);
}

QuarvoMacroCalc::QuarvoMacroCalc() = default;

QuarvoMacroCalc::~QuarvoMacroCalc() = default;

bool QuarvoMacroCalc::Parse(const QString& text)
{
    m_text = text;
    m_root = Maker() ? Maker()(text) : nullptr;
    return m_root != nullptr;
}

bool QuarvoMacroCalc::BindInputs()
{
    if (!m_root)
        return false;
    if (m_root->BindInputs(m_sensor))
        return true;
    m_root.reset();
    return false;
}

bool QuarvoMacroCalc::Evaluate(MacroSamplePair& pair)
{
    return m_root && m_root->Evaluate(pair);
}

void QuarvoMacroCalc::Reset()
{
    if (m_root)
        m_root->Reset();
}

void QuarvoMacroCalc::SetParameter(double x)
{
    if (m_root)
        m_root->SetParameter(x);
}

bool QuarvoMacroCalc::IsPeriodic() const
{
    return m_root && m_root->IsPeriodic();
}

bool QuarvoMacroCalc::IsZeroable() const
{
    return m_root && m_root->IsZeroable();
}
