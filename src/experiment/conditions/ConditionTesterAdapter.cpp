#include "experiment/conditions/ConditionTesterAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "experiment/conditions/ZStartStopCondition.h"

#include <algorithm>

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
    // The values that cannot be compared are skipped; the first that passes
    // fires with its sample's time.
    const int passed =
        condition->FindFirstPassing(m_values.constData(), std::min(static_cast<int>(count), m_values.size()));
    if (passed < 0)
        return;
    ZDataValue time;
    GetIndependentValue(first + static_cast<unsigned>(passed), time);
    condition->Fire(time.ToDouble());
}
