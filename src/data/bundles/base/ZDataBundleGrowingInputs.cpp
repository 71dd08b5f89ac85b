/*
 * Tells whether one input, or at least one of them, reads a growing data set; a missing input
 * counts as not growing.
 */
#include "data/bundles/base/ZDataBundle.h"
#include "data/inputs/ZDataInput.h"

#include <algorithm>

bool ZDataBundle::IsInputDataSetGrowing(int i) const
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr && input->IsDataSetGrowing();
}

bool ZDataBundle::AnyInputDataSetGrowing() const
{
    return std::any_of(m_inputs.begin(), m_inputs.end(),
                       [](const auto& input) { return input->IsDataSetGrowing(); });
}
