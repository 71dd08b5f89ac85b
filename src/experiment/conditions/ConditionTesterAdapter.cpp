#include "experiment/conditions/ConditionTesterAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "experiment/conditions/ZStartStopCondition.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qint32 RemovedValuesChange = 4;
}

ConditionTesterAdapter::ConditionTesterAdapter(std::shared_ptr<ConditionTesterLink> link)
    : ZDataAdapter(Rank), m_link(std::move(link))
{
}

qint32 ConditionTesterAdapter::GetAdapterType() const
{
    return ZDataAdapterType::ConditionTester;
}

bool ConditionTesterAdapter::IsTestable(const ZDataValue& value)
{
    const quint32 attributes = value.GetAttributes();
    return (attributes & ZDataValue::Excluded) == 0 && (attributes & ZDataValue::InvalidMask) == 0 &&
           value.IsPresentReal() && !std::isnan(value.GetStoredValue());
}

void ConditionTesterAdapter::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    if (args.changeKind == RemovedValuesChange || args.firstIndex < 0 || args.lastIndex < args.firstIndex)
        return;
    ZStartStopCondition* condition = m_link->condition;
    if (condition == nullptr || !condition->IsActive())
        return;
    unsigned count = static_cast<unsigned>(args.lastIndex - args.firstIndex) + 1;
    const unsigned first = static_cast<unsigned>(args.firstIndex);
    if (GetDependentValues(first, count, m_values) != ZDataResultCode::NoError)
        return;
    const unsigned read = std::min(count, static_cast<unsigned>(m_values.size()));
    for (unsigned i = 0; i < read; ++i) {
        const ZDataValue& value = m_values[static_cast<int>(i)];
        if (!IsTestable(value) || !condition->Test(value))
            continue;
        ZDataValue time;
        GetIndependentValue(first + i, time);
        condition->Fire(time.ToDouble());
        return;
    }
}
