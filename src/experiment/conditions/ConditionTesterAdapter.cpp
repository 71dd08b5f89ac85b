/*
 * Sits in a data set's adapter chain and turns its change notices into condition tests. A notice
 * with a usable index range is tested through ConditionSampleTest, and a passing sample fires the
 * condition reached through the shared link.
 */
#include "experiment/conditions/ConditionTesterAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "experiment/conditions/ConditionSampleTest.h"
#include "experiment/conditions/ZStartStopCondition.h"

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
    // Negative indexes must go before the casts below, where -1 would become a huge unsigned
    // index.
    if (args.changeKind == RemovedValuesChange || args.firstIndex < 0 || args.lastIndex < args.firstIndex)
        return;
    // The link can outlive its condition pointer, so it is read anew for each change.
    ZStartStopCondition* condition = m_link->condition;
    if (condition == nullptr || !condition->IsActive())
        return;
    // The values that cannot be compared are skipped; the first that passes
    // fires with its sample's time.
    const unsigned passed = ConditionSampleTest::FindFirstPassing(
        *this, *condition, static_cast<unsigned>(args.firstIndex), static_cast<unsigned>(args.lastIndex), m_values);
    if (passed != NoIndex)
        ConditionSampleTest::FireAt(*this, *condition, passed);
}
