#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <algorithm>

QuarvoMacroOperation::~QuarvoMacroOperation() = default;

void QuarvoMacroOperation::SetParameter(double) {}

void QuarvoMacroOperation::Reset() {}

bool QuarvoMacroOperation::Evaluate(double)
{
    return false;
}

bool QuarvoMacroOperation::IsPeriodic() const
{
    return std::all_of(m_children.begin(), m_children.end(), [](const auto& child) {
        return child && child->IsPeriodic();
    });
}

bool QuarvoMacroOperation::IsZeroable() const
{
    return std::all_of(m_children.begin(), m_children.end(), [](const auto& child) {
        return child && child->IsZeroable();
    });
}

void QuarvoMacroOperation::AddChild(std::unique_ptr<QuarvoMacroOperation> child)
{
    m_children.push_back(std::move(child));
}

bool QuarvoMacroOperation::EvaluateChildren(int n, double samplePeriod)
{
    const int count = n <= 0 || n > ChildCount() ? ChildCount() : n;
    bool all = true;
    for (int k = 0; k < count; ++k) {
        QuarvoMacroOperation* child = m_children[k].get();
        if (!child)
            return false;
        child->m_time = m_time;
        all = child->Evaluate(samplePeriod) && all;
        if (child->m_carriesTime)
            m_time = child->m_time;
    }
    return all;
}

void QuarvoMacroOperation::ResetTree()
{
    m_time = 0.0;
    m_value = 0.0;
    Reset();
    for (const auto& child : m_children) {
        if (child)
            child->ResetTree();
    }
}
