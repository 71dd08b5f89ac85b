/*
 * Provides the default behaviour of a tree node and the recursive walks over its children, which
 * each node owns.
 */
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
    // A node without children answers true, as all_of does on an empty range.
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

void QuarvoMacroOperation::ResetTree()
{
    // Zeroed before Reset, so an override can set its own starting value without it being wiped.
    m_time = 0.0;
    m_value = 0.0;
    Reset();
    for (const auto& child : m_children) {
        if (child)
            child->ResetTree();
    }
}
